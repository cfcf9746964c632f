// Pictures from outside: honest PNGs and JPEGs decode to their size; everything else, and
// every picture that declares or costs more than its limits, is refused without being decoded.
#include "HostilePictures.h"
#include "TestSupport.h"
#include "eng/Image.h"
#include "eng/PictureDecoder.h"
#include <algorithm>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace pictures = testing_support::pictures;
using eng::DecodeLimits;
using eng::PictureFormat;
using eng::Pixels;

namespace {

// The defaults give a run with stock limits that nothing can cancel; a test passes cancel or work
// only when it watches how a decode stops.
bool decode(const std::string& bytes, Pixels& out, DecodeLimits limits = {},
            const std::atomic<bool>* cancel = nullptr, eng::DecodeWork* work = nullptr) {
    return eng::decodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), limits,
                              out, cancel, work);
}

// Lowers only the side limit, leaving the other limits at their defaults. A side of exactly 1024
// is still accepted, while 1025 is refused.
DecodeLimits icon() {
    DecodeLimits l;
    l.maxSide = 1024;
    return l;
}

TEST(PictureDecoding, HonestPngAndJpegDecodeToTheirDeclaredSize) {
    struct Case {
        const char* name;
        std::string bytes;
        int w, h;
    };
    const Case cases[] = {
        {"png", pictures::png(3, 5), 3, 5},
        {"png at the side limit", pictures::png(1024, 2), 1024, 2},
        {"jpeg", pictures::jpeg(16, 8), 16, 8},
        {"progressive jpeg, odd size", pictures::jpeg(17, 9, true), 17, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this an empty string from the generator would show up as a decoder failure.
        ASSERT_FALSE(c.bytes.empty()) << "the generator made nothing";
        Pixels p;
        ASSERT_TRUE(decode(c.bytes, p, icon()));
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
        EXPECT_EQ(p.rgba.size(), size_t(c.w) * c.h * 4);
    }
    Pixels p;
    ASSERT_TRUE(decode(pictures::png(3, 5), p));
    // The first two pixels in R, G, B, A order: swapped channels or a wrong stride between pixels
    // would pass the size checks above but not this.
    EXPECT_EQ((std::vector<uint8_t>(p.rgba.begin(), p.rgba.begin() + 8)),
              (std::vector<uint8_t>{0, 1, 2, 255, 4, 5, 6, 255}));
}

// The fuzz corpus's seeds (fuzz/make-picture-seeds) are there to reach every decoding path, the
// shrink to an icon's slot included: each must decode, and come out no larger than the slot.
TEST(PictureDecoding, EveryFuzzSeedDecodesAndFitsTheIconSlot) {
    const std::filesystem::path dir =
        std::filesystem::path(SKYVOLT_SOURCE_DIR) / "fuzz/corpus/picture";
    DecodeLimits limits = icon();
    // maxSide decides what is refused, fitSide what is shrunk: a seed of up to 1024 a side is
    // accepted and then brought down to 114.
    limits.fitSide = 114;
    int seeds = 0, shrunk = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Files under other names may lie in the folder; nothing is asked of them, and they don't
        // count towards the totals below.
        if (name.rfind("seed-", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++seeds;
        const std::string bytes = testing_support::readText(entry.path().string());
        unsigned w = 0, h = 0;
        // The size before shrinking, since p holds only the result; it tells below whether this
        // seed had to be shrunk.
        ASSERT_TRUE(eng::Image::peekSize(reinterpret_cast<const uint8_t*>(bytes.data()),
                                         bytes.size(), w, h));
        Pixels p;
        ASSERT_TRUE(decode(bytes, p, limits));
        EXPECT_LE(std::max(p.width, p.height), 114);
        EXPECT_EQ(p.rgba.size(), size_t(p.width) * p.height * 4);
        if (std::max(w, h) > 114) {
            ++shrunk;
            EXPECT_GE(std::max(p.width, p.height), 113); // the scale rounds down
        }
    }
    // An empty folder would run the loop zero times and check nothing, so both totals have a
    // floor.
    EXPECT_GE(seeds, 10) << "seeds missing in " << dir << ": run fuzz/make-picture-seeds";
    EXPECT_GE(shrunk, 10);
}

TEST(PictureDecoding, HostileBytesAreRefusedWithoutDecoding) {
    struct Case {
        const char* name;
        std::string bytes;
        // Sniffing goes by the opening bytes alone, so a damaged or oversized JPEG is still Jpeg
        // here and it is decode that must refuse it. Unknown covers the other kinds, and empty
        // input too.
        PictureFormat format; // what the magic bytes say
    };
    const Case cases[] = {
        {"jpeg then svg, 135 bytes", pictures::jpegThenSvg135(), PictureFormat::Jpeg},
        {"jpeg then svg, 87 bytes", pictures::jpegThenSvg87(), PictureFormat::Jpeg},
        {"png chunk of 2^31-1 missing bytes", pictures::pngEndlessChunk(), PictureFormat::Png},
        {"png declaring 20000 x 20000", pictures::pngDeclaring(20000, 20000), PictureFormat::Png},
        {"png one over the side limit", pictures::png(1025, 1), PictureFormat::Png},
        {"progressive jpeg with 4000 scans", pictures::jpegManyScans(64, 64, 4000),
         PictureFormat::Jpeg},
        {"progressive jpeg with 60 extra scans", pictures::jpegManyScans(64, 64, 60),
         PictureFormat::Jpeg},
        {"jpeg cut short", pictures::jpeg(64, 64).substr(0, 300), PictureFormat::Jpeg},
        {"svg", pictures::svg(20000, 20000), PictureFormat::Unknown},
        {"tiff", pictures::tiff(20000, 20000), PictureFormat::Unknown},
        {"webp", pictures::webp(16000, 16000), PictureFormat::Unknown},
        {"error page", "<html>404</html>", PictureFormat::Unknown},
        {"empty", "", PictureFormat::Unknown},
    };
    // The case names state these lengths; a generator that drifted from them would quietly test
    // other bytes.
    EXPECT_EQ(pictures::jpegThenSvg135().size(), 135u);
    EXPECT_EQ(pictures::jpegThenSvg87().size(), 87u);
    EXPECT_EQ(pictures::pngEndlessChunk().size(), 41u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* d = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(eng::sniffPicture(d, c.bytes.size()), c.format);
        Pixels p;
        p.width = 7; // must be cleared
        EXPECT_FALSE(decode(c.bytes, p, icon()));
        EXPECT_TRUE(p.empty());
        EXPECT_TRUE(p.rgba.empty());
    }
}

TEST(PictureDecoding, InputOverItsSizeLimitIsNotLookedAt) {
    std::string bytes = pictures::png(8, 8);
    DecodeLimits limits;
    // The limit is inclusive: one byte under the input's size refuses it, exactly its size lets
    // the same bytes through.
    limits.maxInputBytes = bytes.size() - 1;
    Pixels p;
    EXPECT_FALSE(decode(bytes, p, limits));
    limits.maxInputBytes = bytes.size();
    EXPECT_TRUE(decode(bytes, p, limits));
}

TEST(PictureDecoding, BudgetSpentOrCancelGivesUp) {
    const std::string big = pictures::png(1024, 1024);
    DecodeLimits limits = icon();
    Pixels p;
    // A nanosecond has passed before any real work is done, so the outcome doesn't depend on the
    // machine's speed.
    limits.budgetSeconds = 1e-9;
    EXPECT_FALSE(decode(big, p, limits)) << "over its budget";
    // Zero means no time limit, as the last decode here shows, so the next refusal can come only
    // from the flag.
    limits.budgetSeconds = 0;
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(decode(big, p, limits, &cancel));
    // The same pointer with the flag down must decode: it is the value that stops the work, not
    // the presence of a flag.
    cancel = false;
    EXPECT_TRUE(decode(big, p, limits, &cancel));
    EXPECT_EQ(p.width, 1024);
}

TEST(PictureDecoding, JpegPixelsAreTheReferenceDecodersOwn) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // JPEG works in blocks of 8 pixels, so 17 x 9 and 33 x 17 leave partly filled blocks at the
    // right and bottom edges, where a cropping mistake would show.
    const Case cases[] = {
        {"baseline", pictures::jpeg(16, 8)},
        {"progressive, odd size", pictures::jpeg(17, 9, true)},
        {"arithmetic", pictures::jpegArithmetic(33, 17)},
        {"43 scans", pictures::jpegProgressiveScans(40, 24, 44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> reference = pictures::referenceRgba(c.bytes);
        ASSERT_FALSE(reference.empty()) << "the generator made no JPEG";
        Pixels p;
        ASSERT_TRUE(decode(c.bytes, p, icon()));
        // With both ends given, std::equal also fails when the lengths differ.
        EXPECT_TRUE(std::equal(p.rgba.begin(), p.rgba.end(), reference.begin(), reference.end()));
    }
}

// However much of a costly JPEG is left, a cancel or its spent budget stops it at the end of the
// slice under way: the work after either is bounded, not only the result.
TEST(PictureDecoding, CostlyJpegStopsWithinASliceOfACancelOrItsBudget) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"arithmetic, 1024 x 1024", pictures::jpegArithmetic(1024, 1024)},
        {"43 scans, 1024 x 1024", pictures::jpegProgressiveScans(1024, 1024, 44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty()) << "the generator made no JPEG";
        Pixels p;
        eng::DecodeWork whole;
        // An undisturbed run first: it proves that the picture decodes and has many slices, so
        // stopping after 1 or 3 below really is stopping early. 1024 rows in blocks of 16 make 64
        // slices.
        ASSERT_TRUE(decode(c.bytes, p, icon(), nullptr, &whole));
        EXPECT_GE(whole.slices, 64u) << "a row of blocks a slice";

        std::atomic<bool> cancel{false};
        eng::DecodeWork cancelled;
        // The hook raises the flag from inside the decode, right after the third slice. A fourth
        // slice would make the count 4, so 3 means the flag was seen before more work began. The
        // flag is captured by reference and has to outlive the call.
        cancelled.afterSlice = [&cancel](const eng::DecodeWork& w) {
            if (w.slices == 3) cancel = true;
        };
        EXPECT_FALSE(decode(c.bytes, p, icon(), &cancel, &cancelled));
        EXPECT_EQ(cancelled.slices, 3u) << "slices decoded after the cancel";
        // p still held the full picture from the first run, so this also shows that a cancelled
        // decode clears its output.
        EXPECT_TRUE(p.rgba.empty());

        DecodeLimits limits = icon();
        limits.budgetSeconds = 1e-9;
        eng::DecodeWork overBudget;
        EXPECT_FALSE(decode(c.bytes, p, limits, nullptr, &overBudget));
        // The budget is gone from the start, yet one slice is done: the slice under way is
        // finished before the decode gives up.
        EXPECT_EQ(overBudget.slices, 1u) << "slices decoded over the budget";
    }
}

} // namespace

#include "EngineTest.h"
#include "eng/PictureWorker.h"
#include <thread>

namespace {

class PictureWorkerTest : public EngineTest {};

TEST_F(PictureWorkerTest, PixelsComeBackOnTheMainLoopTheFrameAfterAndKeepTheirNodeAlive) {
    struct Result {
        int calls = 0;
        // Neither 40 nor the 0 of empty pixels, so a callback that never ran can't pass for a
        // failed decode.
        int width = -1;
        std::thread::id thread;
    };
    struct Case {
        const char* name;
        std::string bytes;
        double budget;
        int width; // 0: empty pixels
    };
    // Failures must call back as well, once and with empty pixels; otherwise a caller waiting for
    // its picture would wait for ever.
    const Case cases[] = {
        {"honest", pictures::png(40, 30), 0, 40},
        {"no picture", pictures::svg(10, 10), 0, 0},
        {"over its budget", pictures::png(1024, 1024), 1e-9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r;
        eng::RefPtr<eng::Node> node(eng::Node::create());
        DecodeLimits limits = icon();
        limits.budgetSeconds = c.budget;
        // The callback writes to r by reference, so r must live until the second frame below has
        // run. It needs no lock, because the callback runs on the thread that runs the frames, as
        // the thread id confirms.
        eng::PictureWorker::getInstance()->decode(std::vector<char>(c.bytes.begin(), c.bytes.end()),
                                                  limits, node.get(), [&r](Pixels&& p) {
                                                      ++r.calls;
                                                      r.width = p.width;
                                                      r.thread = std::this_thread::get_id();
                                                  });
        EXPECT_EQ(r.calls, 0) << "never inside decode";
        frames(1); // the headless frame waits for the decoding at its end...
        EXPECT_EQ(r.calls, 0);
        // One reference is the RefPtr's and one the decoding's; the pool's own went at the end of
        // the frame just run.
        EXPECT_EQ(node->getReferenceCount(), 2u) << "the decoding holds the node";
        frames(1); // ...and hands it over in the next
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        EXPECT_EQ(node->getReferenceCount(), 1u) << "and lets it go once handed over";
    }
}

} // namespace

namespace {

TEST(PictureDecoding, ShrinkToFitKeepsTheAspectAndAveragesByCoverage) {
    struct Case {
        int w, h, side, outW, outH;
    };
    // The longer side comes down to the limit and the other follows: 512 * 114 / 1024 = 57. A
    // picture already within it, 40 x 30 in 57, is not enlarged. A side that would round to
    // nothing, 1 * 57 / 1000, stays at 1.
    const Case cases[] = {{1024, 1024, 114, 114, 114},
                          {1024, 512, 114, 114, 57},
                          {40, 30, 57, 40, 30},
                          {1000, 1, 57, 57, 1},
                          {3, 3000, 57, 1, 57}};
    for (const Case& c : cases) {
        Pixels p;
        p.width = c.w, p.height = c.h;
        // Every byte is 200, so any weighted average must give 200 again; weights that don't add
        // up to one would shift it.
        p.rgba.assign(size_t(c.w) * c.h * 4, 200);
        eng::shrinkToFit(p, unsigned(c.side));
        EXPECT_EQ(p.width, c.outW) << c.w << " x " << c.h;
        EXPECT_EQ(p.height, c.outH) << c.w << " x " << c.h;
        EXPECT_EQ(p.rgba.size(), size_t(c.outW) * c.outH * 4);
        EXPECT_EQ(p.rgba[0], 200);
    }
    // Opaque red beside transparent black: red at half alpha, not a darkened red.
    Pixels p;
    p.width = 2, p.height = 1;
    p.rgba = {255, 0, 0, 255, 0, 0, 0, 0};
    eng::shrinkToFit(p, 1);
    // Colour is weighted by alpha: (255 * 255 + 0 * 0) / 255 = 255, where a plain average would
    // give 127. Alpha itself is the plain average, 127.5 rounded down.
    EXPECT_EQ(p.rgba, (eng::PixelBytes{255, 0, 0, 127}));

    // The same shrink reached through decodePicture, by way of fitSide.
    DecodeLimits limits = icon();
    limits.fitSide = 114;
    ASSERT_TRUE(decode(pictures::png(1024, 512), p, limits));
    EXPECT_EQ(p.width, 114);
    EXPECT_EQ(p.height, 57);
}

} // namespace

#include "eng/Image.h"

namespace {

TEST(PictureDecoding, DecodedPixelsKeepTheirColoursInAnImage) {
    Pixels p;
    p.width = 2, p.height = 1;
    // The second pixel is translucent on purpose: colours multiplied by alpha would turn its 10
    // into about 2, while opaque red would look the same either way.
    p.rgba = {255, 0, 0, 255, 10, 20, 30, 40};
    eng::RefPtr<eng::Image> image(eng::Image::create());
    // The RefPtr holds a reference of its own; this gives up the one from create, leaving the
    // RefPtr as sole owner.
    image->release();
    ASSERT_TRUE(image->initWithPixels(std::move(p)));
    const eng::Color4B red = image->getPixel(0, 0), other = image->getPixel(1, 0);
    EXPECT_EQ((std::vector<int>{red.r, red.g, red.b, red.a}), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>{other.r, other.g, other.b, other.a}),
              (std::vector<int>{10, 20, 30, 40}));
}

} // namespace
