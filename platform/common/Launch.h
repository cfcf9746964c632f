// The one launch that every platform's entry calls: settings, assets, host, the game.
#pragma once
#include "eng/Host.h"
#include "eng/Runtime.h"
#include <memory>
#include <string>

/// Runs the game to its end (a page: until its frames are handed to the browser); returns the
/// process exit status. A null host: headless recording.
int launchGame(eng::RunOptions options, const std::string& assetRoot,
               std::unique_ptr<eng::Host> host);
