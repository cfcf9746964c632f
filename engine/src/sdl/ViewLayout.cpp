/*
 * Fits the design area and the strip below it into the window at one common scale.
 */
#include "sdl/ViewLayout.h"
#include "eng/View.h"
#include <algorithm>

namespace eng::runtime {

SDL_Rect layoutView(View* view, Size px, const BottomStrip& strip, bool shown) {
    if (!view) return SDL_Rect{0, 0, 0, 0};
    if (!shown) {
        view->setFrameSize(px);
        return SDL_Rect{0, 0, 0, 0};
    }
    const Size design = view->getDesignResolutionSize();
    // An 800 x 600 window, a 400 x 280 design and a strip of 20 give scale 2: the frame is 800 x
    // 560, the strip 40 high.
    const float scale =
        std::min(px.width / design.width, px.height / (design.height + strip.height));
    view->setFrameSize(Size(px.width, px.height - strip.height * scale));
    const Rect vp = view->getViewportRect();
    return SDL_Rect{static_cast<int>(vp.origin.x), static_cast<int>(vp.origin.y + vp.size.height),
                    static_cast<int>(vp.size.width), static_cast<int>(strip.height * scale)};
}

} // namespace eng::runtime
