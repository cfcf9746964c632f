#include "Launch.h"
#include "Constants.h"
#include "GameApplication.h"
#include "GameLayer.h"
#include "GameSettings.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"

int launchGame(eng::RunOptions options, const std::string& assetRoot,
               std::unique_ptr<eng::Host> host) {
    eng::log("main: skyvolt starting");
    declareSettings();
    eng::FileUtils::getInstance().setAssetRoot(assetRoot);
    if (host) eng::Host::install(std::move(host));
    GameApplication::setStartStage(options.stage);
    options.windowTitle = GAME_TITLE;
    options.windowIcon = "Retina/player_jump.png";
    // The arrow keys and a controller hold a thumb on a half of the control band, in a stage only.
    options.thumbs = {&GameLayer::isPlaying, {80, 60}, {240, 60}};
    // As long as the program: a page goes on running its frames after the launch returns.
    static GameApplication app;
    return eng::runGame(options, app);
}
