// When SKYVOLT_FRAME_LOG names a file, the desktop run writes there, one line a presented frame,
// the interval since the frame before and the time the frame's own work took, in milliseconds:
// how evenly frames reach the screen, and whether a late one was our doing.
#pragma once
#include <string>
#include <vector>

namespace eng::runtime {

class FrameLog {
  public:
    FrameLog();
    ~FrameLog();
    void started();
    void presented();

  private:
    std::string path_;
    std::vector<std::pair<double, double>> frames_;
    double last_ = -1, start_ = 0;
};

} // namespace eng::runtime
