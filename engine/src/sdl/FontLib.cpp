/*
 * Fills one shared table of SDL2_ttf calls, either bound from a library opened at run time or
 * pointed at the linked functions. The first request loads the table together with the platform's
 * font lookup and remembers the outcome; later requests reuse it. Unloading resets that memory, so
 * the next request loads again. The state has no lock, so callers must not overlap.
 */
#include "sdl/FontLib.h"
#include "sdl/PlatformFonts.h"

#ifdef SKYVOLT_LAZY_FONTS
#include "core/SharedLibrary.h"
#endif

namespace eng {

namespace {

std::string g_failure;

#ifdef SKYVOLT_LAZY_FONTS
void* g_ttf = nullptr;
void (*g_ttfQuit)() = nullptr;

bool loadTtf(FontLib& f) {
    void* ttf = g_ttf =
        shared_library::open("SKYVOLT_FONT_LIBRARY", "libSDL2_ttf-2.0.so.0", nullptr, g_failure);
    if (!ttf) return false;
    using shared_library::bind;
    bool ok = bind(ttf, "TTF_Quit", g_ttfQuit) && bind(ttf, "TTF_WasInit", f.wasInit) &&
              bind(ttf, "TTF_Init", f.init) && bind(ttf, "TTF_OpenFontIndex", f.openFontIndex) &&
              bind(ttf, "TTF_CloseFont", f.closeFont) &&
              bind(ttf, "TTF_GlyphIsProvided32", f.glyphIsProvided32) &&
              bind(ttf, "TTF_SetFontWrappedAlign", f.setFontWrappedAlign) &&
              bind(ttf, "TTF_RenderUTF8_Blended_Wrapped", f.renderUtf8BlendedWrapped) &&
              bind(ttf, "TTF_SizeUTF8", f.sizeUtf8);
    if (!ok) g_failure = "the font libraries lack a needed call (too old?)";
    return ok;
}
#else
bool loadTtf(FontLib& f) {
    f.wasInit = TTF_WasInit;
    f.init = TTF_Init;
    f.openFontIndex = TTF_OpenFontIndex;
    f.closeFont = TTF_CloseFont;
    f.glyphIsProvided32 = TTF_GlyphIsProvided32;
    f.setFontWrappedAlign = TTF_SetFontWrappedAlign;
    f.renderUtf8BlendedWrapped = TTF_RenderUTF8_Blended_Wrapped;
    f.sizeUtf8 = TTF_SizeUTF8;
    return true;
}
#endif

FontLib g_lib{};
bool g_tried = false, g_ok = false;

} // namespace

const FontLib* fontLib() {
    // The lookup is loaded only after SDL2_ttf succeeded. Success needs both, and g_tried makes a
    // failure final.
    if (!g_tried) g_ok = loadTtf(g_lib) && platform_fonts::loadLookup(g_failure);
    g_tried = true;
    return g_ok ? &g_lib : nullptr;
}

bool unloadFontLib() {
#ifdef SKYVOLT_LAZY_FONTS
    // A library that failed to load stays failed: nothing to give back, and no retry each time.
    if (!g_ok) return false;
    // TTF_Quit lives in the library, so it must run before the close.
    if (g_lib.wasInit()) g_ttfQuit();
    shared_library::close(g_ttf);
    g_ttf = nullptr;
    platform_fonts::unloadLookup();
    // Clears pointers into the closed library; resetting both flags lets fontLib() load afresh.
    g_lib = FontLib{};
    g_tried = g_ok = false;
    return true;
#else
    return false;
#endif
}

const std::string& fontLibFailure() {
    return g_failure;
}

} // namespace eng
