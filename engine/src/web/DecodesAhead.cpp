// A page has no threads: pictures for the next screen decode on its frames, one a frame.
#include "sdl/DecodingPool.h"

namespace eng {

bool platformDecodesAhead() {
    return false;
}

} // namespace eng
