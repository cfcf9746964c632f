// Text drawn by the browser with its own fonts, for what the page's shipped fonts cannot show
// (a downloaded caption in kanji): white on transparent, as the font library draws it.
#pragma once
#include <SDL.h>
#include <string>

namespace eng::web {

/// One line per '\n', each broken to `wrapWidth` pixels when it is above 0; `align` is
/// TTF_WRAPPED_ALIGN_*. Null when the browser draws nothing.
SDL_Surface* renderWithBrowserFonts(const std::string& text, int px, bool bold, int wrapWidth,
                                    int align);

/// The width in pixels one line of `text` is drawn at by renderWithBrowserFonts.
int browserTextWidth(const std::string& text, int px, bool bold);

} // namespace eng::web
