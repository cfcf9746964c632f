// The fonts labels draw with: names resolved once for the process, fonts open until closeFonts.
// Only one thread at a time works on them: the font work's, or the main thread once fontsReady
// waited for it.
#pragma once
#include "sdl/FontLib.h"
#include "sdl/PlatformFonts.h"
#include <string>
#include <utility>
#include <vector>

namespace eng::font_store {

using platform_fonts::FontFile;

/// Main thread, before any font call: waits for the font work, logs what it had to say, and
/// returns the font library (null when it cannot be had, said once).
const FontLib* fontsReady();
/// The font that draws `text` at `px` pixels: the named one, or the Japanese fallback where the
/// named one lacks a glyph; `file` says which. Null when neither opens.
TTF_Font* fontFor(const FontLib& ttf, const std::string& name, const std::string& text, int px,
                  FontFile& file);
/// The font of that file at `px` pixels, opened once (a failure is said once, and kept).
TTF_Font* openFont(const FontLib& ttf, const FontFile& f, int px);
/// True when the font has a glyph for every character of `text` (line breaks aside).
bool coversText(const FontLib& ttf, TTF_Font* font, const std::string& text);
/// Opens these (name, pixel size) and their fallback ahead of the labels that will want them.
void openAhead(const std::vector<std::pair<std::string, int>>& wanted);
/// Closes every open font and unloads the font libraries; the resolved file names stay, so
/// opening again needs no lookup. A font that could not be opened stays known as such.
void closeFonts();
/// Fonts open now (main thread, after fontsReady).
size_t openFontCount();
/// Logs `line` the first time `key` is told (main thread).
void tellOnce(const std::string& key, const std::string& line);

/// Frame pixels per design pixel: glyphs rendered at that size are drawn one texel to a pixel,
/// where the content scale (the picture set's) would leave them stretched.
float drawScale();
/// A design size in whole pixels at the draw scale, at least 1.
int pixelSize(float size);

} // namespace eng::font_store
