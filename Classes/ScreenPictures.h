// The pictures each screen shows, so that the screen before it can have them decoded ahead
// (during a delay or while the player looks) and the change of screen does not stall a frame.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Node;
}

namespace screen_pictures {

const std::vector<std::string>& help();
const std::vector<std::string>& title();
const std::vector<std::string>& select();
const std::vector<std::string>& game();
const std::vector<std::string>& result();
const std::vector<std::string>& clear();

/// Calls `fn` with the files that are here now, and (on a page whose later files are still on
/// their way) once more with the others when they arrive; with every file here, once with all.
void whenHere(const std::vector<std::string>& files,
              const std::function<void(const std::vector<std::string>&)>& fn);
/// Starts decoding a screen's pictures on the engine's worker (those still on their way, once
/// they arrive).
void preload(const std::vector<std::string>& pictures);
/// The same a moment after `screen` is made, so that its own arrival (and a start-up) goes first.
void preloadSoon(eng::Node* screen, const std::vector<std::string>& pictures);

} // namespace screen_pictures
