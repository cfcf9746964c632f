// Finding a font file for a fontconfig-style pattern ("Liberation Sans:bold",
// "sans-serif:lang=ja").
#pragma once
#include <string>

namespace eng::backend {

struct FontFile {
    std::string path;
    int index = 0;
};

/// The best installed font for the pattern; an empty path when there is none.
FontFile matchFont(const std::string& pattern);

} // namespace eng::backend
