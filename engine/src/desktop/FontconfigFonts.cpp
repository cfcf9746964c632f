// The desktop's fonts: whatever fontconfig matches for the pattern.
#include "sdl/PlatformFonts.h"
#include <fontconfig/fontconfig.h>

#ifdef SKYVOLT_LAZY_FONTS
#include "core/SharedLibrary.h"
#endif

namespace eng::platform_fonts {

namespace {

// The fontconfig calls as pointers, so that lookups read the same whether the library is linked in
// or loaded at run time. Taking the types from the header keeps the signatures in step with it.
struct Fontconfig {
    decltype(&FcInit) init;
    decltype(&FcFini) fini;
    decltype(&FcNameParse) nameParse;
    decltype(&FcConfigSubstitute) configSubstitute;
    decltype(&FcDefaultSubstitute) defaultSubstitute;
    decltype(&FcFontMatch) fontMatch;
    decltype(&FcPatternGetString) patternGetString;
    decltype(&FcPatternGetInteger) patternGetInteger;
    decltype(&FcPatternDestroy) patternDestroy;
};

Fontconfig g_fc{};
bool g_started = false; // FcInit ran since the library was loaded

#ifdef SKYVOLT_LAZY_FONTS
void* g_lib = nullptr;

// The chain stops at the first name that fails to bind.
bool bindAll(void* lib) {
    using shared_library::bind;
    return bind(lib, "FcInit", g_fc.init) && bind(lib, "FcFini", g_fc.fini) &&
           bind(lib, "FcNameParse", g_fc.nameParse) &&
           bind(lib, "FcConfigSubstitute", g_fc.configSubstitute) &&
           bind(lib, "FcDefaultSubstitute", g_fc.defaultSubstitute) &&
           bind(lib, "FcFontMatch", g_fc.fontMatch) &&
           bind(lib, "FcPatternGetString", g_fc.patternGetString) &&
           bind(lib, "FcPatternGetInteger", g_fc.patternGetInteger) &&
           bind(lib, "FcPatternDestroy", g_fc.patternDestroy);
}
#endif

} // namespace

// Has to run before find, which returns an empty result while the table is unset.
bool loadLookup(std::string& why) {
#ifdef SKYVOLT_LAZY_FONTS
    g_lib = shared_library::open(nullptr, "libfontconfig.so.1", nullptr, why);
    if (!g_lib) return false;
    if (!bindAll(g_lib)) {
        why = "the font libraries lack a needed call (too old?)";
        return false;
    }
#else
    (void)why;
    g_fc = Fontconfig{FcInit,
                      FcFini,
                      FcNameParse,
                      FcConfigSubstitute,
                      FcDefaultSubstitute,
                      FcFontMatch,
                      FcPatternGetString,
                      FcPatternGetInteger,
                      FcPatternDestroy};
#endif
    return true;
}

void unloadLookup() {
#ifdef SKYVOLT_LAZY_FONTS
    // FcFini has to run while the library is still loaded, and is skipped when no lookup ever
    // called FcInit.
    if (g_started) g_fc.fini();
    shared_library::close(g_lib);
    g_lib = nullptr;
    g_started = false;
    // With the table empty, a later find returns early instead of calling into the closed library.
    g_fc = Fontconfig{};
#endif
}

FontFile find(const std::string& pattern, std::vector<std::string>&) {
    FontFile out;
    if (!g_fc.init) return out;
    g_started = true;
    // Cheap to repeat for each lookup: FcInit does nothing once the configuration is loaded.
    if (!g_fc.init()) return out;
    FcPattern* pat = g_fc.nameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return out;
    // Fontconfig expects both substitutions before a match: the configuration's rules first, then
    // defaults for what is still unset. The null means the current configuration.
    g_fc.configSubstitute(nullptr, pat, FcMatchPattern);
    g_fc.defaultSubstitute(pat);
    FcResult res;
    if (FcPattern* m = g_fc.fontMatch(nullptr, pat, &res)) {
        FcChar8* file = nullptr;
        // The string belongs to the matched pattern, so it is copied into the path before that
        // pattern is destroyed.
        if (g_fc.patternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
            out.path = reinterpret_cast<char*>(file);
        // A font file can hold several faces; the index tells which one matched.
        g_fc.patternGetInteger(m, FC_INDEX, 0, &out.index);
        g_fc.patternDestroy(m);
    }
    g_fc.patternDestroy(pat);
    return out;
}

const OwnText* ownText() {
    return nullptr;
}

} // namespace eng::platform_fonts
