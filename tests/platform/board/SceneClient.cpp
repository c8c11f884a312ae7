// A small DirectFB program for the board's tests: draws a known scene on the primary surface, says
// "ready", then prints each input event it receives, one a line, until the EXIT key.
#include <directfb.h>

#include <cstdio>
#include <cstring>

namespace {

#define CHECK(call)                                                           \
    do {                                                                      \
        DFBResult result_ = (call);                                           \
        if (result_ != DFB_OK) {                                              \
            fprintf(stderr, "%s: %s\n", #call, DirectFBErrorString(result_)); \
            return 1;                                                         \
        }                                                                     \
    } while (0)

// Left half opaque red, a 100x50 blue tile blitted at (200, 300), a green tile blitted from a second
// surface at (400, 100), a half-transparent white square at (600, 400), everything else transparent.
int Draw(IDirectFB* dfb, IDirectFBSurface* primary) {
    int width = 0, height = 0;
    CHECK(primary->GetSize(primary, &width, &height));
    CHECK(primary->Clear(primary, 0, 0, 0, 0));
    CHECK(primary->SetColor(primary, 0xFF, 0, 0, 0xFF));
    CHECK(primary->FillRectangle(primary, 0, 0, width / 2, 100));

    DFBSurfaceDescription desc{};
    desc.flags = DFBSurfaceDescriptionFlags(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    desc.width = 160;
    desc.height = 120;
    desc.pixelformat = DSPF_ARGB;
    IDirectFBSurface* tile = nullptr;
    CHECK(dfb->CreateSurface(dfb, &desc, &tile));
    CHECK(tile->Clear(tile, 0, 0, 0xFF, 0xFF));
    CHECK(tile->SetColor(tile, 0, 0xFF, 0, 0xFF));
    CHECK(tile->FillRectangle(tile, 10, 20, 100, 50));
    CHECK(tile->Flip(tile, nullptr, DSFLIP_NONE));

    DFBRectangle blue{0, 0, 100, 50};
    CHECK(primary->Blit(primary, tile, &blue, 200, 300));
    DFBRectangle green{10, 20, 100, 50};
    CHECK(primary->Blit(primary, tile, &green, 400, 100));

    CHECK(primary->SetColor(primary, 0xFF, 0xFF, 0xFF, 0x80));
    CHECK(primary->FillRectangle(primary, 600, 400, 50, 50));
    CHECK(primary->Flip(primary, nullptr, DSFLIP_NONE));
    tile->Release(tile);
    return 0;
}

int Listen(IDirectFB* dfb) {
    IDirectFBEventBuffer* events = nullptr;
    CHECK(dfb->CreateInputEventBuffer(dfb, DICAPS_ALL, DFB_TRUE, &events));
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        CHECK(events->WaitForEvent(events));
        DFBInputEvent e;
        while (events->GetEvent(events, DFB_EVENT(&e)) == DFB_OK) {
            if (e.type == DIET_KEYPRESS) {
                printf("keydown 0x%x\n", unsigned(e.key_symbol));
            } else if (e.type == DIET_KEYRELEASE) {
                printf("keyup 0x%x\n", unsigned(e.key_symbol));
            } else if (e.type == DIET_BUTTONPRESS) {
                printf("buttondown %d\n", int(e.button));
            } else if (e.type == DIET_BUTTONRELEASE) {
                printf("buttonup %d\n", int(e.button));
            } else if (e.type == DIET_AXISMOTION && (e.flags & DIEF_AXISABS)) {
                printf("axis %d %d\n", int(e.axis), e.axisabs);
            }
            fflush(stdout);
            if (e.type == DIET_KEYRELEASE && e.key_symbol == DIKS_EXIT) {
                events->Release(events);
                return 0;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    CHECK(DirectFBInit(&argc, &argv));
    IDirectFB* dfb = nullptr;
    CHECK(DirectFBCreate(&dfb));
    CHECK(dfb->SetCooperativeLevel(dfb, DFSCL_FULLSCREEN));
    DFBSurfaceDescription desc{};
    desc.flags = DSDESC_CAPS;
    desc.caps = DSCAPS_PRIMARY;
    IDirectFBSurface* primary = nullptr;
    CHECK(dfb->CreateSurface(dfb, &desc, &primary));
    if (Draw(dfb, primary) != 0) {
        return 1;
    }
    const int status = argc > 1 && strcmp(argv[1], "--draw-only") == 0 ? 0 : Listen(dfb);
    primary->Release(primary);
    dfb->Release(dfb);
    return status;
}
