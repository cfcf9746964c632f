/*
 * Runs a pattern through fontconfig: parse, apply the configuration's substitutions, fill in
 * defaults, then match. A failure along the way returns an empty path.
 */
#include "backend/FontFiles.h"
#include <fontconfig/fontconfig.h>

namespace eng::backend {

FontFile matchFont(const std::string& pattern) {
    FontFile out;
    if (!FcInit()) return out;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return out;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    if (m) {
        FcChar8* file = nullptr;
        // The string belongs to the matched pattern, so it is copied before that pattern is
        // destroyed.
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch)
            out.path = reinterpret_cast<char*>(file);
        FcPatternGetInteger(m, FC_INDEX, 0, &out.index);
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    return out;
}

} // namespace eng::backend
