#include "native/StopSignals.h"
#include <atomic>

namespace eng::runtime {

namespace {

// Lock-free, so the handler may set it; read by the waits of a headless frame too.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onStopSignal(int sig) {
    g_stopSignal = sig;
}

} // namespace

StopSignals::StopSignals(std::initializer_list<int> sigs) {
    g_stopSignal = 0;
    struct sigaction stop = {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    for (int sig : sigs) {
        struct sigaction none = {};
        old_.emplace_back(sig, none);
        sigaction(sig, &stop, &old_.back().second);
    }
}

StopSignals::~StopSignals() {
    for (auto& [sig, old] : old_) sigaction(sig, &old, nullptr);
}

int stopSignal() {
    return g_stopSignal;
}

} // namespace eng::runtime
