// Signals that end a run after the frame in progress instead of killing it mid-frame.
#pragma once
#include <csignal>
#include <initializer_list>
#include <utility>
#include <vector>

namespace eng::runtime {

/// While it lives, the signals given only mark the run as stopped (a closed terminal's SIGHUP
/// too, which would otherwise kill the program mid-frame); the old handlers come back after.
class StopSignals {
  public:
    explicit StopSignals(std::initializer_list<int> sigs);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    std::vector<std::pair<int, struct sigaction>> old_;
};

/// The last signal a StopSignals caught, or 0; safe to ask from any thread.
int stopSignal();

} // namespace eng::runtime
