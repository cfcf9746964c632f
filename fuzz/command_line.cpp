// The command line: arguments separated by NUL bytes; parsed or refused with a message.
#include "eng/Runtime.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"skyvolt"};
    std::string cur;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(data[i]);
        }
    }
    // Bytes after the last NUL still form an argument, but an empty tail adds none: "a", NUL gives
    // one argument after the program name, and "a", NUL, NUL gives two, the second empty.
    if (!cur.empty()) args.push_back(cur);
    std::vector<char*> argv;
    // These pointers reach into the strings of args, so args must not change from here on.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    eng::RunOptions o;
    std::string error;
    bool ok = eng::parseCommandLine(static_cast<int>(args.size()), argv.data(), o, error);
    if (ok != error.empty()) std::abort();
    if (ok &&
        (o.frames < -1 || o.frameW <= 0 || o.frameH <= 0 || o.frameW > 16384 || o.frameH > 16384))
        std::abort();
    return 0;
}
