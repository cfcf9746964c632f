// Every picture the game's code names exists in both folders at 2 : 1, and every sound decodes.
#include "Constants.h"
#include "TestSupport.h"
#include "eng/Engine.h"
#include <SDL.h>
#include <SDL_image.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace fs = std::filesystem;
using testing_support::readText;

namespace {

const fs::path kAssets = SKYVOLT_SOURCE_ASSETS;

// Picture names as the code spells them: "x.png", "Retina/x.png" or a "%d" pattern.
std::set<std::string> pictureNamesInCode() {
    std::set<std::string> names;
    // Group 1 leaves out the quotes, and the optional prefix stays in the name so that the caller
    // can tell "Retina/x.png" from a plain name.
    std::regex literal(R"re("((?:Retina/)?[A-Za-z0-9_%]+\.png)")re");
    for (auto& e : fs::directory_iterator(fs::path(SKYVOLT_SOURCE_DIR) / "Classes")) {
        std::string text = readText(e.path().string());
        // The iterator points into both `text` and `literal`, so each has to be a named object
        // that outlives the loop. Repeated names collapse in the set.
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
            names.insert((*it)[1].str());
    }
    return names;
}

// Gives {-1, -1} for a picture that does not load, which callers tell apart by a width that is not
// positive.
SDL_Point pixelSize(const fs::path& p) {
    SDL_Surface* s = IMG_Load(p.c_str());
    SDL_Point out{-1, -1};
    if (s) out = {s->w, s->h}, SDL_FreeSurface(s);
    return out;
}

// A failed ASSERT returns from this helper only, so the calling loop still goes on to the next
// picture.
void expectTwins(const std::string& name) {
    fs::path normal = kAssets / "normal" / name, retina = kAssets / "Retina" / name;
    ASSERT_TRUE(fs::exists(normal)) << normal;
    ASSERT_TRUE(fs::exists(retina)) << retina;
    SDL_Point n = pixelSize(normal), r = pixelSize(retina);
    // Checked before the sizes are compared: if both pictures failed to load, the messages below
    // would speak only of a wrong size. A Retina picture that fails alone gives -1, which can't
    // equal twice a positive width.
    ASSERT_GT(n.x, 0) << name << " does not decode";
    EXPECT_EQ(r.x, 2 * n.x) << name;
    EXPECT_EQ(r.y, 2 * n.y) << name;
}

} // namespace

TEST(Assets, EveryPictureTheCodeNamesIsInBothFoldersAtTwiceTheSize) {
    IMG_Init(IMG_INIT_PNG);
    auto names = pictureNamesInCode();
    ASSERT_GT(names.size(), 20u) << "the scan found too few names to be looking at the right code";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Such a name already points into one folder, so only its existence is checked here, not
        // its size against a twin.
        if (name.rfind("Retina/", 0) == 0) {
            EXPECT_TRUE(fs::exists(kAssets / name)) << name;
        } else if (auto pct = name.find("%d"); pct != std::string::npos) {
            int found = 0;
            // Fills the pattern with 1, 2, 3 and so on, where pct + 2 skips the "%d", and stops at
            // the first number absent from "normal". With 1, 2 and 4 there, only 1 and 2 are
            // checked here.
            for (int k = 1; k <= 9; ++k) {
                std::string n = name.substr(0, pct) + std::to_string(k) + name.substr(pct + 2);
                if (!fs::exists(kAssets / "normal" / n)) break;
                expectTwins(n);
                ++found;
            }
            EXPECT_GT(found, 0) << name;
        } else {
            expectTwins(name);
        }
    }
}

TEST(Assets, EveryPictureInOneFolderHasItsTwinInTheOther) {
    // Walked from each side: a picture added to one folder alone is named whichever it is.
    for (const char* folder : {"normal", "Retina"}) {
        // Counted so that a nearly empty folder can't pass just because the loop had nothing to
        // check.
        int pictures = 0;
        for (auto& e : fs::directory_iterator(kAssets / folder)) {
            if (e.path().extension() != ".png") continue;
            SCOPED_TRACE(std::string(folder) + "/" + e.path().filename().string());
            expectTwins(e.path().filename().string());
            ++pictures;
        }
        EXPECT_GT(pictures, 20) << folder;
    }
}

TEST(Assets, EverySoundDecodesWithTheEnginesLoader) {
    testing_support::TempDir unused;
    eng::Audio::getInstance().open(false);
    for (const char* s : {SOUND_CLICK, SOUND_CLAP, SOUND_FIRE_1, SOUND_FIRE_2, SOUND_BOMB,
                          SOUND_CLEAR, SOUND_MISS}) {
        fs::path p = kAssets / s;
        ASSERT_TRUE(fs::exists(p)) << s;
        long samples = eng::Audio::decodedSamples(p.string());
        // The bounds are 2205 and 176400 samples: at 44100 a second, a twentieth of a second and
        // four seconds.
        EXPECT_GT(samples, 44100 / 20) << s << " decodes to almost nothing";
        EXPECT_LT(samples, 44100 * 4) << s << " is longer than a sound effect should be";
    }
    EXPECT_EQ(std::string(SOUND_CLAP).substr(std::string(SOUND_CLAP).size() - 4), ".mp3");
    // An MP3 file starts either with an "ID3" tag or straight with a frame, whose sync pattern
    // begins with the byte 0xFF.
    std::string head = readText((kAssets / SOUND_CLAP).string()).substr(0, 3);
    EXPECT_TRUE(head == "ID3" || (static_cast<unsigned char>(head[0]) == 0xFF))
        << "the applause is a real MP3";
}

// The stage numbers are cut from this picture cell by cell: a glyph that bleeds over its cell's
// edge shows as a sliver beside its neighbour.
TEST(Assets, DigitGlyphsStayInsideTheirCells) {
    for (const char* folder : {"normal", "Retina"}) {
        SDL_Surface* raw = IMG_Load((kAssets / folder / "number_25_40.png").c_str());
        ASSERT_NE(raw, nullptr) << folder;
        // RGBA32 fixes the byte order in memory as R, G, B, A, whatever the file's own format, so
        // px[3] below is the alpha.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        int cell = s->w / 10;
        // The division rounds down, so a width that is not a multiple of ten would shift the later
        // cells off their digits.
        ASSERT_EQ(cell * 10, s->w);
        // Looks at the first and last column of each cell: with cells 25 wide, digit 1 is checked
        // at x 25 and 49.
        for (int i = 0; i < 10; ++i)
            for (int x : {i * cell, i * cell + cell - 1})
                for (int y = 0; y < s->h; ++y) {
                    // Rows are stepped by pitch, which counts bytes and may include padding past
                    // the last pixel.
                    auto* px = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                    ASSERT_EQ(px[3], 0)
                        << folder << " digit " << i << " touches its cell edge at x " << x;
                }
        SDL_FreeSurface(s);
    }
}
