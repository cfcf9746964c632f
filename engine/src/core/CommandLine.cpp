/*
 * Turns the program's arguments into a RunOptions, reading them once from left to right. An option
 * that takes a value consumes the argument after it, and numbers go through one strict parser. The
 * first bad argument ends the parse with false and a message in `error`, by which time the options
 * before it have already been written to `o`.
 */
#include "eng/Runtime.h"
#include <charconv>
#include <cstring>
#include <string>

namespace eng {

const char* const kUsage =
    "usage: skyvolt [--headless] [--no-draw] [--frames N] [--stage N] [--script FILE] "
    "[--trace FILE] [--data-dir DIR] [--frame-size WxH] [--set KEY=VALUE]...\n"
    "       skyvolt --help | --version\n"
    "  a headless run ends after --frames N, at a script's quit line, on SIGTERM or SIGINT,\n"
    "  or else 600 frames after the script's last line\n";

namespace {
// The whole string must be a number: from_chars stops at the first character it cannot use, so
// "60x" fails on the end check, while an empty or overflowing string fails on the error code. A
// minus sign is accepted, so callers check the range themselves.
bool toLong(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
} // namespace

bool parseCommandLine(int argc, char** argv, RunOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances `i` past the value, so the loop does not read it as an option. The value is
        // taken whatever it looks like: "--script --headless" names a script called "--headless".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        // As command-line programs do: answered where it stands, whatever follows it.
        if (a == "--help" || a == "-h") return o.help = true, true;
        if (a == "--version") return o.version = true, true;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--no-draw")
            o.noDraw = true;
        else if (a == "--frames") {
            long n;
            if (!value(v)) return false;
            if (!toLong(v, n) || n < 0)
                return error = "option --frames: '" + v + "' is not a frame count", false;
            o.frames = n;
        } else if (a == "--stage") {
            long n;
            if (!value(v)) return false;
            // The upper bound keeps the later cast to int exact. The caller's stageCount, when
            // above 0, narrows the range further.
            if (!toLong(v, n) || n < 1 || n > INT32_MAX)
                return error = "option --stage: '" + v + "' is not a stage number", false;
            // A stage the game does not have opens an empty field with no goal.
            if (o.stageCount > 0 && n > o.stageCount)
                return error = "option --stage: there is no stage " + v + " (stages are 1 to " +
                               std::to_string(o.stageCount) + ")",
                       false;
            o.stage = static_cast<int>(n);
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--trace") {
            if (!value(o.trace)) return false;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--frame-size") {
            if (!value(v)) return false;
            // Splits at the first 'x': "800x600" gives 800 and 600, while "800x600x2" fails
            // because "600x2" is not a number.
            auto x = v.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !toLong(v.substr(0, x), w) ||
                !toLong(v.substr(x + 1), h) || w <= 0 || h <= 0 || w > 16384 || h > 16384)
                return error = "option --frame-size: '" + v + "' is not WIDTHxHEIGHT", false;
            o.frameW = static_cast<int>(w), o.frameH = static_cast<int>(h), o.frameSizeGiven = true;
        } else if (a == "--set") {
            if (!value(v)) return false;
            // Splits at the first '=', so "a=b=c" sets a to "b=c" and "a=" sets it to nothing; an
            // empty key is refused.
            auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0)
                return error = "option --set: '" + v + "' is not KEY=VALUE", false;
            o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    return true;
}

} // namespace eng
