// When SKYVOLT_FRAME_LOG names a file, the desktop run writes there, one line a presented frame,
// in milliseconds: the interval since the frame before, the time the frame's own work took (its
// input, update, drawing and swap), and how long the drawn frame waited for its due time: how
// evenly frames reach the screen, whether a late one was our doing, and how much room the work
// left.
#pragma once
#include <string>
#include <vector>

namespace eng::runtime {

class FrameLog {
  public:
    FrameLog();
    ~FrameLog();
    void started();
    /// The frame is drawn; it now waits for its due time.
    void drawn();
    /// The wait is over; the swap begins.
    void presenting();
    void presented();

  private:
    struct Frame {
        double interval, work, wait;
    };
    std::string path_;
    std::vector<Frame> frames_;
    double last_ = -1, start_ = 0, drawn_ = 0, wait_ = 0;
};

} // namespace eng::runtime
