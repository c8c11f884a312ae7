#include "VideoHole.h"

#include <dlfcn.h>

#include <atomic>
#include <cmath>

namespace {

using Uniform4f = void (*)(int location, float v0, float v1, float v2, float v3);
using DrawArrays = void (*)(unsigned mode, int first, int count);
using DrawElements = void (*)(unsigned mode, int count, unsigned type, const void* indices);
using IsEnabled = unsigned char (*)(unsigned capability);
using GetIntegerv = void (*)(unsigned name, int* values);
using BlendFuncSeparate = void (*)(unsigned srcRgb, unsigned dstRgb, unsigned srcAlpha, unsigned dstAlpha);
using GetProcAddress = void* (*)(const char* name);

constexpr unsigned kBlend = 0x0BE2;
constexpr unsigned kZero = 0;
constexpr unsigned kOneMinusSrcAlpha = 0x0303;
constexpr unsigned kBlendSrcRgb = 0x80C9;
constexpr unsigned kBlendDstRgb = 0x80C8;
constexpr unsigned kBlendSrcAlpha = 0x80CB;
constexpr unsigned kBlendDstAlpha = 0x80CA;
constexpr unsigned kCurrentProgram = 0x8B8D;

// libepoxy's dispatch slot that WebKit calls through for every glUniform4f, once it holds ours.
Uniform4f* g_uniformSlot = nullptr;

// The real functions, asked of EGL: a slot first holds a stub that resolves the function and writes the
// slot anew, which would replace ours.
template <typename Function>
Function Real(const char* name, std::atomic<Function>& cache) {
    Function real = cache.load();
    if (real == nullptr) {
        auto* slot = reinterpret_cast<GetProcAddress*>(dlsym(RTLD_DEFAULT, "epoxy_eglGetProcAddress"));
        if (slot != nullptr && *slot != nullptr) {
            real = reinterpret_cast<Function>((*slot)(name));
            cache.store(real);
        }
    }
    return real;
}
std::atomic<Uniform4f> g_uniform{nullptr};
std::atomic<DrawArrays> g_drawArrays{nullptr};
std::atomic<DrawElements> g_drawElements{nullptr};
std::atomic<IsEnabled> g_isEnabled{nullptr};
std::atomic<GetIntegerv> g_getIntegerv{nullptr};
std::atomic<BlendFuncSeparate> g_blendFuncSeparate{nullptr};

// The colour uniform last given the key, in the program it was given in, until another colour replaces it.
thread_local int t_keyLocation = -1;
thread_local int t_keyProgram = 0;

bool IsKey(float value, int channel) {
    return std::fabs(value * 255.0f - static_cast<float>(channel)) < 0.25f;
}

int CurrentProgram() {
    GetIntegerv get = Real("glGetIntegerv", g_getIntegerv);
    int program = 0;
    if (get != nullptr) {
        get(kCurrentProgram, &program);
    }
    return program;
}

void Uniform(int location, float red, float green, float blue, float alpha) {
    Uniform4f real = Real("glUniform4f", g_uniform);
    if (real == nullptr) {
        return;
    }
    if (alpha == 1.0f && IsKey(red, kHoleRed) && IsKey(green, kHoleGreen) && IsKey(blue, kHoleBlue)) {
        red = green = blue = alpha = 0.0f;
        t_keyLocation = location;
        t_keyProgram = CurrentProgram();
    } else if (location == t_keyLocation) {
        t_keyLocation = -1;
    }
    real(location, red, green, blue, alpha);
}

// A draw of the key colour that the compositor blends (under a clip with rounded corners, whose edges it
// smooths) would leave the page beneath as it was: it draws opaque black instead, and the blending takes
// from the page what the draw covers, alpha and all.
template <typename Draw>
void DrawKey(Draw draw) {
    if (t_keyLocation < 0) {
        draw();
        return;
    }
    IsEnabled isEnabled = Real("glIsEnabled", g_isEnabled);
    GetIntegerv get = Real("glGetIntegerv", g_getIntegerv);
    BlendFuncSeparate blend = Real("glBlendFuncSeparate", g_blendFuncSeparate);
    Uniform4f uniform = Real("glUniform4f", g_uniform);
    if (isEnabled == nullptr || get == nullptr || blend == nullptr || uniform == nullptr ||
        !isEnabled(kBlend) || CurrentProgram() != t_keyProgram) {
        draw();
        return;
    }
    int saved[4] = {};
    get(kBlendSrcRgb, &saved[0]);
    get(kBlendDstRgb, &saved[1]);
    get(kBlendSrcAlpha, &saved[2]);
    get(kBlendDstAlpha, &saved[3]);
    uniform(t_keyLocation, 0.0f, 0.0f, 0.0f, 1.0f);
    blend(kZero, kOneMinusSrcAlpha, kZero, kOneMinusSrcAlpha);
    draw();
    blend(saved[0], saved[1], saved[2], saved[3]);
    uniform(t_keyLocation, 0.0f, 0.0f, 0.0f, 0.0f);
}

void Arrays(unsigned mode, int first, int count) {
    DrawArrays real = Real("glDrawArrays", g_drawArrays);
    if (real != nullptr) {
        DrawKey([&] { real(mode, first, count); });
    }
}

void Elements(unsigned mode, int count, unsigned type, const void* indices) {
    DrawElements real = Real("glDrawElements", g_drawElements);
    if (real != nullptr) {
        DrawKey([&] { real(mode, count, type, indices); });
    }
}

}  // namespace

bool InstallVideoHole() {
    if (g_uniformSlot == nullptr) {
        auto* uniform = reinterpret_cast<Uniform4f*>(dlsym(RTLD_DEFAULT, "epoxy_glUniform4f"));
        if (uniform == nullptr) {
            return false;
        }
        if (auto* arrays = reinterpret_cast<DrawArrays*>(dlsym(RTLD_DEFAULT, "epoxy_glDrawArrays"))) {
            *arrays = Arrays;
        }
        if (auto* elements = reinterpret_cast<DrawElements*>(dlsym(RTLD_DEFAULT, "epoxy_glDrawElements"))) {
            *elements = Elements;
        }
        *uniform = Uniform;
        g_uniformSlot = uniform;
    }
    return true;
}
