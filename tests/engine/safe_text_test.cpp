// Text from outside reaches stderr and the trace: it must come out valid UTF-8, with every
// control character shown rather than obeyed.
#include "Json.h"
#include "eng/SafeText.h"
#include "eng/Trace.h"
#include <gtest/gtest.h>

namespace {

// U+FFFD, the replacement character, written as its three UTF-8 bytes.
const std::string kFffd = "\xEF\xBF\xBD";

TEST(SafeText, InvalidUtf8IsReplacedAndValidTextKept) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    // Every bad byte gets its own replacement: E3 81 cut short gives two, the surrogate three. A
    // valid byte after a bad one survives, as the bracket after C3 does. C0 AF would decode to a
    // slash, but UTF-8 allows only the shortest form; F4 90 80 80 would be U+110000.
    const Case cases[] = {
        {"ascii and japanese", "IconAd: 通信エラー", "IconAd: 通信エラー"},
        {"four-byte", "\xF0\x9F\x9A\x80", "\xF0\x9F\x9A\x80"},
        {"stray bytes",
         "a\xff\xfe"
         "b",
         "a" + kFffd + kFffd + "b"},
        {"cut-off sequence at the end", "x\xe3\x81", "x" + kFffd + kFffd},
        {"bad continuation", "\xc3(", kFffd + "("},
        {"overlong slash", "\xc0\xaf", kFffd + kFffd},
        {"surrogate", "\xed\xa0\x80", kFffd + kFffd + kFffd},
        {"past U+10FFFF", "\xf4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::validUtf8(c.in), c.out) << c.name;
}

TEST(SafeText, ControlCharactersArePrintedAsEscapes) {
    struct Case {
        std::string in, out;
    };
    // Backslashes are doubled so that text already holding "\x1b" can't pass for an escaped
    // control character. C2 9B is one character, U+009B, so it is shown by code point and not as
    // two bytes. A joiner stays only between emoji, and a skin tone before it still counts as one;
    // followed by "x" it is escaped.
    const Case cases[] = {
        {"\x1b[2Jclear", "\\x1b[2Jclear"},
        {"title\x1b]0;pwned\x07", "title\\x1b]0;pwned\\x07"},
        {"line\nbreak\r\ttab", "line\\nbreak\\r\\ttab"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b", "c1 \\u{9b}"},
        {"back\\slash", "back\\\\slash"},
        {"bad \xff", "bad " + kFffd},
        {"ゆきランナー", "ゆきランナー"},
        // Direction controls made "d\u202Egnp.exe" read "dexe.png" in the log.
        {"d\u202Egnp.exe", "d\\u{202e}gnp.exe"},
        {"\u2067rtl\u2069 \u200Fmark \u061C", "\\u{2067}rtl\\u{2069} \\u{200f}mark \\u{061c}"},
        {"zero\u200Bwidth\uFEFF", "zero\\u{200b}width\\u{feff}"},
        {"join\u200Dhere", "join\\u{200d}here"},
        // A joiner inside an emoji stays: a family, a skin-toned profession.
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"\U0001F469\U0001F3FD\u200D\U0001F680", "\U0001F469\U0001F3FD\u200D\U0001F680"},
        {"\U0001F468\u200Dx", "\U0001F468\\u{200d}x"},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::printable(c.in), c.out);
}

TEST(SafeText, TraceStringsAreValidJsonWhateverTheBytes) {
    // Holds all 256 byte values, the zero byte included, so controls, quotes and invalid UTF-8
    // meet in one string.
    std::string every;
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    for (const std::string& s : {every, std::string("\xe3\x81"), std::string("\"\\\x1b")}) {
        std::string quoted = eng::Trace::quote(s);
        // validUtf8 changes only invalid input, so an unchanged result shows the quoted text was
        // valid already.
        EXPECT_EQ(eng::validUtf8(quoted), quoted);
        EXPECT_NO_THROW(testing_support::Json::parse(quoted));
    }
    // Unlike printable, quoting must be reversible: parsing gives the escape character back. The
    // literal is split because "b" is a hex digit and would otherwise join the \x1b before it.
    EXPECT_EQ(testing_support::Json::parse(eng::Trace::quote("a\x1b"
                                                             "b"))
                  .str(),
              "a\x1b"
              "b")
        << "valid text is kept as it was";
}

} // namespace
