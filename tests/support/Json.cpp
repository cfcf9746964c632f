/*
 * Reads JSON into Json values for the tests, either from one text or from a file with one value
 * per line. A recursive parser does the work: it looks at the next character that is not white
 * space, picks the kind of value from it, and calls itself for members and elements. All its steps
 * share one position that only moves forward, so each must leave it just past what it has read.
 * Malformed text ends in an exception, not in a partial result.
 */
#include "Json.h"
#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace {
struct Parser {
    // Only a reference, so the text must outlive the parser.
    const std::string& t;
    size_t i = 0;
    // isspace is undefined for negative values, which the bytes of UTF-8 text can be where char is
    // signed; hence the cast.
    void ws() {
        while (i < t.size() && isspace(static_cast<unsigned char>(t[i]))) ++i;
    }
    [[noreturn]] void fail() {
        throw std::runtime_error("bad json at " + std::to_string(i) + ": " + t);
    }
    // Skips white space but leaves the character in place. It throws at the end of the text, so
    // callers may use the result unchecked.
    char peek() {
        ws();
        if (i >= t.size()) fail();
        return t[i];
    }
    void expect(char c) {
        if (peek() != c) fail();
        ++i;
    }
    std::string str() {
        expect('"');
        std::string o;
        while (i < t.size() && t[i] != '"') {
            if (t[i] == '\\') {
                ++i;
                if (i >= t.size()) fail();
                char c = t[i++];
                switch (c) {
                case 'n':
                    o += '\n';
                    break;
                case 't':
                    o += '\t';
                    break;
                case 'r':
                    o += '\r';
                    break;
                case 'u': {
                    // Turns the four hex digits into one to three UTF-8 bytes: 00e9 becomes C3 A9,
                    // and 30dd becomes E3 83 9D.
                    unsigned cp = std::stoul(t.substr(i, 4), nullptr, 16);
                    i += 4;
                    if (cp < 0x80)
                        o += static_cast<char>(cp);
                    else if (cp < 0x800)
                        o += static_cast<char>(0xC0 | (cp >> 6)),
                            o += static_cast<char>(0x80 | (cp & 63));
                    else
                        o += static_cast<char>(0xE0 | (cp >> 12)),
                            o += static_cast<char>(0x80 | ((cp >> 6) & 63)),
                            o += static_cast<char>(0x80 | (cp & 63));
                    break;
                }
                default:
                    // Covers the escapes that stand for themselves, such as the quote, the
                    // backslash and the slash.
                    o += c;
                }
            } else {
                o += t[i++];
            }
        }
        // The loop also stops at the end of the text; an unclosed string then fails here.
        expect('"');
        return o;
    }
    Json value() {
        Json j;
        char c = peek();
        if (c == '{') {
            ++i;
            j.kind = Json::Kind::Object;
            // Checked before the loop, which insists on a key first. The array branch does the
            // same for its first element.
            if (peek() == '}') return ++i, j;
            for (;;) {
                std::string k = str();
                expect(':');
                // When a key is repeated, the last value wins.
                j.fields[k] = value();
                if (peek() == ',') {
                    ++i;
                    continue;
                }
                expect('}');
                return j;
            }
        }
        if (c == '[') {
            ++i;
            j.kind = Json::Kind::Array;
            if (peek() == ']') return ++i, j;
            for (;;) {
                j.items.push_back(value());
                if (peek() == ',') {
                    ++i;
                    continue;
                }
                expect(']');
                return j;
            }
        }
        if (c == '"') {
            j.kind = Json::Kind::String;
            j.s = str();
            return j;
        }
        if (t.compare(i, 4, "true") == 0) return i += 4, j.kind = Json::Kind::Bool, j.b = true, j;
        if (t.compare(i, 5, "false") == 0) return i += 5, j.kind = Json::Kind::Bool, j;
        if (t.compare(i, 4, "null") == 0) return i += 4, j;
        size_t used = 0;
        // stod reports how many characters it took, and the position moves on by that many: 5 for
        // "-12.5,". Text that starts no number makes stod throw its own exception.
        j.n = std::stod(t.substr(i), &used);
        i += used;
        j.kind = Json::Kind::Number;
        return j;
    }
};
} // namespace

Json Json::parse(const std::string& text) {
    Parser p{text};
    Json j = p.value();
    return j;
}

const Json& Json::operator[](const std::string& key) const {
    // One shared empty value for every missing key, so lookups can be chained without a check at
    // each step.
    static const Json null;
    auto it = fields.find(key);
    return it == fields.end() ? null : it->second;
}

std::vector<Json> readJsonLines(const std::string& path) {
    std::vector<Json> out;
    // A file that cannot be opened gives an empty list, just as an empty one does.
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(Json::parse(line));
    return out;
}

} // namespace testing_support
