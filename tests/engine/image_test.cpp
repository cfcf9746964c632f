#include "TestSupport.h"
#include "eng/Engine.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {
// The way pictures from the network go: decoded within the limits, then kept in an Image.
// Null when refused.
eng::RefPtr<eng::Image> decoded(const std::string& bytes, unsigned maxSide = eng::Image::kMaxSide) {
    eng::DecodeLimits limits;
    limits.maxSide = maxSide;
    eng::Pixels pixels;
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
    if (!eng::decodePicture(bytes.empty() ? nullptr : d, bytes.size(), limits, pixels)) return {};
    eng::RefPtr<eng::Image> img(eng::Image::create());
    img->release();
    if (!img->initWithPixels(std::move(pixels))) return {};
    return img;
}
} // namespace

// Pictures arrive from the network: every valid PNG decodes, every corrupt one is refused cleanly.
TEST(ImageDecoding, PngSuiteValidFilesDecodeAndCorruptOnesAreRefused) {
    namespace fs = std::filesystem;
    std::string dir = testing_support::fixture("pngsuite");
    ASSERT_TRUE(fs::is_directory(dir));
    int valid = 0, refused = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".png") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string bytes = ss.str();
        eng::RefPtr<eng::Image> img = decoded(bytes);
        const bool ok = static_cast<bool>(img);
        std::string name = e.path().filename().string();
        if (name[0] == 'x') {
            EXPECT_FALSE(ok) << name << " should be refused";
            refused += !ok;
        } else {
            EXPECT_TRUE(ok) << name;
            EXPECT_GT(img->getWidth(), 0) << name;
            valid += ok;
        }
    }
    EXPECT_GT(valid, 100);
    EXPECT_GT(refused, 5);
}

TEST(ImageDecoding, EmptyAndGarbageBytesGiveNoPicture) {
    EXPECT_FALSE(decoded(""));
    EXPECT_FALSE(decoded("<html>404 not found</html>"));
}

// A few KiB of PNG can declare gigabytes of pixels: the declared size is judged before decoding.
TEST(ImageDecoding, DeclaredSizeIsCheckedBeforeDecoding) {
    std::string bytes =
        testing_support::readText(testing_support::fixture("pngsuite/basn6a08.png"));
    ASSERT_FALSE(bytes.empty());
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    unsigned w = 0, h = 0;
    ASSERT_TRUE(eng::Image::peekSize(d, bytes.size(), w, h));
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 32u);
    EXPECT_TRUE(decoded(bytes, 32));
    EXPECT_FALSE(decoded(bytes, 31)) << "over the caller's limit";
    std::string bomb = bytes;
    for (int at : {16, 20})
        bomb[at] = 0, bomb[at + 1] = 0, bomb[at + 2] = char(0xC3), bomb[at + 3] = 0x50; // 50000
    EXPECT_FALSE(decoded(bomb));
}
