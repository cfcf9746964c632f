#include "Launch.h"
#include "GameApplication.h"
#include "GameSettings.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"

int launchGame(const eng::RunOptions& options, const std::string& assetRoot,
               std::unique_ptr<eng::Host> host) {
    eng::log("main: skyvolt starting");
    declareSettings();
    eng::FileUtils::getInstance().setAssetRoot(assetRoot);
    if (host) eng::Host::install(std::move(host));
    GameApplication::setStartStage(options.stage);
    GameApplication app;
    return eng::runGame(options, app, nullptr);
}
