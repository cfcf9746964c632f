// When the desktop loop's next frame is due on the screen: on the frame interval, or at once when
// input comes while paused (the paused game draws 4 frames a second but answers a tap on the next
// frame). Running, the loop does a frame's work ahead and presents it when due.
#pragma once

namespace eng::runtime {

class FramePacer {
  public:
    /// A frame has just run at `now` (seconds) and `interval` is the one in force after it.
    void frameRan(double now, double interval) {
        if (early_ || interval != interval_)
            next_ = now + interval;
        else
            next_ += interval;
        if (now - next_ > kStall) next_ = now; // far behind (a stall): start afresh, not rush
        interval_ = interval;
        early_ = false;
    }
    /// Input reached the game: the next frame is due at once.
    void inputArrived(double now) {
        if (next_ > now) next_ = now, early_ = true;
    }
    /// Seconds until the next frame is due, 0 when it is.
    double wait(double now) const { return next_ > now ? next_ - now : 0; }
    /// Starts afresh from `now` (after a stop of the frame loop).
    void restart(double now) { next_ = now, early_ = false; }

  private:
    static constexpr double kStall = 0.25;
    double next_ = 0, interval_ = 0;
    bool early_ = false;
};

} // namespace eng::runtime
