// The phone's font configuration: what a real fonts.xml of each Android generation yields, and
// hostile ones (the file comes from outside) that must stay within bounds and within the folder.
#include "sdl/FontLib.h"
#include "TestSupport.h"
#include "android/FontsXml.h"
#include "eng/Engine.h"
#include <gtest/gtest.h>
#include <iconv.h>

using namespace eng::android_fonts;

namespace {

// Parses the configuration and gives the best candidate as path#index, such as
// "/system/fonts/Roboto-Bold.ttf#0", or "" when nothing is usable. The index selects a face inside
// a .ttc collection.
std::string firstChoice(const std::string& xml, Script script) {
    const auto choices = chooseFonts(parseFontsXml(xml), script, "/system/fonts/");
    if (choices.empty()) return "";
    return choices[0].path + "#" + std::to_string(choices[0].index);
}

TEST(AndroidFonts, EachGenerationsConfigurationGivesABoldSansAndAJapaneseFace) {
    struct Case {
        const char* file;
        const char* latin;
        const char* japanese;
    };
    const Case cases[] = {
        {"api21.xml", "/system/fonts/Roboto-Bold.ttf#0", "/system/fonts/NotoSansJP-Regular.otf#0"},
        // No bold file: the weight nearest it.
        {"api28.xml", "/system/fonts/Roboto-Medium.ttf#0",
         "/system/fonts/NotoSansCJK-Regular.ttc#0"},
        {"api31.xml", "/system/fonts/Roboto-Regular.ttf#0",
         "/system/fonts/NotoSansCJK-Regular.ttc#0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string xml = testing_support::readText(
            testing_support::fixture(std::string("android-fonts/") + c.file));
        // Without this, an unreadable fixture would look like a parser that found no fonts.
        ASSERT_FALSE(xml.empty());
        EXPECT_EQ(firstChoice(xml, Script::Latin), c.latin);
        EXPECT_EQ(firstChoice(xml, Script::Japanese), c.japanese);
    }
    // Every face of the family comes after, upright ones first; the Chinese and Korean faces of
    // the same collection never.
    const auto ja = chooseFonts(parseFontsXml(testing_support::readText(
                                    testing_support::fixture("android-fonts/api28.xml"))),
                                Script::Japanese, "/f/");
    ASSERT_EQ(ja.size(), 2u);
    EXPECT_EQ(ja[1].path, "/f/NotoSerifCJK-Regular.ttc");
    const auto latin = chooseFonts(parseFontsXml(testing_support::readText(
                                       testing_support::fixture("android-fonts/api21.xml"))),
                                   Script::Latin, "/f/");
    // Checked before indexing. Upright faces come first, then nearness to bold counts: Black (900)
    // is 200 away from 700, while ThinItalic is slanted and 600 away, so it ends the list.
    ASSERT_GE(latin.size(), 3u);
    EXPECT_EQ(latin[1].path, "/f/Roboto-Black.ttf");
    EXPECT_EQ(latin.back().path, "/f/Roboto-ThinItalic.ttf");
}

TEST(AndroidFonts, HostileConfigurationsStayInTheFontFolderAndWithinBounds) {
    // Left open on purpose: each case adds its own fonts and decides whether the family is closed.
    // None of them closes the familyset, so a family counts once its own end tag is read.
    const std::string family = "<familyset><family name=\"sans-serif\">";
    struct Case {
        const char* name;
        std::string xml;
        const char* latin; // the first choice, "" for none
    };
    // Two kinds of damage have different results. A name that leads out of the folder costs only
    // its own font, so ok.ttf wins although its weight of 100 is far from bold. Broken XML costs
    // the family it is in: A.ttf survives a cut after its family's end tag, but an unknown entity
    // also loses the B.ttf next to it.
    const Case cases[] = {
        {"a path out of the folder",
         family + "<font weight=\"700\">../../data/x.ttf</font>"
                  "<font weight=\"400\">/sdcard/y.ttf</font>"
                  "<font weight=\"100\">ok.ttf</font></family>",
         "/system/fonts/ok.ttf#0"},
        {"cut off inside a font", family + "<font weight=\"700\">Roboto-Bold.t", ""},
        {"cut off after a family", family + "<font weight=\"700\">A.ttf</font></family><fam",
         "/system/fonts/A.ttf#0"},
        {"an unclosed comment", family + "<!-- <font>A.ttf</font></family>", ""},
        {"an entity of its own", family + "<font>&xxe;.ttf</font><font>B.ttf</font></family>", ""},
        {"escaped name", family + "<font>R&amp;D.ttf</font></family>", "/system/fonts/R&D.ttf#0"},
        {"a control byte in the name", family + "<font>A\x01.ttf</font></family>", ""},
        {"weights out of range",
         family + "<font weight=\"99999999999\" index=\"-4\">A.ttf</font>"
                  "</family>",
         "/system/fonts/A.ttf#0"},
        {"a family in a family", family + "<family name=\"sans-serif\"><font>A.ttf</font>", ""},
        {"axes nested deep", family + "<font>A.ttf<axis><axis><axis><axis><axis>", ""},
        {"a name far too long", family + "<font>" + std::string(5000, 'a') + ".ttf</font>", ""},
        {"too big to read", family + "<font>A.ttf</font></family>" + std::string(2 << 20, ' '), ""},
        {"no XML at all", std::string("\x89PNG\r\n\x1a\n") + std::string(64, '\0'), ""},
    };
    // Numbers out of range do not cost the font: weight 99999999999 and index -4 still give A.ttf
    // with index 0. Size does, as 2 MiB of spaces after a complete family leave no choice at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstChoice(c.xml, Script::Latin), c.latin);
    }
    // Counts are bounded: families and fonts past the limits are not kept.
    std::string many = "<familyset>";
    for (int i = 0; i < 2000; ++i)
        many += "<family name=\"sans-serif\"><font>A.ttf</font></family>";
    EXPECT_LE(parseFontsXml(many).size(), 512u);
    std::string fonts = family;
    for (int i = 0; i < 2000; ++i) fonts += "<font>F" + std::to_string(i) + ".ttf</font>";
    const auto one = parseFontsXml(fonts + "</family>");
    // Fatal, because one[0] is read next.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_LE(one[0].fonts.size(), 64u);
}

// The characters of JIS X 0208 level 1 (rows 16 to 47), through the C library's EUC-JP.
std::vector<uint32_t> jisLevel1() {
    std::vector<uint32_t> out;
    // The byte order is named because plain UTF-32 may put a byte order mark first, which would
    // fill the four bytes meant for the character. Little-endian output can be read straight from
    // cp on a little-endian machine.
    iconv_t cd = iconv_open("UTF-32LE", "EUC-JP");
    // The empty list makes the caller's count check fail, so a C library without this conversion
    // does not pass unnoticed.
    if (cd == iconv_t(-1)) return out;
    for (int row = 16; row <= 47; ++row)
        for (int cell = 1; cell <= (row == 47 ? 51 : 94); ++cell) {
            // EUC-JP stores row and cell each with 0xA0 added: row 16, cell 1 becomes the bytes B0
            // A1.
            char in[2] = {char(0xA0 + row), char(0xA0 + cell)};
            uint32_t cp = 0;
            char* ip = in;
            char* op = reinterpret_cast<char*>(&cp);
            // iconv moves the pointers and lowers the counts, so they are set anew for each
            // character. An ol of 0 afterwards means that one whole code point was written.
            size_t il = 2, ol = 4;
            if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == 0) out.push_back(cp);
        }
    iconv_close(cd);
    return out;
}

// The font the APK ships, for phones whose own fonts cannot be found: a downloaded caption can
// hold any everyday Japanese, so every kana and level-1 kanji must have its glyph.
TEST(AndroidFonts, TheShippedFontCoversKanaTheEverydayKanjiAndAscii) {
    const std::string path =
        std::string(SKYVOLT_SOURCE_DIR) + "/platform/android/app/src/main/assets/fonts/ja-bold.otf";
    const eng::FontLib* ttf = eng::fontLib();
    ASSERT_NE(ttf, nullptr) << eng::fontLibFailure();
    ASSERT_TRUE(ttf->wasInit() || ttf->init() == 0);
    // The size of 16 has no bearing on the result, since only the presence of glyphs is asked for.
    TTF_Font* font = ttf->openFontIndex(path.c_str(), 16, 0);
    ASSERT_NE(font, nullptr) << "cannot open " << path;
    std::vector<uint32_t> wanted = jisLevel1();
    // 31 full rows of 94 cells and 51 cells of row 47 make 2965. A shorter list would let the
    // glyph check pass with characters untested.
    ASSERT_EQ(wanted.size(), 2965u) << "JIS level 1 through iconv";
    for (uint32_t c = 0x20; c < 0x7F; ++c) wanted.push_back(c);
    for (uint32_t c = 0x3041; c <= 0x3093; ++c) wanted.push_back(c); // hiragana
    for (uint32_t c = 0x30A1; c <= 0x30F6; ++c) wanted.push_back(c); // katakana
    // Punctuation outside the ranges above, among it the long vowel mark U+30FC, which lies past
    // the end of the katakana loop.
    for (uint32_t c : {0x3001u, 0x3002u, 0x300Cu, 0x300Du, 0x30FCu, 0xFF01u, 0xFF1Fu})
        wanted.push_back(c);
    size_t missing = 0;
    // The count goes on through the whole list, but only the first five gaps are printed, so a
    // wrong font does not flood the log with thousands of lines.
    for (uint32_t c : wanted)
        if (!ttf->glyphIsProvided32(font, c) && ++missing <= 5)
            ADD_FAILURE() << "no glyph U+" << std::hex << c;
    EXPECT_EQ(missing, 0u);
    ttf->closeFont(font);
}

} // namespace
