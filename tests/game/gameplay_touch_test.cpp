// The control band of the game screen, driven through the real event dispatcher.
#include "gameplay_fixture.h"

namespace gameplay {
namespace {

using eng::TouchPhase;

// One call into the dispatcher, with an optional change of the pause state made before it. The
// pairs are finger id and position, and their order matters: the table expects a later finger
// inside the band to win, and the first one above the band to end the event.
struct Step {
    TouchPhase phase;
    std::vector<std::pair<int, eng::Vec2>> touches;
    bool pauseFirst = false; // open the pause dialog before this step
    // Answers the pause dialog with "no" before the touches are sent. A step that only pauses or
    // resumes leaves `touches` empty, and its phase is then unused.
    bool resumeFirst = false;
};

struct TouchCase {
    const char* name;
    std::vector<Step> steps;
    int touchId; // held control after the steps, -1 for none
    float vx;    // sideways speed after the steps
    // Stays true after the finger lifts: the release case ends with no held control and vx 0, yet
    // still launched.
    bool launched;
    uint8_t left, right; // highlight opacities
};

// Leaves both pause flags false, so a case that pauses together with a touch spells its Step out
// in full.
Step down(int id, float x, float y) {
    return {TouchPhase::Began, {{id, {x, y}}}};
}
Step up(int id, float x, float y) {
    return {TouchPhase::Ended, {{id, {x, y}}}};
}

// Expected values describe the state after the last step only. The edges are x 160, which counts
// as right while 159.5 is left, and y 120, which is inside while 121 is above. In "lifting the
// second releases", finger 1 gives -8, finger 2 takes over with 8, lifting 1 changes nothing, and
// lifting 2 leaves -1 and 0. Touches made during a pause take effect at the resume, so a case
// without a resume step expects none.
const TouchCase kCases[] = {
    {"left half", {down(1, 100, 50)}, 1, -8, true, 255, 0},
    {"right half", {down(1, 200, 50)}, 1, 8, true, 0, 255},
    {"band corner is left", {down(1, 0, 0)}, 1, -8, true, 255, 0},
    {"top edge and middle are right", {down(1, 160, 120)}, 1, 8, true, 0, 255},
    {"just left of the middle", {down(1, 159.5f, 120)}, 1, -8, true, 255, 0},
    {"above the band", {down(1, 100, 121)}, -1, 0, false, 0, 0},
    {"first touch above blocks the event",
     {{TouchPhase::Began, {{1, {100, 300}}, {2, {100, 50}}}}},
     -1,
     0,
     false,
     0,
     0},
    {"a touch above after one inside stops there",
     {{TouchPhase::Began, {{1, {100, 50}}, {2, {200, 300}}, {3, {200, 50}}}}},
     1,
     -8,
     true,
     255,
     0},
    {"both in one event: the later one wins",
     {{TouchPhase::Began, {{1, {100, 50}}, {2, {200, 50}}}}},
     2,
     8,
     true,
     0,
     255},
    {"release stops the sideways motion", {down(1, 100, 50), up(1, 100, 50)}, -1, 0, true, 0, 0},
    {"sliding out keeps the control",
     {down(1, 100, 50), {TouchPhase::Moved, {{1, {250, 400}}}}},
     1,
     -8,
     true,
     255,
     0},
    {"second finger takes over", {down(1, 100, 50), down(2, 200, 50)}, 2, 8, true, 0, 255},
    {"lifting the first finger then does nothing",
     {down(1, 100, 50), down(2, 200, 50), up(1, 100, 50)},
     2,
     8,
     true,
     0,
     255},
    {"lifting the second releases",
     {down(1, 100, 50), down(2, 200, 50), up(1, 100, 50), up(2, 200, 50)},
     -1,
     0,
     true,
     0,
     0},
    {"ignored while paused", {{TouchPhase::Began, {{1, {100, 50}}}, true}}, -1, 0, false, 0, 0},
    // The control stuck after the pause: the hero drifted on with no finger down.
    {"a lift during the pause releases on resume",
     {down(1, 200, 50),
      {TouchPhase::Ended, {{1, {200, 50}}}, true},
      {TouchPhase::Moved, {}, false, true}},
     -1,
     0,
     true,
     0,
     0},
    {"a finger held through the pause keeps its control",
     {down(1, 200, 50), {TouchPhase::Moved, {}, true}, {TouchPhase::Moved, {}, false, true}},
     1,
     8,
     true,
     0,
     255},
    // A thumb put on the pad during the pause did nothing after "no" until pressed again.
    {"a finger put down during the pause steers on resume",
     {{TouchPhase::Began, {{1, {100, 50}}}, true}, {TouchPhase::Moved, {}, false, true}},
     1,
     -8,
     true,
     255,
     0},
    {"lifted and put down again during the pause steers the new side",
     {down(1, 100, 50),
      {TouchPhase::Ended, {{1, {100, 50}}}, true},
      down(1, 200, 50),
      {TouchPhase::Moved, {}, false, true}},
     1,
     8,
     true,
     0,
     255},
    {"put down and lifted during the pause leaves it released",
     {down(1, 100, 50),
      {TouchPhase::Began, {{2, {200, 50}}}, true},
      up(2, 200, 50),
      {TouchPhase::Moved, {}, false, true}},
     1,
     -8,
     true,
     255,
     0},
    {"the latest finger still down at resume wins",
     {down(1, 100, 50),
      {TouchPhase::Began, {{2, {200, 50}}}, true},
      down(3, 100, 50),
      {TouchPhase::Moved, {}, false, true}},
     3,
     -8,
     true,
     255,
     0},
    {"only the holding finger's lift counts",
     {down(1, 100, 50),
      down(2, 200, 50),
      {TouchPhase::Ended, {{1, {100, 50}}}, true},
      {TouchPhase::Moved, {}, false, true}},
     2,
     8,
     true,
     0,
     255},
};

// Each table row runs as a test of its own, with a new fixture, so no finger or pause is carried
// over in it from the row before.
class TouchBandTest : public GameplayTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TouchBandTest, Band) {
    const TouchCase& c = GetParam();
    start(1);
    for (const Step& s : c.steps) {
        // The dialog must open before this step's touches go out, since the pause cases are about
        // touches that arrive while it is up.
        if (s.pauseFirst) layer()->stop();
        if (s.resumeFirst) layer()->no();
        if (!s.touches.empty()) engine->touches(s.phase, s.touches);
    }
    EXPECT_EQ(layer()->getTouchId(), c.touchId);
    // Exact comparison is fine here, as -8, 0 and 8 have exact float values.
    EXPECT_EQ(velocity().x, c.vx);
    EXPECT_EQ(field()->getIsFirst(), !c.launched);
    // Both sides are checked, so a takeover that lights the new side but leaves the old one lit
    // fails.
    EXPECT_EQ(Manager::getInstance()->getPushLeft()->getOpacity(), c.left);
    EXPECT_EQ(Manager::getInstance()->getPushRight()->getOpacity(), c.right);
}

INSTANTIATE_TEST_SUITE_P(Cases, TouchBandTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TouchCase>& i) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, so "left half" becomes "left_half". Two rows
                             // must not differ in punctuation alone.
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

} // namespace
} // namespace gameplay
