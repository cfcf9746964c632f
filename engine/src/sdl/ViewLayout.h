// Where the game area and the desktop's bottom strip go in the window.
#pragma once
#include "eng/Runtime.h"
#include <SDL.h>

namespace eng::runtime {

/// Sets the view's frame: the whole window of `px` pixels, or while the strip shows, the window
/// above the strip at the game's scale. Returns the strip's area in window pixels (empty when it
/// does not show, or with no view).
SDL_Rect layoutView(View* view, Size px, const BottomStrip& strip, bool shown);

} // namespace eng::runtime
