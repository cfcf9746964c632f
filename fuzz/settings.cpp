// The settings file: any bytes are loaded or refused with a line number, and only declared keys
// ever hold a value.
#include "eng/Settings.h"
#include "GameSettings.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool declared = (declareSettings(), true);
    (void)declared;
    eng::Settings s = eng::Settings::getInstance();
    const size_t keys = s.keys().size();
    std::string error;
    bool ok = s.loadIni(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!ok && error.rfind("settings.ini line ", 0) != 0) std::abort();
    if (s.keys().size() != keys) std::abort();
    return 0;
}
