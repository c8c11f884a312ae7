#pragma once

/// A cursor image: a surface with a hot spot, and where cursor images come from.

#include "display/VTSurface.h"

class VTCursorSurface : public VTSurface {
public:
    virtual int GetHotSpotX() { return 0; }
    virtual int GetHotSpotY() { return 0; }
};

enum class CursorType : int32_t { Arrow = 0, Cross = 1, Hand = 2, Beam = 3, Wait = 4, Help = 5 };

class VTCursorSurfaceFactory {
public:
    virtual ~VTCursorSurfaceFactory() = default;
    /// The image of `type`, else of `fallback`, else null. Owned by the factory.
    virtual VTCursorSurface* GetCursorSurface(int type, int fallback) = 0;
};

/// "arrow", "cross", "hand", "beam", "wait", "help" (exactly); any other name, or null, is the arrow.
int CursorTypeFromName(const char* name);
/// The name of a type; unknown types are "arrow".
const char* CursorNameFromType(int type);
