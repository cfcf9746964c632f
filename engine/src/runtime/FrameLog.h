// When SKYVOLT_FRAME_LOG names a file, the desktop run writes there the interval before each
// presented frame, in milliseconds, one a line: how evenly frames reach the screen.
#pragma once
#include <string>
#include <vector>

namespace eng::runtime {

class FrameLog {
  public:
    FrameLog();
    ~FrameLog();
    void presented();

  private:
    std::string path_;
    std::vector<double> intervals_;
    double last_ = -1;
};

} // namespace eng::runtime
