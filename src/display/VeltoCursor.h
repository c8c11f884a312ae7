#pragma once

/// The cursor whose image follows the cursor type, from a factory of images.

#include "display/VTCursor.h"

class VeltoCursor : public VTCursor {
public:
    /// Borrows the factory.
    VeltoCursor(VTScreen* screen, VTCursorSurfaceFactory* factory);

    /// A type without an image shows the arrow; with no image at all the current one stays.
    void ChangeCursor(int type);

private:
    VTCursorSurfaceFactory* m_factory;
};
