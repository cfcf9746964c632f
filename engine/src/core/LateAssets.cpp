/*
 * Holds back callbacks while files are still expected and runs them in the order added once
 * arrived is called; at other times they run at once. expect opens the wait and sets the hook that
 * holdUntilAllHere calls after queueing work.
 */
#include "eng/LateAssets.h"
#include <utility>
#include <vector>

namespace eng::late_assets {

namespace {
struct State {
    bool coming = false;
    std::function<void()> onHold;
    std::vector<std::function<void()>> waiting;
};
State& state() {
    static State s;
    return s;
}
} // namespace

void expect(std::function<void()> onHold) {
    State& s = state();
    s.coming = true;
    s.onHold = std::move(onHold);
}

void arrived() {
    State& s = state();
    s.coming = false;
    // What runs may ask again (it sees every file here now and runs at once).
    std::vector<std::function<void()>> ready;
    ready.swap(s.waiting);
    for (auto& fn : ready) fn();
}

bool allHere() {
    return !state().coming;
}

void whenAllHere(std::function<void()> fn) {
    State& s = state();
    if (!s.coming) return fn();
    s.waiting.push_back(std::move(fn));
}

void holdUntilAllHere(std::function<void()> fn) {
    // Read before fn is passed on, since fn may run at once and change the state.
    const bool held = !allHere();
    whenAllHere(std::move(fn));
    if (held && state().onHold) state().onHold();
}

} // namespace eng::late_assets
