// Finished work reaches the main loop on a later turn than the one it was asked for in, however
// fast it finishes (a refused connection, a tiny picture), so that headless runs see it on a
// fixed frame. Each job notes the turn it was asked in (`generation`).
#pragma once
#include <cstdint>
#include <deque>

namespace eng {

/// Takes out of `done`, in order, the jobs asked for before the current turn, then starts the
/// next turn. The caller holds the lock that guards both.
template <typename Job>
std::deque<Job*> takeFromEarlierTurns(std::deque<Job*>& done, uint64_t& generation) {
    std::deque<Job*> ready;
    for (auto it = done.begin(); it != done.end();) {
        if ((*it)->generation < generation) {
            ready.push_back(*it);
            it = done.erase(it);
        } else {
            ++it;
        }
    }
    ++generation;
    return ready;
}

} // namespace eng
