// The phone's font configuration, read from outside: any bytes give at most the bounded counts,
// and every font chosen lies in the font folder.
#include "android/FontsXml.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace eng::android_fonts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const auto families = parseFontsXml(xml);
    if (families.size() > 512) std::abort();
    for (const auto& f : families)
        if (f.fonts.size() > 64) std::abort();
    for (Script s : {Script::Latin, Script::Japanese})
        for (const FontChoice& c : chooseFonts(families, s, "/system/fonts/")) {
            const std::string rest = c.path.substr(std::string("/system/fonts/").size());
            if (c.path.rfind("/system/fonts/", 0) != 0 || rest.empty() ||
                rest.find('/') != std::string::npos || rest == "." || rest == "..")
                std::abort();
        }
    return 0;
}
