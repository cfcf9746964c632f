// UTF-8 to UTF-16 for the phone's host: exact characters, one U+FFFD per bad sequence.
#include "eng/Utf16.h"
#include <gtest/gtest.h>

namespace {

TEST(Utf16, ConvertsWellFormedTextAndReplacesEachIllFormedSequence) {
    struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"", u""},
        {"plain https://x.example/?a=1", u"plain https://x.example/?a=1"},
        {"【ポムくん】\nゲームクリア！！", u"【ポムくん】\nゲームクリア！！"},
        {"\xF0\x9F\x9A\x80", u"\U0001F680"}, // past the BMP: a surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"}, // the last code point
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"a\xFF\x62", u"a\uFFFDb"},              // a byte that never starts anything
        {"\x80\x80", u"\uFFFD\uFFFD"},           // stray continuation bytes
        {"\xE3\x82x", u"\uFFFDx"},               // cut short: one replacement for the prefix
        {"\xE3\x82", u"\uFFFD"},                 // cut short at the end
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"}, // overlong, three bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // a surrogate written as UTF-8
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\xF0\x9F\x9A\xE3\x81\x82", u"\uFFFDあ"},         // a cut emoji, then a whole character
    };
    for (const auto& c : cases) EXPECT_EQ(eng::utf8ToUtf16(c.in), c.out) << c.in;
}

} // namespace
