// Native builds have threads: pictures for the next screen decode on the decoding pool.
#include "sdl/DecodingPool.h"

namespace eng {

bool platformDecodesAhead() {
    return true;
}

} // namespace eng
