#pragma once
#include <SDL_ttf.h>
#include <string>
#if !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#define SKYVOLT_FONTCONFIG 1
#include <fontconfig/fontconfig.h>
#endif

namespace eng {

// The SDL2_ttf (and fontconfig) calls labels make. On the desktop both libraries, with FreeType
// and HarfBuzz behind them, are loaded only when the first label wants a font (or the launch
// prepares fonts), on a thread of their own, so the start of the program does not link them;
// they are unloaded again while no screen makes labels.
struct FontLib {
    decltype(&TTF_WasInit) wasInit;
    decltype(&TTF_Init) init;
    decltype(&TTF_OpenFontIndex) openFontIndex;
    decltype(&TTF_CloseFont) closeFont;
    decltype(&TTF_GlyphIsProvided32) glyphIsProvided32;
    decltype(&TTF_SetFontWrappedAlign) setFontWrappedAlign;
    decltype(&TTF_RenderUTF8_Blended_Wrapped) renderUtf8BlendedWrapped;
    decltype(&TTF_SizeUTF8) sizeUtf8;
#ifdef SKYVOLT_FONTCONFIG
    decltype(&FcInit) fcInit;
    decltype(&FcNameParse) fcNameParse;
    decltype(&FcConfigSubstitute) fcConfigSubstitute;
    decltype(&FcDefaultSubstitute) fcDefaultSubstitute;
    decltype(&FcFontMatch) fcFontMatch;
    decltype(&FcPatternGetString) fcPatternGetString;
    decltype(&FcPatternGetInteger) fcPatternGetInteger;
    decltype(&FcPatternDestroy) fcPatternDestroy;
#endif
};

// The loaded libraries, or null when they cannot be had (fontLibFailure() then says why; it
// logs nothing itself, as it may run off the main thread). Loads them when they are not loaded;
// a failed load is not tried again. Called only by the one thread working on the fonts at the
// time (see Label.cpp). SKYVOLT_FONT_LIBRARY names another SDL2_ttf to load.
const FontLib* fontLib();
// Once every font is closed: ends SDL2_ttf and fontconfig and unloads both, so that their pages
// (and FreeType's, HarfBuzz's) leave memory; the next fontLib() loads them again. Nothing where
// the libraries are linked in. True when it unloaded them.
bool unloadFontLib();
const std::string& fontLibFailure();

} // namespace eng
