// MI GFX: the 2D engine in software, on the board's video memory. Each operation finishes before it
// returns, so a fence is passed as soon as it is handed out.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "BoardLink.h"
#include "mi_gfx.h"

static_assert(sizeof(MI_GFX_Opt_t) == 84);
static_assert(offsetof(MI_GFX_Opt_t, eRopCode) == 56);
static_assert(offsetof(MI_GFX_Opt_t, u32GlobalSrcConstColor) == 76);

namespace {

constexpr MI_S32 Err(MI_ErrReason_e reason) {
    return MI_DEF_ERR(E_MI_MODULE_ID_GFX, reason);
}

std::mutex g_mutex;  // guards the engine's state below
int g_opened = 0;
MI_U16 g_fence = 0;  // the last fence handed out

uint32_t BytesPerPixel(MI_GFX_ColorFmt_e format) {
    switch (format) {
        case E_MI_GFX_FMT_RGB565:
            return 2;
        case E_MI_GFX_FMT_ARGB8888:
            return 4;
    }
    return 0;
}

// `count` pixels of `value` from `row`: a few pixels one by one, then copies of what is filled, each twice as
// long as the last, with the C library's widest stores.
void FillRow(uint8_t* row, uint32_t count, uint32_t value, uint32_t bpp) {
    const uint16_t narrow = static_cast<uint16_t>(value);
    const void* pixel = bpp == 4 ? static_cast<const void*>(&value) : &narrow;
    const size_t bytes = size_t{count} * bpp;
    size_t filled = std::min<size_t>(bytes, 64);
    for (size_t at = 0; at < filled; at += bpp) {
        memcpy(row + at, pixel, bpp);
    }
    while (filled < bytes) {
        const size_t more = std::min(filled, bytes - filled);
        memcpy(row + filled, row, more);
        filled += more;
    }
}

// The CPU address of a surface's first pixel, or null when any of it lies outside video memory.
uint8_t* Map(const board::BoardLink& link, const MI_GFX_Surface_t& s) {
    const uint64_t bpp = BytesPerPixel(s.eColorFmt);
    if (bpp == 0 || s.u32Width == 0 || s.u32Height == 0 || s.u32Stride < s.u32Width * bpp) {
        return nullptr;
    }
    const uint64_t begin = board::kVideoMemoryPhysical;
    const uint64_t end = begin + board::kVideoMemorySize;
    const uint64_t last = s.phyAddr + uint64_t{s.u32Stride} * (s.u32Height - 1) + s.u32Width * bpp;
    if (s.phyAddr < begin || s.phyAddr >= end || last > end) {
        return nullptr;
    }
    return link.videoMemory() + (s.phyAddr - begin);
}

bool Inside(const MI_GFX_Surface_t& s, const MI_GFX_Rect_t& r) {
    return r.s32Xpos >= 0 && r.s32Ypos >= 0 && r.u32Width > 0 && r.u32Height > 0 &&
           uint64_t(r.s32Xpos) + r.u32Width <= s.u32Width && uint64_t(r.s32Ypos) + r.u32Height <= s.u32Height;
}

bool PlainCopy(const MI_GFX_Opt_t& o) {
    return o.eSrcColorKeyOp == E_MI_GFX_RGB_OP_NONE && o.eDstColorKeyOp == E_MI_GFX_RGB_OP_NONE &&
           o.eSrcBlendFactor == 0 && o.eDstBlendFactor == 0 && o.eBlendFlags == 0 && o.eMirror == 0 &&
           o.eRotate == 0 && o.eSrcYuvFmt == 0 && o.eDstYuvFmt == 0 &&
           (o.eRopCode == E_MI_GFX_ROP_NONE || o.eRopCode == E_MI_GFX_ROP_COPY);
}

uint32_t Convert(MI_U32 argb, MI_GFX_ColorFmt_e format) {
    if (format == E_MI_GFX_FMT_RGB565) {
        return ((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F);
    }
    return argb;
}

// Checks what every operation shares and hands out its fence; null when the engine is not open.
board::BoardLink* Begin(MI_U16* fence, MI_S32* error) {
    std::lock_guard<std::mutex> lock(g_mutex);
    board::BoardLink* link = board::BoardLink::Get();
    if (g_opened == 0 || link == nullptr) {
        *error = Err(E_MI_ERR_SYS_NOTREADY);
        return nullptr;
    }
    *fence = ++g_fence;
    return link;
}

// Intersects `r` with the clip; false when nothing is left.
bool Clip(MI_GFX_Rect_t* r, const MI_GFX_Rect_t& clip) {
    const int64_t x0 = std::max<int64_t>(r->s32Xpos, clip.s32Xpos);
    const int64_t y0 = std::max<int64_t>(r->s32Ypos, clip.s32Ypos);
    const int64_t x1 =
        std::min<int64_t>(int64_t{r->s32Xpos} + r->u32Width, int64_t{clip.s32Xpos} + clip.u32Width);
    const int64_t y1 =
        std::min<int64_t>(int64_t{r->s32Ypos} + r->u32Height, int64_t{clip.s32Ypos} + clip.u32Height);
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    *r = {int32_t(x0), int32_t(y0), uint32_t(x1 - x0), uint32_t(y1 - y0)};
    return true;
}

void CopyRows(uint8_t* dst, uint32_t dstPitch, const uint8_t* src, uint32_t srcPitch, uint32_t bytes,
              uint32_t rows) {
    // Rows of one surface may overlap: copy bottom-up when the destination lies below the source.
    if (dst > src) {
        for (uint32_t y = rows; y-- > 0;) {
            memmove(dst + size_t{y} * dstPitch, src + size_t{y} * srcPitch, bytes);
        }
    } else {
        for (uint32_t y = 0; y < rows; ++y) {
            memmove(dst + size_t{y} * dstPitch, src + size_t{y} * srcPitch, bytes);
        }
    }
}

// Nearest-neighbour scaling of `sr` onto `dr`, writing only the pixels of `clipped`, a part of `dr`.
void Scale(uint8_t* dst, uint32_t dstPitch, const uint8_t* src, uint32_t srcPitch, uint32_t bpp,
           const MI_GFX_Rect_t& sr, const MI_GFX_Rect_t& dr, const MI_GFX_Rect_t& clipped) {
    for (uint32_t y = 0; y < clipped.u32Height; ++y) {
        const uint32_t dy = clipped.s32Ypos + y;
        const uint32_t sy = sr.s32Ypos + uint64_t{dy - dr.s32Ypos} * sr.u32Height / dr.u32Height;
        uint8_t* out = dst + size_t{dy} * dstPitch;
        const uint8_t* in = src + size_t{sy} * srcPitch;
        for (uint32_t x = 0; x < clipped.u32Width; ++x) {
            const uint32_t dx = clipped.s32Xpos + x;
            const uint32_t sx = sr.s32Xpos + uint64_t{dx - dr.s32Xpos} * sr.u32Width / dr.u32Width;
            memcpy(out + size_t{dx} * bpp, in + size_t{sx} * bpp, bpp);
        }
    }
}

}  // namespace

extern "C" {

MI_S32 MI_GFX_Open(void) {
    if (board::BoardLink::Get() == nullptr) {
        return Err(E_MI_ERR_SYS_NOTREADY);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_opened;
    return MI_SUCCESS;
}

MI_S32 MI_GFX_Close(void) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_opened == 0) {
        return Err(E_MI_ERR_SYS_NOTREADY);
    }
    --g_opened;
    return MI_SUCCESS;
}

MI_S32 MI_GFX_QuickFill(const MI_GFX_Surface_t* dst, const MI_GFX_Rect_t* rect, MI_U32 color, MI_U16* fence) {
    if (dst == nullptr || rect == nullptr || fence == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    MI_S32 error = MI_SUCCESS;
    board::BoardLink* link = Begin(fence, &error);
    if (link == nullptr) {
        return error;
    }
    uint8_t* base = Map(*link, *dst);
    if (base == nullptr || !Inside(*dst, *rect)) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    const uint32_t bpp = BytesPerPixel(dst->eColorFmt);
    const uint32_t value = Convert(color, dst->eColorFmt);
    // The first row filled, the others are copies of it.
    uint8_t* first = base + size_t(rect->s32Ypos) * dst->u32Stride + size_t(rect->s32Xpos) * bpp;
    FillRow(first, rect->u32Width, value, bpp);
    for (uint32_t y = 1; y < rect->u32Height; ++y) {
        memcpy(first + size_t(y) * dst->u32Stride, first, size_t{rect->u32Width} * bpp);
    }
    link->Bump(board::Counter::Fills);
    return MI_SUCCESS;
}

MI_S32 MI_GFX_BitBlit(const MI_GFX_Surface_t* src, const MI_GFX_Rect_t* srcRect, const MI_GFX_Surface_t* dst,
                      const MI_GFX_Rect_t* dstRect, const MI_GFX_Opt_t* opt, MI_U16* fence) {
    if (src == nullptr || srcRect == nullptr || dst == nullptr || dstRect == nullptr || fence == nullptr) {
        return Err(E_MI_ERR_NULL_PTR);
    }
    MI_S32 error = MI_SUCCESS;
    board::BoardLink* link = Begin(fence, &error);
    if (link == nullptr) {
        return error;
    }
    const uint8_t* in = Map(*link, *src);
    uint8_t* out = Map(*link, *dst);
    if (in == nullptr || out == nullptr || !Inside(*src, *srcRect) || !Inside(*dst, *dstRect)) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    if (src->eColorFmt != dst->eColorFmt || (opt != nullptr && !PlainCopy(*opt))) {
        return Err(E_MI_ERR_NOT_SUPPORT);
    }
    MI_GFX_Rect_t clipped = *dstRect;
    if (opt != nullptr && opt->stClipRect.u32Width > 0 && !Clip(&clipped, opt->stClipRect)) {
        link->Bump(board::Counter::Blits);
        return MI_SUCCESS;
    }
    const uint32_t bpp = BytesPerPixel(dst->eColorFmt);
    if (srcRect->u32Width == dstRect->u32Width && srcRect->u32Height == dstRect->u32Height) {
        const size_t sx = srcRect->s32Xpos + (clipped.s32Xpos - dstRect->s32Xpos);
        const size_t sy = srcRect->s32Ypos + (clipped.s32Ypos - dstRect->s32Ypos);
        CopyRows(out + size_t(clipped.s32Ypos) * dst->u32Stride + size_t(clipped.s32Xpos) * bpp,
                 dst->u32Stride, in + sy * src->u32Stride + sx * bpp, src->u32Stride, clipped.u32Width * bpp,
                 clipped.u32Height);
    } else {
        Scale(out, dst->u32Stride, in, src->u32Stride, bpp, *srcRect, *dstRect, clipped);
    }
    link->Bump(board::Counter::Blits);
    return MI_SUCCESS;
}

MI_S32 MI_GFX_WaitAllDone(MI_BOOL waitAll, MI_U16 target) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_opened == 0) {
        return Err(E_MI_ERR_SYS_NOTREADY);
    }
    if (!waitAll && target > g_fence) {
        return Err(E_MI_ERR_ILLEGAL_PARAM);
    }
    return MI_SUCCESS;
}

}  // extern "C"
