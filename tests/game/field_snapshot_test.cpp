// A field restored from a snapshot plays on exactly as the field it was taken from, whatever
// the restored field went through before: the stage solver's search relies on it.
#include "Energy.h"
#include "GameTest.h"
#include "Haikei1.h"
#include "Player.h"
#include <box2d/box2d.h>
#include <cstring>
#include <map>
#include <vector>

namespace {

enum Control { None, Left, Right };

// Drives a field as the game screen does: a press or release when the held side changes, then
// one update.
struct Driver {
    eng::RefPtr<Haikei1> field;
    Control held = None;
    explicit Driver(int stage) : field(Haikei1::create(stage)) {}
    void frame(Control c) {
        if (c != held) {
            if (c == None)
                field->btnCancel();
            else if (c == Left)
                field->btnLeft();
            else
                field->btnRight();
            held = c;
        }
        field->update(1.0f / 60);
    }
    bool touching() const {
        for (b2ContactEdge* e = field->getPlayerBody()->GetContactList(); e; e = e->next)
            if (e->contact->IsTouching()) return true;
        return false;
    }
};

// What one frame left behind, compared bit for bit.
struct Frame {
    float x, y, vx, vy, fieldY, maxY, boxX, boxY, boxW, boxH;
    FieldState state;
    int taken;
    bool operator==(const Frame& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

Frame look(const Driver& d) {
    Frame f;
    std::memset(&f, 0, sizeof f);
    const b2Vec2 p = d.field->getPlayerBody()->GetPosition();
    const b2Vec2 v = d.field->getPlayerBody()->GetLinearVelocity();
    const eng::Rect box = d.field->getPlayer()->getBoundingBox();
    f.x = p.x, f.y = p.y, f.vx = v.x, f.vy = v.y;
    f.fieldY = d.field->getPositionY(), f.maxY = d.field->getMaxY();
    f.boxX = box.origin.x, f.boxY = box.origin.y, f.boxW = box.size.width, f.boxH = box.size.height;
    f.state = d.field->getState();
    for (const auto& e : d.field->getEnergies()) f.taken += e->getIsGet();
    return f;
}

// Rests, launches right, runs into the left wall and slides along it, then zig-zags.
Control steer(int frame) {
    if (frame < 20) return None;
    if (frame < 26) return Right;
    if (frame < 80) return Left;
    const int phase = (frame / 9) % 4;
    return phase == 0 ? Right : phase == 2 ? Left : None;
}

class FieldSnapshotTest : public testing_support::GameTest {};

TEST_F(FieldSnapshotTest, RestoredFieldPlaysOnLikeTheOriginal) {
    bool endedBefore = false;
    for (int stage : {1, 13, 6}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        Driver a(stage);
        ASSERT_TRUE(a.field);
        constexpr int kFrames = 400;
        std::vector<Frame> played;
        std::map<int, Haikei::Snapshot> snaps;
        std::map<int, Control> heldAt;
        int lastClean = -1, wall = -1;
        for (int f = 0; f < kFrames; ++f) {
            a.frame(steer(f));
            played.push_back(look(a));
            const float x = played.back().x * field_rules::kPixelsPerMetre;
            if (wall < 0 && a.touching() && (x < 30 || x > 290)) wall = f;
            Haikei::Snapshot s;
            if (!a.field->takeSnapshot(s)) continue;
            if (wall < 0) lastClean = f;
            if (f % 15 == 0 || (wall < 0 && f == lastClean)) snaps[f] = s, heldAt[f] = a.held;
        }
        ASSERT_GE(snaps.size(), 3u);
        // The stretch after a snapshot touches a wall, the contact a restore has to rebuild.
        ASSERT_GT(wall, lastClean);
        ASSERT_GE(lastClean, 0);
        for (auto it = snaps.begin(); it != snaps.end();)
            it = it->first > lastClean && it->first % 15 ? snaps.erase(it) : std::next(it);

        auto playsOn = [&](Driver& b, int at) {
            SCOPED_TRACE("restored at frame " + std::to_string(at));
            b.field->restoreSnapshot(snaps.at(at));
            b.held = heldAt.at(at);
            EXPECT_EQ(look(b), played[at]);
            for (int f = at + 1; f < kFrames; ++f) {
                b.frame(steer(f));
                if (!(look(b) == played[f])) {
                    ADD_FAILURE() << "differs from the original at frame " << f;
                    return;
                }
            }
        };
        // Into another field of the stage with a history of its own.
        Driver b(stage);
        for (int f = 0; f < 300 && b.field->getState() == FieldState::Playing; ++f)
            b.frame(f < 30 ? Right : Left);
        endedBefore = endedBefore || b.field->getState() != FieldState::Playing;
        for (const auto& snap : snaps) playsOn(b, snap.first);
        // Into a field touching the very wall that the next frame touches: the contact it has
        // must not carry over.
        Driver c(stage);
        for (int f = 0; f <= wall; ++f) c.frame(steer(f));
        ASSERT_TRUE(c.touching());
        playsOn(c, lastClean);
    }
    EXPECT_TRUE(endedBefore) << "no restore into a field whose run was over";
}

TEST_F(FieldSnapshotTest, RefusesStatesItCannotRestoreExactly) {
    // Stage 11's first bomb stands right of the start, in the way of a hero steering right.
    Driver d(11);
    Haikei::Snapshot s;
    // Resting on the ground: a touching contact.
    for (int f = 0; f < 10; ++f) d.frame(None);
    EXPECT_FALSE(d.field->takeSnapshot(s));
    d.frame(Right);
    d.frame(Right);
    EXPECT_TRUE(d.field->takeSnapshot(s));
    // A run that is over.
    for (int f = 0; f < 600 && d.field->getState() == FieldState::Playing; ++f) d.frame(Right);
    EXPECT_EQ(d.field->getState(), FieldState::Missed);
    EXPECT_FALSE(d.field->takeSnapshot(s));
}

} // namespace
