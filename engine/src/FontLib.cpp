/*
 * Fills one table with the SDL_ttf and fontconfig calls that text drawing needs, either bound by
 * name from two shared libraries or taken from the linked ones. `fontLib` loads the table on first
 * use and returns null if that failed. The reason stays in `g_failure`, which `fontLibFailure`
 * hands out.
 */
#include "FontLib.h"
#include <mutex>

#ifdef SKYVOLT_LAZY_FONTS
#include "SharedLibrary.h"
#endif

namespace eng {

namespace {

// Written while `fontLib` runs its one load, so it says something only after that call has
// returned null.
std::string g_failure;

#ifdef SKYVOLT_LAZY_FONTS
bool load(FontLib& f) {
    // Kept loaded until the process ends, as the fonts opened through them are.
    void* ttf =
        shared_library::open("SKYVOLT_FONT_LIBRARY", "libSDL2_ttf-2.0.so.0", nullptr, g_failure);
    // Both libraries are required: without SDL_ttf, fontconfig is not even tried.
    if (!ttf) return false;
    void* fc = shared_library::open(nullptr, "libfontconfig.so.1", nullptr, g_failure);
    if (!fc) return false;
    using shared_library::bind;
    // One missing name fails the whole table, even if the rest were bound; the caller gets null,
    // never a partial table.
    bool ok = bind(ttf, "TTF_WasInit", f.wasInit) && bind(ttf, "TTF_Init", f.init) &&
              bind(ttf, "TTF_OpenFontIndex", f.openFontIndex) &&
              bind(ttf, "TTF_CloseFont", f.closeFont) &&
              bind(ttf, "TTF_GlyphIsProvided32", f.glyphIsProvided32) &&
              bind(ttf, "TTF_SetFontWrappedAlign", f.setFontWrappedAlign) &&
              bind(ttf, "TTF_RenderUTF8_Blended_Wrapped", f.renderUtf8BlendedWrapped) &&
              bind(fc, "FcInit", f.fcInit) && bind(fc, "FcNameParse", f.fcNameParse) &&
              bind(fc, "FcConfigSubstitute", f.fcConfigSubstitute) &&
              bind(fc, "FcDefaultSubstitute", f.fcDefaultSubstitute) &&
              bind(fc, "FcFontMatch", f.fcFontMatch) &&
              bind(fc, "FcPatternGetString", f.fcPatternGetString) &&
              bind(fc, "FcPatternGetInteger", f.fcPatternGetInteger) &&
              bind(fc, "FcPatternDestroy", f.fcPatternDestroy);
    if (!ok) g_failure = "the font libraries lack a needed call (too old?)";
    return ok;
}
#else
bool load(FontLib& f) {
    f.wasInit = TTF_WasInit;
    f.init = TTF_Init;
    f.openFontIndex = TTF_OpenFontIndex;
    f.closeFont = TTF_CloseFont;
    f.glyphIsProvided32 = TTF_GlyphIsProvided32;
    f.setFontWrappedAlign = TTF_SetFontWrappedAlign;
    f.renderUtf8BlendedWrapped = TTF_RenderUTF8_Blended_Wrapped;
#ifdef SKYVOLT_FONTCONFIG
    // Without SKYVOLT_FONTCONFIG these entries are not assigned, yet `load` still succeeds: a
    // non-null table does not by itself promise usable fontconfig calls.
    f.fcInit = FcInit;
    f.fcNameParse = FcNameParse;
    f.fcConfigSubstitute = FcConfigSubstitute;
    f.fcDefaultSubstitute = FcDefaultSubstitute;
    f.fcFontMatch = FcFontMatch;
    f.fcPatternGetString = FcPatternGetString;
    f.fcPatternGetInteger = FcPatternGetInteger;
    f.fcPatternDestroy = FcPatternDestroy;
#endif
    return true;
}
#endif

} // namespace

const FontLib* fontLib() {
    static FontLib lib{};
    static bool ok = false;
    static std::once_flag once;
    // The first caller does the load and others wait for it; the result, failure included, holds
    // until the process ends.
    std::call_once(once, [] { ok = load(lib); });
    return ok ? &lib : nullptr;
}

const std::string& fontLibFailure() {
    return g_failure;
}

} // namespace eng
