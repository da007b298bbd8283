#pragma once
// The device rectangle the drawing call under way writes inside, when the
// call knows it for sure (block transfers, filled rectangles): a target whose
// pixels live elsewhere reads it when the call ends, to hand back only that.
#include "platform/gdi/Types.h"

namespace platform::gdi::detail {

struct WriteBound {
    // Null while the call may write anywhere, and outside drawing calls.
    const RECT* rect = nullptr;
    // The call writes every pixel of rect, whatever the pixel held (a solid
    // fill, a plain copy, nothing of it clipped out): a target need not
    // bring the pixels under it before the call.
    bool covers = false;
};

const WriteBound& currentWriteBound();
// Sets it for the rest of the call; answers the one before.
WriteBound setWriteBound(WriteBound bound);

}  // namespace platform::gdi::detail
