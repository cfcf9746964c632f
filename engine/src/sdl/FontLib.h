#pragma once
#include <SDL_ttf.h>
#include <string>

namespace eng {

// The SDL2_ttf calls labels make. On the desktop the library, with FreeType and HarfBuzz behind
// it (and the platform's font lookup beside it), is loaded only when the first label wants a
// font (or the launch prepares fonts), on the font work's thread, so the start of the program
// does not link them; they are unloaded again while no screen makes labels.
struct FontLib {
    decltype(&TTF_WasInit) wasInit;
    decltype(&TTF_Init) init;
    decltype(&TTF_OpenFontIndex) openFontIndex;
    decltype(&TTF_CloseFont) closeFont;
    decltype(&TTF_GlyphIsProvided32) glyphIsProvided32;
    decltype(&TTF_SetFontWrappedAlign) setFontWrappedAlign;
    decltype(&TTF_RenderUTF8_Blended_Wrapped) renderUtf8BlendedWrapped;
    decltype(&TTF_SizeUTF8) sizeUtf8;
};

// The loaded library and the platform's lookup (platform_fonts::loadLookup), or null when they
// cannot be had (fontLibFailure() then says why; it logs nothing itself, as it may run off the
// main thread). Loads them when they are not loaded; a failed load is not tried again. Called
// only by the one thread working on the fonts at the time. SKYVOLT_FONT_LIBRARY names another
// SDL2_ttf to load.
const FontLib* fontLib();
// Once every font is closed: ends SDL2_ttf and the lookup and unloads both, so that their pages
// (and FreeType's, HarfBuzz's) leave memory; the next fontLib() loads them again. Nothing where
// the library is linked in. True when it unloaded them.
bool unloadFontLib();
const std::string& fontLibFailure();

} // namespace eng
