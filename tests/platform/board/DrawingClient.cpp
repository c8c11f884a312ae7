// A small DirectFB program for the board's tests. It prepares a case, says "base" and waits for a key;
// then draws the case's operations, says "ready" and prints each input event it receives, one a line,
// until the EXIT key. With --draw-only it draws at once and ends.
#include <directfb.h>

#include <cstdio>
#include <cstring>

namespace {

#define CHECK(call)                                                           \
    do {                                                                      \
        const DFBResult result_ = (call);                                     \
        if (result_ != DFB_OK) {                                              \
            fprintf(stderr, "%s: %s\n", #call, DirectFBErrorString(result_)); \
            return false;                                                     \
        }                                                                     \
    } while (0)

struct Context {
    IDirectFB* dfb;
    IDirectFBSurface* primary;
    IDirectFBSurface* tile;  // made by Prepare when the case needs one
};

bool MakeTile(Context& c, DFBSurfacePixelFormat format, int width, int height) {
    DFBSurfaceDescription desc{};
    desc.flags = DFBSurfaceDescriptionFlags(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    desc.width = width;
    desc.height = height;
    desc.pixelformat = format;
    CHECK(c.dfb->CreateSurface(c.dfb, &desc, &c.tile));
    return true;
}

bool Fill(IDirectFBSurface* s, uint32_t argb, int x, int y, int w, int h) {
    CHECK(s->SetColor(s, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24));
    CHECK(s->FillRectangle(s, x, y, w, h));
    return true;
}

// A 160x120 tile, blue with a green 100x50 rectangle at (10, 20).
bool PrepareTile(Context& c) {
    return MakeTile(c, DSPF_ARGB, 160, 120) && Fill(c.tile, 0xFF0000FF, 0, 0, 160, 120) &&
           Fill(c.tile, 0xFF00FF00, 10, 20, 100, 50);
}

// Red band at the top left, the tile's corner at (200, 300), its green rectangle at (400, 100) and a
// half-transparent white square at (600, 400); everything else transparent.
bool DrawScene(Context& c) {
    int width = 0, height = 0;
    CHECK(c.primary->GetSize(c.primary, &width, &height));
    if (!Fill(c.primary, 0xFFFF0000, 0, 0, width / 2, 100)) {
        return false;
    }
    DFBRectangle corner{0, 0, 100, 50};
    CHECK(c.primary->Blit(c.primary, c.tile, &corner, 200, 300));
    DFBRectangle green{10, 20, 100, 50};
    CHECK(c.primary->Blit(c.primary, c.tile, &green, 400, 100));
    return Fill(c.primary, 0x80FFFFFF, 600, 400, 50, 50);
}

bool PrepareTranslucentTile(Context& c) {
    return MakeTile(c, DSPF_ARGB, 64, 64) && Fill(c.tile, 0x80FF0000, 0, 0, 64, 64) &&
           Fill(c.primary, 0xFF0000FF, 0, 0, 200, 200);
}

bool BlendedBlit(Context& c) {
    CHECK(c.primary->SetBlittingFlags(c.primary, DSBLIT_BLEND_ALPHACHANNEL));
    CHECK(c.primary->Blit(c.primary, c.tile, nullptr, 20, 20));
    return true;
}

bool PrepareRgb16Tile(Context& c) {
    return MakeTile(c, DSPF_RGB16, 64, 64) && Fill(c.tile, 0xFF00FF00, 0, 0, 64, 64);
}

bool PlainBlit(Context& c) {
    CHECK(c.primary->Blit(c.primary, c.tile, nullptr, 20, 20));
    return true;
}

bool SetMatrix(IDirectFBSurface* s, int scale) {
    const s32 m[9] = {scale << 16, 0, 0, 0, scale << 16, 0, 0, 0, 0x10000};
    CHECK(s->SetMatrix(s, m));
    CHECK(s->SetRenderOptions(s, DSRO_MATRIX));
    return true;
}

// Under an identity matrix, a fill and a blit that reach past the panel's edges.
bool IdentityMatrix(Context& c) {
    int width = 0, height = 0;
    CHECK(c.primary->GetSize(c.primary, &width, &height));
    if (!SetMatrix(c.primary, 1) || !Fill(c.primary, 0xFFFF0000, -50, -50, 200, 200)) {
        return false;
    }
    CHECK(c.primary->Blit(c.primary, c.tile, nullptr, width - 60, height - 40));
    return true;
}

bool ScaledFill(Context& c) {
    return SetMatrix(c.primary, 2) && Fill(c.primary, 0xFFFF0000, 10, 10, 50, 50);
}

// Blits the tile, rewrites it with the CPU, and blits it again elsewhere.
bool RewrittenSource(Context& c) {
    CHECK(c.primary->Blit(c.primary, c.tile, nullptr, 0, 0));
    void* data = nullptr;
    int pitch = 0;
    CHECK(c.tile->Lock(c.tile, DSLF_WRITE, &data, &pitch));
    for (int y = 0; y < 120; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(data) + y * pitch);
        for (int x = 0; x < 160; ++x) {
            row[x] = 0xFFFF00FF;
        }
    }
    CHECK(c.tile->Unlock(c.tile));
    CHECK(c.primary->Blit(c.primary, c.tile, nullptr, 300, 0));
    return true;
}

// A half-transparent red blended over blue.
bool BlendedFill(Context& c) {
    CHECK(c.primary->SetDrawingFlags(c.primary, DSDRAW_BLEND));
    return Fill(c.primary, 0x80FF0000, 20, 20, 100, 100);
}

// The tile in system memory, where the engine cannot read it.
bool PrepareSystemTile(Context& c) {
    DFBSurfaceDescription desc{};
    desc.flags = DFBSurfaceDescriptionFlags(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT | DSDESC_CAPS);
    desc.width = 64;
    desc.height = 64;
    desc.pixelformat = DSPF_ARGB;
    desc.caps = DSCAPS_SYSTEMONLY;
    CHECK(c.dfb->CreateSurface(c.dfb, &desc, &c.tile));
    return Fill(c.tile, 0xFF00FF00, 0, 0, 64, 64);
}

// A fill on a 16-bit surface, then that surface on the panel.
bool Rgb16Destination(Context& c) {
    return Fill(c.tile, 0xFFFF0000, 0, 0, 32, 32) && PlainBlit(c);
}

bool Nothing(Context&) {
    return true;
}

struct Case {
    const char* name;
    bool (*prepare)(Context&);
    bool (*act)(Context&);
};

constexpr Case kCases[] = {
    {"scene", PrepareTile, DrawScene},
    {"blended-blit", PrepareTranslucentTile, BlendedBlit},
    {"rgb16-source", PrepareRgb16Tile, PlainBlit},
    {"identity-matrix", PrepareTile, IdentityMatrix},
    {"scaled-fill", Nothing, ScaledFill},
    {"rewritten-source", PrepareTile, RewrittenSource},
    {"rgb16-destination", PrepareRgb16Tile, Rgb16Destination},
    {"blended-fill", PrepareTranslucentTile, BlendedFill},
    {"system-source", PrepareSystemTile, PlainBlit},
};

bool Say(const char* word) {
    printf("%s\n", word);
    return fflush(stdout) == 0;
}

// Prints each event; answers at the first key press when `untilAnyKey`, else after the EXIT key.
bool Listen(IDirectFBEventBuffer* events, bool untilAnyKey) {
    for (;;) {
        CHECK(events->WaitForEvent(events));
        // GetEvent writes a whole DFBEvent, which is larger than the input event inside it.
        DFBEvent event;
        while (events->GetEvent(events, &event) == DFB_OK) {
            if (event.clazz != DFEC_INPUT) {
                continue;
            }
            const DFBInputEvent& e = event.input;
            if (untilAnyKey) {
                if (e.type == DIET_KEYRELEASE) {
                    return true;
                }
                continue;
            }
            if (e.type == DIET_KEYPRESS || e.type == DIET_KEYRELEASE) {
                printf("%s 0x%x\n", e.type == DIET_KEYPRESS ? "keydown" : "keyup", unsigned(e.key_symbol));
            } else if (e.type == DIET_BUTTONPRESS || e.type == DIET_BUTTONRELEASE) {
                printf("%s %d\n", e.type == DIET_BUTTONPRESS ? "buttondown" : "buttonup", int(e.button));
            } else if (e.type == DIET_AXISMOTION && (e.flags & DIEF_AXISABS)) {
                printf("axis %d %d\n", int(e.axis), e.axisabs);
            }
            fflush(stdout);
            if (e.type == DIET_KEYRELEASE && e.key_symbol == DIKS_EXIT) {
                return true;
            }
        }
    }
}

bool Run(Context& c, const Case& test, bool drawOnly) {
    IDirectFBEventBuffer* events = nullptr;
    CHECK(c.dfb->CreateInputEventBuffer(c.dfb, DICAPS_ALL, DFB_TRUE, &events));
    CHECK(c.primary->Clear(c.primary, 0, 0, 0, 0));
    bool ok = test.prepare(c);
    CHECK(c.primary->Flip(c.primary, nullptr, DSFLIP_NONE));
    ok = ok && (drawOnly || (Say("base") && Listen(events, true))) && test.act(c);
    CHECK(c.primary->Flip(c.primary, nullptr, DSFLIP_NONE));
    ok = ok && (drawOnly || (Say("ready") && Listen(events, false)));
    // Releasing a buffer with many unread events hangs in DirectFB: empty it first.
    events->Reset(events);
    events->Release(events);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (DirectFBInit(&argc, &argv) != DFB_OK) {
        return 1;
    }
    const char* name = argc > 1 ? argv[1] : "scene";
    const bool drawOnly = argc > 2 && strcmp(argv[2], "--draw-only") == 0;
    const Case* test = nullptr;
    for (const Case& c : kCases) {
        test = strcmp(c.name, name) == 0 ? &c : test;
    }
    Context c{};
    DFBSurfaceDescription desc{};
    desc.flags = DSDESC_CAPS;
    desc.caps = DSCAPS_PRIMARY;
    if (test == nullptr || DirectFBCreate(&c.dfb) != DFB_OK ||
        c.dfb->SetCooperativeLevel(c.dfb, DFSCL_FULLSCREEN) != DFB_OK ||
        c.dfb->CreateSurface(c.dfb, &desc, &c.primary) != DFB_OK) {
        fprintf(stderr, "cannot start case %s\n", name);
        return 1;
    }
    const bool ok = Run(c, *test, drawOnly);
    if (c.tile != nullptr) {
        c.tile->Release(c.tile);
    }
    c.primary->Release(c.primary);
    c.dfb->Release(c.dfb);
    return ok ? 0 : 1;
}
