// Each screen's list of pictures to decode ahead holds every picture the screen shows, so the
// screen before it leaves none to be decoded on the frame of the change.
#include "ClearLayer.h"
#include "GameLayer.h"
#include "HelpLayer.h"
#include "ResultLayer.h"
#include "ScreenPictures.h"
#include "SelectLayer.h"
#include "TitleLayer.h"
#include "screens_fixture.h"
#include <algorithm>
#include <functional>
#include <set>

namespace {

using screens::ScreensTest;

void collect(const eng::Node* n, std::set<std::string>& out) {
    if (std::string image = n->imageName(); !image.empty()) out.insert(image);
    for (const eng::Node* c : n->getChildren()) collect(c, out);
}

TEST_F(ScreensTest, EveryPictureAScreenShowsIsInItsListToDecodeAhead) {
    saveRecord(20, 2);
    struct Case {
        const char* screen;
        std::function<eng::Scene*()> make;
        const std::vector<std::string>& pictures;
    };
    const Case cases[] = {
        {"help", [] { return HelpLayer::scene(); }, screen_pictures::help()},
        {"title", [] { return TitleLayer::scene(); }, screen_pictures::title()},
        {"select", [] { return SelectLayer::scene(); }, screen_pictures::select()},
        {"game", [] { return GameLayer::scene(20); }, screen_pictures::game()},
        {"result", [] { return ResultLayer::scene(3); }, screen_pictures::result()},
        {"clear", [] { return ClearLayer::scene(); }, screen_pictures::clear()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        show(c.make());
        frames(2); // the title's icon strip falls back to its own pictures
        std::set<std::string> shown;
        collect(eng::Director::getInstance()->getRunningScene(), shown);
        EXPECT_FALSE(shown.empty());
        for (const std::string& p : shown)
            EXPECT_NE(std::find(c.pictures.begin(), c.pictures.end(), p), c.pictures.end()) << p;
    }
}

} // namespace
