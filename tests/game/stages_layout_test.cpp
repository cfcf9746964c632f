// The 20 stage layouts as built on a real play field, object by object against
// tests/fixtures/stages/layouts.txt. After a deliberate change to a stage, write the file anew
// from the game and review its diff:
//   SKYVOLT_WRITE_LAYOUTS=1 build/tests/test_game --gtest_filter='StagesLayout*'
#include "Energy.h"
#include "GameTest.h"
#include "Haikei.h"
#include "Haikei1.h"
#include "eng/Engine.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kStages = 20;
// The file's names of the kinds, in the order of their values.
const char* const kKindNames[] = {"?", "E1", "E2", "B"};
static_assert(static_cast<int>(ItemKind::Fire) == 1 &&
              static_cast<int>(ItemKind::StrongFire) == 2 && static_cast<int>(ItemKind::Bomb) == 3);

struct Placement {
    ItemKind kind;
    int x, y;
    bool operator==(const Placement&) const = default;
};

std::string show(const Placement& p) {
    const int k = static_cast<int>(p.kind);
    const char* name = k >= 1 && k <= 3 ? kKindNames[k] : "?";
    return std::string(name) + " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

struct Layout {
    int goal = 0;
    int goalPictures = 0;
    std::vector<Placement> objects; // in creation order
};

Placement placementOf(const Energy& e) {
    return {e.getType(), static_cast<int>(std::lround(e.getPositionX())),
            static_cast<int>(std::lround(e.getPositionY()))};
}

// Items and bombs in the field's children (same z: the children keep creation order).
Layout built(const Haikei1& field) {
    Layout l;
    l.goal = std::isfinite(field.getGoalY()) ? static_cast<int>(std::lround(field.getGoalY())) : -1;
    for (eng::Node* c : field.getChildren()) {
        if (auto* e = dynamic_cast<Energy*>(c))
            l.objects.push_back(placementOf(*e));
        else if (c->imageName() == "game_goal.png")
            ++l.goalPictures;
    }
    return l;
}

std::string layoutsPath() {
    return std::string(SKYVOLT_FIXTURES) + "/stages/layouts.txt";
}

// "stage N goal Y pictures K", then one "KIND X Y" line per object.
std::string write(const std::map<int, Layout>& layouts) {
    std::ostringstream out;
    out << "# Every stage's items and bombs in creation order, in field pixels, written by\n"
           "# SKYVOLT_WRITE_LAYOUTS=1 build/tests/test_game --gtest_filter='StagesLayout*'\n";
    for (const auto& [stage, l] : layouts) {
        out << "stage " << stage << " goal " << l.goal << " pictures " << l.goalPictures << "\n";
        for (const Placement& p : l.objects)
            out << kKindNames[static_cast<int>(p.kind)] << " " << p.x << " " << p.y << "\n";
    }
    return out.str();
}

// The stages read from the file; a line it cannot read is a failure naming the line.
std::map<int, Layout> read(const std::string& text) {
    std::map<int, Layout> layouts;
    std::istringstream in(text);
    std::string line;
    Layout* current = nullptr;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string word, goal, pictures;
        fields >> word;
        int stage = 0;
        Layout l;
        Placement p{};
        if (word == "stage" && fields >> stage >> goal >> l.goal >> pictures >> l.goalPictures &&
            goal == "goal" && pictures == "pictures") {
            current = &layouts[stage];
            *current = l;
        } else if (auto k = std::find(std::begin(kKindNames) + 1, std::end(kKindNames), word);
                   current && k != std::end(kKindNames) && fields >> p.x >> p.y) {
            p.kind = static_cast<ItemKind>(k - std::begin(kKindNames));
            current->objects.push_back(p);
        } else {
            ADD_FAILURE() << layoutsPath() << ":" << n << ": cannot read \"" << line << "\"";
            return {};
        }
    }
    return layouts;
}

// The first difference names itself, so a moved object reads as one line.
void expectSame(const Layout& want, const Layout& got) {
    EXPECT_EQ(got.goal, want.goal);
    EXPECT_EQ(got.goalPictures, want.goalPictures);
    const size_t n = std::min(want.objects.size(), got.objects.size());
    for (size_t i = 0; i < n; ++i)
        if (!(want.objects[i] == got.objects[i])) {
            ADD_FAILURE() << "object " << i << ": expected " << show(want.objects[i]) << ", got "
                          << show(got.objects[i]);
            return;
        }
    EXPECT_EQ(got.objects.size(), want.objects.size()) << "objects";
}

class StagesLayoutTest : public testing_support::GameTest {};

TEST_F(StagesLayoutTest, EveryStageIsPlacedAsTheRecordedLayout) {
    std::map<int, Layout> got;
    for (int stage = 1; stage <= kStages; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        testing_support::LogCapture log;
        eng::RefPtr<Haikei1> field = Haikei1::create(stage);
        ASSERT_TRUE(field);
        EXPECT_EQ(log.count("Haikei1 コンストラクタ"), 1u);
        EXPECT_EQ(field->getStageNo(), stage);
        EXPECT_EQ(field->getGoalY(), std::round(field->getGoalY()));
        Layout l = built(*field);
        // The field's own lists hold the same objects in the same order.
        std::vector<Placement> items, bombs;
        for (const Placement& p : l.objects)
            (p.kind == ItemKind::Bomb ? bombs : items).push_back(p);
        std::vector<Placement> listed;
        for (auto& e : field->getEnergies()) listed.push_back(placementOf(*e));
        EXPECT_EQ(listed, items);
        listed.clear();
        for (auto& e : field->getBombs()) listed.push_back(placementOf(*e));
        EXPECT_EQ(listed, bombs);
        // Inside the walls and below the goal.
        for (const Placement& p : l.objects) {
            EXPECT_TRUE(p.x >= 40 && p.x <= 280) << show(p);
            EXPECT_LT(p.y, l.goal) << show(p);
        }
        got[stage] = l;
    }

    if (std::getenv("SKYVOLT_WRITE_LAYOUTS")) {
        std::filesystem::create_directories(std::filesystem::path(layoutsPath()).parent_path());
        std::ofstream(layoutsPath(), std::ios::binary) << write(got);
        GTEST_SKIP() << "wrote " << layoutsPath() << "; review its diff";
    }
    const std::string text =
        testing_support::readText(testing_support::fixture("stages/layouts.txt"));
    ASSERT_FALSE(text.empty()) << "no recorded layouts at " << layoutsPath();
    std::map<int, Layout> want = read(text);
    ASSERT_EQ(want.size(), size_t(kStages)) << "stages in " << layoutsPath();
    for (int stage = 1; stage <= kStages; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        expectSame(want[stage], got[stage]);
    }
}

TEST_F(StagesLayoutTest, StageOutsideTheGameHasNoObjectsAndNoGoal) {
    eng::RefPtr<Haikei> plain(Haikei::create());
    ASSERT_TRUE(plain);
    for (int stage : {0, 21, -1, 1000}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        eng::RefPtr<Haikei1> field = Haikei1::create(stage);
        ASSERT_TRUE(field);
        EXPECT_TRUE(built(*field).objects.empty());
        EXPECT_EQ(built(*field).goalPictures, 0);
        EXPECT_TRUE(field->getEnergies().empty());
        EXPECT_TRUE(field->getBombs().empty());
        EXPECT_EQ(field->getGoalY(), std::numeric_limits<float>::infinity());
        // Nothing beyond the bare field: ground, hero and frames only.
        EXPECT_EQ(field->getChildren().size(), plain->getChildren().size());
    }
}

} // namespace
