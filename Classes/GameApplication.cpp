#include "GameApplication.h"
#include "Constants.h"
#include "DBWrapper.h"
#include "GameLayer.h"
#include "HelpLayer.h"
#include "IconAd.h"
#include "ScreenPictures.h"
#include "TitleLayer.h"
#include "UserTable.h"
#include "Util.h"
#include "VisitUtil.h"
#include "eng/Engine.h"
#include "eng/LateAssets.h"
#include <cstdlib>
#include <ctime>

namespace {
int g_startStage = 0;
}

void GameApplication::setStartStage(int stage) {
    g_startStage = stage;
}

bool GameApplication::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    if (!director->getOpenGLView()) director->setView(eng::View::create(APP_NAME));

    director->getOpenGLView()->setDesignResolutionSize(320, 568, eng::ResolutionPolicy::ShowAll);
    const bool retina = Util::isRetina();
    const std::string folder = retina ? "Retina" : "normal";
    if (retina) director->setContentScaleFactor(2);
    eng::FileUtils::getInstance().setSearchPaths({folder});
    eng::FileUtils::getInstance().setSearchResolutionsOrder({folder});
    // The promotion strip's captions: their fonts are found and opened meanwhile (on a page,
    // once they have come after its first frame). A launch straight into a stage has no
    // captions until the way back to the title opens them.
    if (g_startStage == 0)
        eng::late_assets::whenAllHere(
            [] { eng::residency::screenNeeds({IconAd::captionFonts()}); });

    // The first screen's pictures decode on the workers while the save opens and the sounds load
    // here, so that building the screen only makes textures. The title comes first on every
    // launch but the very first, and right after the help on that one: it starts before the
    // save says which.
    screen_pictures::preload(g_startStage != 0 ? screen_pictures::game()
                                               : screen_pictures::title());

    DBWrapper::getInstance()->createTable();
    // Logged after the save is ready, where the folder is decided in the launch's order; the
    // folder itself was needed earlier to start the pictures.
    eng::log(retina ? "-- Retina --" : "-- normal --");
    VisitUtil::countUp(1);
    const bool help = g_startStage == 0 && UserTable::create()->getVisitCnt() <= 1;
    if (help) screen_pictures::preload(screen_pictures::help());

    // A page fetches the stages' sounds after its first frame, and loads them all then: the
    // first load opens the page's sound output, which would hold up that frame.
    eng::late_assets::whenAllHere([] {
        eng::Audio& audio = eng::Audio::getInstance();
        for (const char* s : {SOUND_CLICK, SOUND_CLAP, SOUND_FIRE_1, SOUND_FIRE_2, SOUND_BOMB,
                              SOUND_CLEAR, SOUND_MISS})
            audio.preloadEffect(s);
    });

    srand48(static_cast<long>(std::time(nullptr)));
    director->setAnimationInterval(1.0 / 60);

    if (g_startStage != 0) {
        director->runWithScene(GameLayer::scene(g_startStage));
    } else if (help) {
        director->runWithScene(HelpLayer::scene());
    } else if (eng::late_assets::allHere()) {
        director->runWithScene(TitleLayer::scene());
    } else {
        // A page without its offline copy fetches the title's files after its first frame.
        eng::late_assets::holdUntilAllHere(
            [] { eng::Director::getInstance()->runWithScene(TitleLayer::scene()); });
    }
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
}

void GameApplication::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    // A player back from a phone call finds the run waiting in the pause dialog, not lost.
    if (GameLayer* game = GameLayer::getInstance()) game->pauseOnReturn();
}
