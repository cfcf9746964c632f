// Finds a winning input for a stage by searching the presses and releases of the two controls
// on the real play field, stepped headless exactly as the game screen steps it.
#pragma once
#include "Haikei.h"
#include <memory>
#include <string>
#include <vector>

class Haikei1;

namespace solver {

/// What the player holds during one frame.
enum Control : unsigned char { None = 0, Left = 1, Right = 2 };

/// One play of a stage: a fresh field driven frame by frame. Needs a headless engine.
class Run {
  public:
    explicit Run(int stage);
    ~Run();
    /// One frame: the press or release that moves the held control to `c`, then the update.
    /// Going from one side straight to the other is the caller's error (release first).
    void frame(Control c);
    int frameCount() const { return frames_; }
    FieldState state() const;
    float heroX() const;
    float heroY() const;
    /// Vertical speed in m/s.
    float vy() const;
    float vx() const;
    /// Fire items taken so far.
    int taken() const;
    /// The highest hero height reached while rising (the camera's peak).
    float maxY() const { return maxY_; }
    struct Item {
        ItemKind kind;
        float x, y;
        bool taken;
    };
    std::vector<Item> items() const;

    /// The run between two frames, when the field can be put back into it exactly.
    struct State {
        Haikei::Snapshot field;
        Control held = None;
        int frames = 0;
        float maxY = 0;
    };
    bool save(State& out) const;
    /// Continues from a saved state of a run of the same stage, whatever this run did before.
    void load(const State& s);

  private:
    Haikei1* field_ = nullptr; // one reference held
    Control held_ = None;
    int frames_ = 0;
    float maxY_ = 35;
};

struct Options {
    int stage = 1;
    int beam = 24; // states kept per decision
    int step = 6;  // frames per decision
    int idle = 45; // frames before the launch: the resting hero has settled by then
    int maxFrames = 4000;
    int attempts = 4; // each failed attempt widens the beam
    bool verbose = false;
};

struct Result {
    bool solved = false;
    std::vector<Control> controls; // per frame, from frame 0
    int clearFrame = -1;           // the frame whose update cleared the stage
    long simulatedFrames = 0;
    int rejected = 0; // runs found that did not replay from frame 0 (never accepted)
};

Result solve(const Options& o);

/// The deliberately weak searches that measure how hard a stage is: small beams, coarse
/// decision steps, one attempt each.
std::vector<Options> weakSettings(int stage);

/// How many of the weak searches fail the stage (0 to 12); `failed`, if given, names them.
int difficulty(int stage, std::vector<Options>* failed = nullptr);

/// Replays a control sequence on a fresh field; the frame of the clear, or -1.
int replay(int stage, const std::vector<Control>& controls);

/// The control sequence as a headless input script (touch lines in the control band).
std::string toScript(const std::vector<Control>& controls, int stage);

} // namespace solver
