/*
 * Turns the text of an input script into commands, one for each line that holds more than blanks
 * and a comment. A line is split at white space into a frame, a verb and the verb's arguments, and
 * the first bad line ends the parse with its number and text in the error. Commands come out in
 * file order; sorting by frame is left to the caller.
 */
#include "eng/Runtime.h"
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace eng {

namespace {
// The whole string must be the number: "12x" stops at the x and is refused, as are an empty string
// and a value too big for long.
bool toLong(const std::string& s, long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
bool toFloat(const std::string& s, float& out) {
#if __cpp_lib_to_chars >= 201611L
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also accepts "inf" and "nan", which are no use as coordinates.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
#else
    // A C++ library without floating-point from_chars (the phone's, the browser's); their C
    // locale is fixed.
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    // An empty string leaves end at its start, which is also its end, so it needs a check of its
    // own.
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
#endif
}
} // namespace

// Appends to out without clearing it, and commands parsed before a bad line stay there when this
// returns false. For example, "10 tap 100 200 # start" becomes frame 10, x 100, y 200.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    using V = ScriptCommand::Verb;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++n;
        auto hash = line.find('#');
        // Cut before splitting, so a path cannot contain '#'; nor can it contain a space, which
        // would make two arguments of it.
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::vector<std::string> tok;
        for (std::string t; ls >> t;) tok.push_back(t);
        if (tok.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(n) + ": " + why + " (\"" + line + "\")";
            return false;
        };
        ScriptCommand c;
        c.line = n;
        if (!toLong(tok[0], c.frame) || c.frame < 0 || c.frame > kMaxScriptFrame)
            return fail("frame must be a whole number from 0 to " +
                        std::to_string(kMaxScriptFrame));
        if (tok.size() < 2) return fail("missing verb");
        const std::string& verb = tok[1];
        auto args = tok.size() - 2;
        if (verb == "down" || verb == "move" || verb == "up") {
            c.verb = verb == "down" ? V::Down : verb == "move" ? V::Move : V::Up;
            long id;
            if (args != 3) return fail(verb + " takes ID X Y");
            if (!toLong(tok[2], id) || id < 0 || id > 1000000) return fail("bad touch id");
            if (!toFloat(tok[3], c.x) || !toFloat(tok[4], c.y)) return fail("bad coordinates");
            c.id = static_cast<int>(id);
        } else if (verb == "tap") {
            c.verb = V::Tap;
            if (args != 2) return fail("tap takes X Y");
            if (!toFloat(tok[2], c.x) || !toFloat(tok[3], c.y)) return fail("bad coordinates");
            // A tap names no touch, so it gets this fixed id, which a down, move or up in the
            // script can also use.
            c.id = 99;
        } else if (verb == "key") {
            c.verb = V::Key;
            long code;
            if (args != 1) return fail("key takes CODE");
            if (!toLong(tok[2], code) || code < 0 || code >= kKeyCodeCount)
                return fail("unknown key code");
            c.code = static_cast<int>(code);
        } else if (verb == "screenshot" || verb == "dump") {
            c.verb = verb == "screenshot" ? V::Screenshot : V::Dump;
            if (args != 1) return fail(verb + " takes PATH");
            c.path = tok[2];
        } else if (verb == "background" || verb == "foreground") {
            c.verb = verb == "background" ? V::Background : V::Foreground;
            if (args != 0) return fail(verb + " takes nothing");
        } else if (verb == "device-reset" || verb == "low-memory") {
            c.verb = verb == "device-reset" ? V::DeviceReset : V::LowMemory;
            if (args != 0) return fail(verb + " takes nothing");
        } else if (verb == "quit") {
            c.verb = V::Quit;
            if (args != 0) return fail("quit takes nothing");
        } else {
            return fail("unknown verb '" + verb + "'");
        }
        out.push_back(c);
    }
    return true;
}

} // namespace eng
