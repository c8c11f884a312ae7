#include "VideoHole.h"

#include <dlfcn.h>

#include <atomic>
#include <cmath>

namespace {

using Uniform4f = void (*)(int location, float v0, float v1, float v2, float v3);
using GetProcAddress = void* (*)(const char* name);

// libepoxy's dispatch slot that WebKit calls through for every glUniform4f.
Uniform4f* g_slot = nullptr;
std::atomic<Uniform4f> g_real{nullptr};

bool IsKey(float value, int channel) {
    return std::fabs(value * 255.0f - static_cast<float>(channel)) < 0.25f;
}

// The slot first holds a stub that resolves the function and writes the slot anew: the real function is
// asked of EGL instead, so that the stub never replaces this one.
Uniform4f Real() {
    Uniform4f real = g_real.load();
    if (real == nullptr) {
        auto* slot = reinterpret_cast<GetProcAddress*>(dlsym(RTLD_DEFAULT, "epoxy_eglGetProcAddress"));
        if (slot != nullptr && *slot != nullptr) {
            real = reinterpret_cast<Uniform4f>((*slot)("glUniform4f"));
            g_real.store(real);
        }
    }
    return real;
}

void Uniform(int location, float red, float green, float blue, float alpha) {
    Uniform4f real = Real();
    if (real == nullptr) {
        return;
    }
    if (alpha == 1.0f && IsKey(red, kHoleRed) && IsKey(green, kHoleGreen) && IsKey(blue, kHoleBlue)) {
        red = green = blue = alpha = 0.0f;
    }
    real(location, red, green, blue, alpha);
}

}  // namespace

bool InstallVideoHole() {
    if (g_slot == nullptr) {
        g_slot = reinterpret_cast<Uniform4f*>(dlsym(RTLD_DEFAULT, "epoxy_glUniform4f"));
        if (g_slot == nullptr) {
            return false;
        }
        *g_slot = Uniform;
    }
    return true;
}
