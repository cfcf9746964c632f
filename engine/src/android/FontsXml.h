// The phone's own font configuration (/system/etc/fonts.xml, on every Android from 5.0 on) and
// the choice of a font from it. Plain data in, plain data out: built and tested on the desktop too.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng::android_fonts {

struct SystemFont {
    std::string file; // a bare file name, in the fonts folder
    int index = 0;    // the face in a collection
    int weight = 400;
    bool italic = false;
};

struct SystemFamily {
    std::string name;               // "" for a fallback family
    std::vector<std::string> langs; // BCP 47 tags, as listed
    std::vector<SystemFont> fonts;
};

/// The largest fonts.xml read (real ones are under 100 KiB).
constexpr size_t kMaxFontsXmlBytes = 1u << 20;

/// The families of a fonts.xml, in file order. The text comes from outside: anything past the
/// limits (size, counts, lengths) or malformed ends the reading, keeping the families read up to
/// there; a font whose file name is not a bare file name is left out.
std::vector<SystemFamily> parseFontsXml(std::string_view xml);

enum class Script { Latin, Japanese };

struct FontChoice {
    std::string path;
    int index = 0;
};

/// The fonts to try for a bold sans-serif face of the script, best first: for Latin the
/// "sans-serif" family, for Japanese the families for "ja" (or the Jpan, Hira, Kana scripts);
/// within a family upright before italic, then the weight nearest bold. `fontDir` ends with '/'.
std::vector<FontChoice> chooseFonts(const std::vector<SystemFamily>& families, Script script,
                                    const std::string& fontDir);

} // namespace eng::android_fonts
