#include "Solver.h"
#include "Energy.h"
#include "FieldRules.h"
#include "Haikei1.h"
#include "Player.h"
#include "eng/Engine.h"
#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace solver {

using namespace field_rules;

namespace {
constexpr float kGravityPx = kGravity * kPixelsPerMetre;

// Touch points of the two halves of the control band, as a player's thumbs would press them.
constexpr int kLeftId = 1, kRightId = 2;
constexpr int kLeftX = 80, kRightX = 240, kBandY = 60;
} // namespace

Run::Run(int stage) {
    field_ = Haikei1::create(stage);
    if (field_) field_->retain();
    // Nothing else lives in the solver's pool; the field is held above.
    eng::AutoreleasePool::current().clear();
}

Run::~Run() {
    if (field_) field_->release();
}

void Run::frame(Control c) {
    if (c != held_) {
        if (c == None)
            field_->btnCancel();
        else if (c == Left)
            field_->btnLeft();
        else
            field_->btnRight();
        held_ = c;
    }
    field_->update(kStep);
    ++frames_;
    if (field_->getPlayerBody()->GetLinearVelocity().y > 0) maxY_ = std::max(maxY_, heroY());
}

FieldState Run::state() const {
    return field_->getState();
}
float Run::heroX() const {
    return field_->getPlayer()->getPositionX();
}
float Run::heroY() const {
    return field_->getPlayer()->getPositionY();
}
float Run::vy() const {
    return field_->getPlayerBody()->GetLinearVelocity().y;
}
float Run::vx() const {
    return field_->getPlayerBody()->GetLinearVelocity().x;
}
std::vector<Run::Item> Run::items() const {
    std::vector<Item> out;
    for (const auto& e : field_->getEnergies())
        out.push_back({e->getType(), e->getPositionX(), e->getPositionY(), e->getIsGet() != 0});
    return out;
}

bool Run::save(State& out) const {
    if (!field_->takeSnapshot(out.field)) return false;
    out.held = held_;
    out.frames = frames_;
    out.maxY = maxY_;
    return true;
}

void Run::load(const State& s) {
    field_->restoreSnapshot(s.field);
    held_ = s.held;
    frames_ = s.frames;
    maxY_ = s.maxY;
}

int Run::taken() const {
    int n = 0;
    for (const auto& e : field_->getEnergies()) n += e->getIsGet();
    return n;
}

namespace {

// A state of the search: the controls that reach it from frame 0, and the latest exact state
// on the way there, from which those controls are resumed.
struct Node {
    std::vector<Control> controls;
    std::shared_ptr<const Run::State> base; // null: a fresh field at frame 0
    double score = 0;
    float heroX = 0, heroY = 0, vy = 0, vx = 0;
    int taken = 0;
};

bool launched(const std::vector<Control>& c) {
    return std::any_of(c.begin(), c.end(), [](Control x) { return x != None; });
}

// k frames of `a`; a reversal spends its first frame released, since one thumb lifts before
// the other presses.
std::vector<Control> block(Control last, Control a, int k) {
    std::vector<Control> b(k, a);
    if (last != None && a != None && a != last) b[0] = None;
    return b;
}

// How high this state can still get: its own apex, or the apex after a fire item that it can
// reach in time with the steering speed (bombs aside: the beam weeds those out). Prefers the
// states with the most time to spare for that item.
double value(const Run& r) {
    constexpr double kSide = kSideSpeed * kPixelsPerMetre;
    // The hero's half box, a little inside the picture's: a plan never counts on a graze.
    constexpr double kHalfW = kHeroWidth / 2 - 0.5, kHalfH = kHeroHeight / 2 - 1;
    const double y = r.heroY(), x = r.heroX(), v = r.vy() * kPixelsPerMetre;
    double best = y + std::max(0.0, v) * std::max(0.0, v) / (2 * kGravityPx);
    // Below the lowest point the camera allows, the run is missed.
    const double floor = std::max(40.0, r.maxY() - 400.0);
    for (const auto& e : r.items()) {
        if (e.taken || e.y < floor + kHalfH) continue;
        const double disc = v * v - 2 * kGravityPx * (e.y - kHalfH - y);
        if (disc < 0) continue;
        // The later root: the item is met on the way up or down until then.
        const double t = (v + std::sqrt(disc)) / kGravityPx;
        const double spare = kSide * t - (std::abs(e.x - x) - kHalfW);
        if (t < 0 || spare < 0) continue;
        const double boost = climbSpeed(e.kind) * kPixelsPerMetre;
        best = std::max(best, e.y + boost * boost / (2 * kGravityPx) + std::min(spare, 60.0) / 20);
    }
    return best;
}

// Puts `run` at the end of the node's controls: its exact state, then the frames after it.
// A node without one starts a fresh field.
void resume(std::unique_ptr<Run>& run, int stage, const Node& n, long& counter) {
    size_t from = 0;
    if (n.base) {
        run->load(*n.base);
        from = static_cast<size_t>(n.base->frames);
    } else {
        run = std::make_unique<Run>(stage);
    }
    for (size_t i = from; i < n.controls.size(); ++i) run->frame(n.controls[i]);
    counter += static_cast<long>(n.controls.size() - from);
}

} // namespace

namespace {

// The controls that may follow a node: a side, or, once launched, letting go too.
std::vector<Control> choices(const Node& n) {
    std::vector<Control> acts{Left, Right};
    if (launched(n.controls)) acts.insert(acts.begin(), None);
    return acts;
}

// One block of `act` after the node `p`, played on `run` into `c`. True when `c` goes on in the
// beam; a clear that plays the same from frame 0 solves the stage into `res`.
bool grow(std::unique_ptr<Run>& run, const Options& o, const Node& p, Control act,
          Run::State& scratch, Result& res, Node& c) {
    resume(run, o.stage, p, res.simulatedFrames);
    c.controls = p.controls;
    c.base = p.base;
    bool fresh = false;
    for (Control f : block(p.controls.back(), act, o.step)) {
        run->frame(f);
        c.controls.push_back(f);
        ++res.simulatedFrames;
        if (run->state() != FieldState::Playing) break;
        // The latest exact state; a failed save leaves the last one.
        fresh = run->save(scratch) || fresh;
    }
    if (run->state() == FieldState::Cleared) {
        // Accepted only if it clears the same way from frame 0.
        const int clear = run->frameCount() - 1;
        if (replay(o.stage, c.controls) == clear) {
            res.solved = true;
            res.clearFrame = clear;
            res.controls = std::move(c.controls);
            return false;
        }
        ++res.rejected;
        eng::log("solver: stage %d run found at frame %d does not replay", o.stage, clear);
        return false;
    }
    if (run->state() != FieldState::Playing) return false;
    if (fresh) c.base = std::make_shared<const Run::State>(scratch);
    c.score = value(*run);
    c.heroX = run->heroX();
    c.heroY = run->heroY();
    c.vy = run->vy();
    c.vx = run->vx();
    c.taken = run->taken();
    return true;
}

// The next beam: the best children, distinct states spread across the width, so that one dead
// end cannot swallow the whole beam.
std::vector<Node> select(std::vector<Node> children, int width) {
    std::sort(children.begin(), children.end(),
              [](const Node& a, const Node& b) { return a.score > b.score; });
    std::set<std::tuple<int, int, int, int>> seen;
    std::map<int, int> perColumn;
    const int columnCap = std::max(2, width / 4);
    std::vector<Node> beam;
    for (Node& c : children) {
        auto key = std::make_tuple(
            static_cast<int>(std::lround(c.heroX / 2)), static_cast<int>(std::lround(c.heroY / 2)),
            static_cast<int>(std::lround(c.vy * 4)), static_cast<int>(std::lround(c.vx)));
        if (!seen.insert(key).second) continue;
        int& n = perColumn[static_cast<int>(c.heroX) / 32];
        if (n >= columnCap) continue;
        ++n;
        beam.push_back(std::move(c));
        if (static_cast<int>(beam.size()) >= width) break;
    }
    return beam;
}

} // namespace

Result solve(const Options& o) {
    Result res;
    // One field serves every branch of the search; it is restored before each.
    auto run = std::make_unique<Run>(o.stage);
    Run::State scratch;
    for (int attempt = 0; attempt < o.attempts; ++attempt) {
        const int width = o.beam << attempt;
        std::vector<Node> beam(1);
        beam[0].controls.assign(o.idle, None);
        resume(run, o.stage, beam[0], res.simulatedFrames);
        if (!run->frameCount() || !run->heroY()) return res;

        while (!beam.empty() && static_cast<int>(beam[0].controls.size()) < o.maxFrames) {
            std::vector<Node> children;
            for (const Node& p : beam) {
                for (Control act : choices(p)) {
                    Node c;
                    if (grow(run, o, p, act, scratch, res, c)) children.push_back(std::move(c));
                    if (res.solved) return res;
                }
            }
            beam = select(std::move(children), width);
            // Drops the entries of replaced fields (no field here is on a running scene).
            eng::Director::getInstance()->getScheduler()->update(0);
            if (o.verbose && !beam.empty())
                std::fprintf(stderr, "  frame %zu beam %zu best y %.0f apex %.0f taken %d\n",
                             beam[0].controls.size(), beam.size(), beam[0].heroY, beam[0].score,
                             beam[0].taken);
        }
        if (o.verbose) std::fprintf(stderr, "stage %d: beam %d failed\n", o.stage, width);
    }
    return res;
}

std::vector<Options> weakSettings(int stage) {
    // Thumbs that think rarely, or keep few plans in mind: a stage that needs exact timing or
    // a long detour fails more of them.
    const int settings[][2] = {{1, 4},  {2, 4},  {3, 4},  {2, 8},  {3, 8},  {4, 8},
                               {2, 12}, {3, 12}, {4, 12}, {6, 12}, {4, 16}, {8, 16}};
    std::vector<Options> out;
    for (const auto& s : settings) {
        Options o;
        o.stage = stage;
        o.beam = s[0];
        o.step = s[1];
        o.attempts = 1;
        out.push_back(o);
    }
    return out;
}

int difficulty(int stage, std::vector<Options>* failed) {
    int n = 0;
    for (const Options& o : weakSettings(stage)) {
        if (solve(o).solved) continue;
        ++n;
        if (failed) failed->push_back(o);
    }
    return n;
}

int replay(int stage, const std::vector<Control>& controls) {
    Run run(stage);
    for (Control c : controls) {
        run.frame(c);
        if (run.state() == FieldState::Cleared) return run.frameCount() - 1;
        if (run.state() != FieldState::Playing) return -1;
    }
    return -1;
}

std::string toScript(const std::vector<Control>& controls, int stage) {
    std::string s =
        "# stage " + std::to_string(stage) + ": a winning run, thumbs on the control band\n";
    char line[64];
    Control held = None;
    auto emit = [&](size_t f, const char* verb, Control side) {
        std::snprintf(line, sizeof line, "%zu %s %d %d %d\n", f, verb,
                      side == Left ? kLeftId : kRightId, side == Left ? kLeftX : kRightX, kBandY);
        s += line;
    };
    for (size_t f = 0; f < controls.size(); ++f) {
        const Control c = controls[f];
        if (c == held) continue;
        if (held != None)
            emit(f, "up", held);
        else
            emit(f, "down", c);
        held = held != None ? None : c;
        // A direct reversal is never planned; block() releases for a frame first.
        if (held != c) eng::log("solver: reversal without release at frame %zu", f);
    }
    if (held != None) emit(controls.size(), "up", held);
    return s;
}

} // namespace solver
