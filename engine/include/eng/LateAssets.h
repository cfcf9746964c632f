// Shipped files that arrive after the start: a page downloads what its first screens need, draws,
// and fetches the rest meanwhile. Screens that need the rest wait for it here; on a build that has
// every file from the start, nothing ever waits.
#pragma once
#include <functional>

namespace eng::late_assets {

/// The runtime, before the launch: some shipped files are still on their way. `onHold` is
/// called each time the player is held waiting for them (the page shows its progress).
void expect(std::function<void()> onHold = {});
/// The runtime: every shipped file is here now. Runs what waited, in the order it asked.
void arrived();
/// Whether every shipped file is here.
bool allHere();
/// Runs `fn` at once when every shipped file is here, else when they are.
void whenAllHere(std::function<void()> fn);
/// The same for what the player has asked for and waits to see (a screen): the runtime says
/// that it is coming.
void holdUntilAllHere(std::function<void()> fn);

} // namespace eng::late_assets
