// The shipped pictures as the screens draw them: a held button and the stage numbers, read
// back from the frame.
#include "SelectLayer.h"
#include "TitleLayer.h"
#include "rgba_picture.h"
#include "screens_fixture.h"
#include <SDL.h>
#include <SDL_image.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace screens {
namespace {

using Frame = testing_support::RgbaPicture;

Frame load(const std::string& path) {
    return testing_support::loadRgba(path);
}

class ArtOnScreenTest : public ScreensTest {
  protected:
    Frame shot(const std::string& name) {
        const std::string path = data->path() + "/" + name + ".png";
        EXPECT_TRUE(engine->screenshot(path));
        Frame f = load(path);
        std::remove(path.c_str());
        return f;
    }

    /// The game as it runs on a 640 x 1136 phone: Retina pictures at a content scale of 2.
    void useRetinaFrame() {
        auto& fu = eng::FileUtils::getInstance();
        fu.setSearchPaths({"Retina"});
        fu.setSearchResolutionsOrder({"Retina"});
        engine.reset(); // the old one takes the director's view with it
        engine = std::make_unique<eng::HeadlessEngine>(eng::Size(640, 1136));
        eng::Director* director = eng::Director::getInstance();
        director->getOpenGLView()->setDesignResolutionSize(320, 568,
                                                           eng::ResolutionPolicy::ShowAll);
        director->setContentScaleFactor(2);
    }
};

eng::MenuItem* itemShowing(eng::Node* n, const std::string& image) {
    if (auto* item = dynamic_cast<eng::MenuItem*>(n);
        item && item->getNormalImage() && item->getNormalImage()->imageName() == image)
        return item;
    for (eng::Node* c : n->getChildren())
        if (eng::MenuItem* found = itemShowing(c, image)) return found;
    return nullptr;
}

// A faded button lets the title's rays show through and looks disabled: held, it goes darker
// and stays opaque, whatever is behind it.
TEST_F(ArtOnScreenTest, HeldButtonIsDarkerAndHidesWhatIsBehindIt) {
    saveRecord(1, 2);
    show(TitleLayer::scene());
    eng::MenuItem* start = itemShowing(screen(), "title_btn_start.png");
    ASSERT_NE(start, nullptr);
    eng::Node* back = nullptr;
    for (eng::Node* c : screen()->getChildren())
        if (c->imageName() == "title_back.png") back = c;
    ASSERT_NE(back, nullptr);

    const Frame idle = shot("idle");
    engine->touch(eng::TouchPhase::Began, 1, centre(start));
    frames(1);
    ASSERT_TRUE(start->isSelected());
    const Frame held = shot("held");
    back->setVisible(false);
    frames(1);
    const Frame heldOnBlack = shot("held-on-black");
    engine->touch(eng::TouchPhase::Ended, 1, {0, 0});
    ASSERT_EQ(idle.w, held.w);

    // The button's inside, a few pixels in from its rounded outline (y down on the frame).
    const eng::Vec2 bottomLeft = start->convertToWorldSpace({0, 0});
    const eng::Size size = start->getContentSize();
    const int x0 = static_cast<int>(bottomLeft.x + 16),
              x1 = static_cast<int>(bottomLeft.x + size.width - 16);
    const int y0 = held.h - static_cast<int>(bottomLeft.y + size.height - 8);
    const int y1 = held.h - static_cast<int>(bottomLeft.y + 8);
    long idleSum = 0, heldSum = 0;
    int showsThrough = 0, n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            idleSum += idle.luma(x, y), heldSum += held.luma(x, y);
            showsThrough += std::abs(held.luma(x, y) - heldOnBlack.luma(x, y)) > 6;
        }
    ASSERT_GT(n, 1000);
    EXPECT_EQ(showsThrough, 0) << "of " << n << " pixels inside the held button";
    EXPECT_LT(heldSum, idleSum * 85 / 100) << "the held button is not darker";
}

// Each digit is centred in its own cell, and a "1" is narrow: "13" by its cells sits right
// of its button's centre. Measured on the white fill of the digits at 640 x 1136.
TEST_F(ArtOnScreenTest, StageNumbersAreCentredOnTheirButtonsByTheirInk) {
    useRetinaFrame();
    saveRecord(21, 2);
    show(SelectLayer::scene());
    const Frame f = shot("select");
    ASSERT_EQ(f.w, 640);
    for (int stage = 1; stage <= 20; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        const eng::Vec2 c = SelectLayer::slotCentre(stage);
        // The button's middle in frame pixels (y down); the digits' fill is pure white there.
        const int cx = static_cast<int>(std::lround(c.x * 2));
        const int cy = f.h - static_cast<int>(std::lround((c.y + 1) * 2));
        int left = f.w, right = -1;
        for (int y = cy - 24; y <= cy + 24; ++y)
            for (int x = cx - 50; x <= cx + 50; ++x) {
                const uint8_t* p = f.at(x, y);
                if (p[0] > 245 && p[1] > 245 && p[2] > 245)
                    left = std::min(left, x), right = std::max(right, x);
            }
        ASSERT_GE(right, 0) << "no digit drawn";
        const double ink = (left + right + 1) / 2.0;
        // Half a pixel of rounding for a pair; a single digit's cell centres it exactly.
        EXPECT_NEAR(ink, c.x * 2, stage < 10 ? 0.25 : 0.75) << "ink " << left << ".." << right;
    }
}

} // namespace
} // namespace screens
