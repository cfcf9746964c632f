// The headless input script parser: any bytes give a list or an error naming a line, never a fault.
#include "eng/Runtime.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<eng::ScriptCommand> out;
    std::string error;
    bool ok = eng::parseScript(text, out, error);
    if (ok != error.empty()) std::abort();
    if (!ok && error.rfind("script line ", 0) != 0) std::abort();
    for (auto& c : out)
        if (c.frame < 0 || c.frame > eng::kMaxScriptFrame || c.line < 1) std::abort();
    return 0;
}
