// The 20 stage layouts as built on a real play field: counts, ranges, goals, and the stages
// whose lists are fixed object by object, checked against lists built here from their rules.
#include "Energy.h"
#include "GameTest.h"
#include "Haikei.h"
#include "Haikei1.h"
#include "eng/Engine.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Placement {
    int kind; // 1, 2 fire items, 3 bomb
    int x, y;
    bool operator==(const Placement& o) const { return kind == o.kind && x == o.x && y == o.y; }
    bool operator<(const Placement& o) const {
        return std::tie(kind, x, y) < std::tie(o.kind, o.x, o.y);
    }
};
using Layout = std::vector<Placement>;

std::string show(const Placement& p) {
    const char* k[] = {"?", "E1", "E2", "B"};
    return std::string(k[p.kind]) + " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// "E1 (100,200) (230,400); E2 (200,800)": a kind, then its positions until the next kind.
Layout parse(const std::string& text) {
    Layout out;
    std::istringstream in(text);
    std::string tok;
    int kind = 0;
    while (in >> tok) {
        if (tok.back() == ';') tok.pop_back();
        if (tok == "E1" || tok == "E2" || tok == "B") {
            kind = tok == "E1" ? 1 : tok == "E2" ? 2 : 3;
            continue;
        }
        int x = 0, y = 0;
        if (std::sscanf(tok.c_str(), "(%d,%d)", &x, &y) == 2) out.push_back({kind, x, y});
    }
    return out;
}

void add(Layout& l, int kind, int x, int y) {
    l.push_back({kind, x, y});
}

// ---- the stages fixed object by object, from their rules ----

Layout stage11() {
    const int xs[] = {200, 100, 160, 40, 200, 120, 220, 150, 60, 160, 50, 120,
                      220, 240, 140, 70, 240, 120, 220, 150, 60, 160, 50, 120,
                      220, 240, 140, 70, 240, 200, 100, 160, 40, 200, 120};
    Layout l;
    for (int i = 0; i < 35; ++i) {
        int y = i == 0 ? 150 : 400 + 150 * (i - 1);
        add(l, 3, xs[i], y);
        add(l, y == 1450 || y == 2950 || y == 4900 ? 2 : 1, xs[i], y + 50);
    }
    return l;
}

Layout stage12() {
    Layout l;
    const int x0s[] = {100, 150, 80};
    for (int k = 0; k < 23; ++k) {
        int y = 150 + 250 * k, x0 = x0s[k % 3];
        add(l, 3, x0, y);
        add(l, 1, x0 + 50, y);
        add(l, 3, x0 + 100, y);
    }
    return l;
}

// Objects at one height: a bomb row first, then the item.
struct Level {
    int y, order;
    Layout objects;
};
Layout flatten(std::vector<Level> levels) {
    std::stable_sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) {
        return std::tie(a.y, a.order) < std::tie(b.y, b.order);
    });
    Layout l;
    for (auto& lv : levels) l.insert(l.end(), lv.objects.begin(), lv.objects.end());
    return l;
}

Layout stage13() {
    std::vector<int> rows;
    for (int k = 0; k < 12; ++k) rows.push_back(120 + 200 * k);
    rows.push_back(2620);
    for (int k = 0; k < 16; ++k) rows.push_back(2720 + 200 * k);
    const std::map<int, std::vector<int>> moved = {{720, {280, 200}},     {1320, {40, 120}},
                                                   {2320, {280, 200}},    {2920, {40, 120}},
                                                   {3320, {40, 70, 150}}, {4920, {40, 70, 150}}};
    std::vector<Level> levels;
    for (size_t i = 0; i < rows.size(); ++i) {
        int y = rows[i], n = y <= 3120 ? 2 : y <= 5120 ? 3 : 4;
        std::vector<int> xs;
        for (int j = 0; j < n; ++j) xs.push_back(i % 2 == 0 ? 40 + 30 * j : 280 - 30 * j);
        if (moved.count(y)) xs = moved.at(y);
        Level lv{y, 0, {}};
        for (int x : xs) add(lv.objects, 3, x, y);
        levels.push_back(lv);
    }
    for (const Placement& p :
         parse("E1 (80,320) (240,520) (240,820) (80,1120) (80,1420) (240,1720) (80,1920) "
               "(240,2120) (240,2420) (80,2720) (80,3020) (120,3220) (120,3520) (240,3720) "
               "(80,3920) (240,4120) (240,4420) (80,4720) (120,5020) (120,5120) (160,5420) "
               "(160,5620) (160,5820)"))
        levels.push_back({p.y, 1, {p}});
    return flatten(levels);
}

Layout stage14() {
    std::vector<Level> levels;
    for (int k = 0; k < 26; ++k) {
        int y = 120 + 200 * k;
        Level lv{y, 0, {}};
        for (int j = 0; j < 3; ++j) add(lv.objects, 3, (k % 2 == 0 ? 40 : 220) + 30 * j, y);
        levels.push_back(lv);
    }
    for (int j = 0; j < 9; ++j) {
        int y = 320 + 600 * j;
        levels.push_back({y, 1, {{2, j == 8 ? 120 : j % 2 == 0 ? 100 : 220, y}}});
    }
    Layout l = flatten(levels);
    auto row = [&](int y, std::vector<int> xs) {
        for (int x : xs) add(l, 3, x, y);
    };
    row(5320, {40, 70, 150, 180});
    row(5520, {190, 220, 250, 280});
    add(l, 2, 160, 5620);
    row(5720, {40, 70, 100, 130});
    row(5920, {140, 170, 250, 280});
    row(6120, {40, 70, 100, 130});
    add(l, 2, 160, 6220);
    return l;
}

Layout stage16() {
    Layout l;
    for (int k = 0; k < 7; ++k) {
        int b = 180 + 270 * k, top = b == 1260 ? b + 70 : b + 60;
        int left = k % 2 == 0 ? 80 : 160;
        for (int y : {b, b + 30, top}) add(l, 3, left, y);
        add(l, 1, left + 40, b + 30);
        for (int y : {b, b + 30, top}) add(l, 3, left + 80, y);
    }
    add(l, 1, 230, 2110);
    for (int k = 0; k < 6; ++k) {
        int b = 2310 + 240 * k, bar = k % 2 == 0 ? 120 : 200, dir = k % 2 == 0 ? -1 : 1;
        for (int y : {b + 60, b + 30, b}) add(l, 3, bar, y);
        add(l, 3, bar + 30 * dir, b);
        add(l, 3, bar + 60 * dir, b);
        add(l, 1, bar + 30 * dir, b + 30);
    }
    add(l, 2, 100, 3850);
    add(l, 2, 200, 4350);
    for (int k = 0; k < 8; ++k) {
        int b = 4710 + 240 * k, inner = k % 2 == 0 ? 120 : 200, dir = k % 2 == 0 ? -1 : 1;
        for (int y : {b + 90, b + 60, b + 30}) {
            add(l, 3, inner, y);
            add(l, 3, inner + 60 * dir, y);
        }
        for (int j = 0; j < 3; ++j) add(l, 3, inner + 30 * j * dir, b);
        add(l, b == 6390 ? 2 : 1, inner + 30 * dir, b + 50);
    }
    for (int x : {40, 70, 100, 130, 160, 220, 250, 280}) add(l, 3, x, 6750);
    return l;
}

Layout stage17() {
    Layout l = parse(
        "E1 (50,350) (160,640) (240,800) (240,1100) (80,1380) (200,1680) (140,2000) (160,2200) "
        "(120,2300) (230,2600) (120,2800) (230,3120) (230,3160) (230,3200) (100,3300); "
        "E2 (80,3650); E1 (190,4200) (120,4500) (200,4700) (200,5030) (70,5300) (70,5500) "
        "(200,5600); E2 (200,5800); E1 (220,6400) (220,6500) (100,6750) (190,7000) (70,7320) "
        "(80,7400) (240,7600) (100,7800) (130,8100) (240,8250)");
    const int runs[][2] = {{150, 6},  {450, 4},   {770, 3},   {930, 8},  {1290, 3},  {1500, 4},
                           {1740, 8}, {2100, 2},  {2280, 10}, {2700, 5}, {2970, 5},  {3270, 7},
                           {3600, 4}, {3840, 12}, {4320, 6},  {4620, 4}, {4860, 4},  {5100, 7},
                           {5460, 3}, {5670, 4},  {5910, 8},  {6270, 2}, {6450, 10}, {6870, 5},
                           {7140, 5}, {7410, 8},  {7770, 4},  {8010, 12}};
    for (auto& r : runs)
        for (int i = 0; i < r[1]; ++i) add(l, 3, 160, r[0] + 30 * i);
    return l;
}

Layout stage19() {
    struct Wall {
        int y;
        std::vector<int> xs; // slots left out; for the top walls, the bombs
        Placement item;
    };
    const std::vector<Wall> walls = {
        {380, {100, 130}, {1, 100, 190}},        {680, {70, 100}, {1, 100, 500}},
        {980, {130, 160}, {1, 140, 800}},        {1280, {130, 160}, {1, 150, 1100}},
        {1580, {100, 130}, {1, 80, 1400}},       {1880, {220, 250}, {1, 220, 1700}},
        {2180, {70, 100}, {1, 80, 2000}},        {2480, {160, 190}, {1, 160, 2300}},
        {2780, {160, 190}, {1, 200, 2600}},      {3080, {100, 130}, {1, 130, 2900}},
        {3380, {70, 100}, {1, 50, 3200}},        {3680, {190, 220}, {1, 210, 3500}},
        {3980, {100, 130, 160}, {1, 190, 3800}}, {4280, {100, 130}, {1, 90, 4100}},
        {4580, {220, 250}, {1, 240, 4400}},      {4880, {70, 100}, {1, 60, 4700}},
        {5280, {100, 130}, {1, 80, 5100}},       {5580, {100, 130}, {1, 100, 5400}},
        {5880, {130, 160}, {2, 140, 5700}},      {6180, {160, 190}, {1, 50, 6000}},
        {6480, {190, 220}, {1, 200, 6300}},      {6780, {130, 160}, {1, 90, 6600}},
        {7080, {130, 160}, {1, 160, 6900}}};
    Layout l;
    for (const Wall& w : walls) {
        l.push_back(w.item);
        for (int x = 40; x <= 280; x += 30)
            if (std::find(w.xs.begin(), w.xs.end(), x) == w.xs.end()) add(l, 3, x, w.y);
        if (w.y == 4880) add(l, 1, 80, 4900);
    }
    // The top three walls are given by their bombs, 35 apart.
    const std::vector<Wall> top = {{7380, {40, 75, 110, 145, 180, 250, 280}, {1, 200, 7200}},
                                   {7680, {40, 110, 145, 180, 215, 250, 280}, {1, 50, 7500}},
                                   {7980, {45, 80, 115, 150, 220, 250, 280}, {1, 220, 7800}}};
    for (const Wall& w : top) {
        l.push_back(w.item);
        for (int x : w.xs) add(l, 3, x, w.y);
    }
    return l;
}

Layout stage20Chimney() {
    Layout l;
    for (int k = 0; k < 9; ++k) add(l, 1, 160, 8450 + 100 * k);
    add(l, 2, 160, 9350);
    for (int x : {115, 205})
        for (int k = 0; k < 34; ++k) add(l, 3, x, 8400 + 40 * k);
    return l;
}

const char* const kStages1to8[] = {
    "E1 (100,200) (230,400) (80,550) (250,700) (110,850) (220,1000) (120,1150) (200,1300) "
    "(80,1450) (220,1600) (130,1750) (230,1900) (70,2050) (190,2200) (100,2350)",
    "E1 (100,200) (230,400) (80,550) (250,700); E2 (200,800); E1 (110,850) (220,1000) (120,1150) "
    "(200,1300) (80,1450); E2 (120,1500); E1 (220,1600) (130,1750) (230,1900) (70,2050) "
    "(190,2200) (100,2350)",
    "E1 (240,200) (90,300) (190,450) (40,570) (100,700) (280,800) (200,910) (150,1020) (280,1200) "
    "(50,1350); E2 (120,1500); E1 (280,1600) (190,1720) (70,1840) (220,2000) (120,2150) "
    "(190,2300) (280,2450) (40,2550) (150,2620) (40,2770) (220,2920)",
    "E1 (110,270) (40,410) (160,570) (280,750) (170,920) (250,1100) (40,1350) (150,1520) "
    "(60,1700) (200,1880) (280,2000) (180,2180); E2 (40,2330); E1 (280,2780) (220,2950) "
    "(160,3120) (100,3290) (40,3460)",
    "E1 (230,250) (150,300) (280,450) (100,500) (50,650) (200,780) (230,880) (160,960) (160,1040) "
    "(160,1120); E2 (160,1410); E1 (120,2000) (230,2100) (150,2250) (280,2400) (100,2500) "
    "(50,2550) (200,2680) (230,2800) (50,2960) (50,3020) (50,3080) (150,3250) (280,3400) "
    "(100,3500) (50,3550) (200,3680) (120,3800)",
    "E2 (100,260) (200,700) (50,1300) (250,1770) (40,2230) (100,2700) (200,3120) (250,3600) "
    "(40,4050) (140,4500)",
    "E1 (200,200) (200,250) (100,500) (100,550) (150,800) (150,850) (70,1100) (70,1150) "
    "(170,1400) (170,1450); B (150,1550); E1 (120,1700) (120,1750) (50,2000) (50,2050) "
    "(200,2300) (200,2350) (240,2600) (240,2650) (150,2900) (150,2950); B (100,3050); E1 (80,3200) "
    "(80,3250) (110,3500) (110,3550) (70,3800) (70,3850) (240,4100) (240,4150) (120,4400) "
    "(120,4450); B (80,4600); E1 (200,4700) (200,4750)",
    "E1 (200,200) (150,250) (100,500) (150,550) (150,800) (100,850); B (210,950); E1 (70,1100) "
    "(120,1150); E2 (170,1400); E1 (120,1450) (120,1700) (170,1750); B (70,1900); E1 (50,2000) "
    "(100,2050) (200,2300) (150,2350) (240,2600) (280,2650); B (200,2800); E1 (150,2900) "
    "(100,2950); E2 (80,3200); E1 (130,3250) (110,3500) (60,3550); B (100,3700); E1 (70,3800) "
    "(120,3850) (240,4100) (190,4150) (120,4400) (170,4450); B (80,4600); E1 (200,4700) "
    "(150,4750)",
};

// ---- reading a built field ----

struct Built {
    eng::RefPtr<Haikei1> field;
    Layout all; // every item and bomb in creation order (same z: the children keep it)
    int goalPictures = 0;
};

Built build(int stage) {
    Built b;
    b.field = Haikei1::create(stage);
    if (!b.field) return b;
    for (eng::Node* c : b.field->getChildren()) {
        if (auto* e = dynamic_cast<Energy*>(c))
            b.all.push_back({static_cast<int>(e->getType()), static_cast<int>(std::lround(e->getPositionX())),
                             static_cast<int>(std::lround(e->getPositionY()))});
        else if (c->imageName() == "game_goal.png")
            ++b.goalPictures;
    }
    return b;
}

Layout kindOf(const Layout& l, std::initializer_list<int> kinds) {
    Layout out;
    for (const Placement& p : l)
        if (std::find(kinds.begin(), kinds.end(), p.kind) != kinds.end()) out.push_back(p);
    return out;
}

// Prints the first difference, so a wrong placement names itself.
void expectSame(const Layout& expected, const Layout& got) {
    size_t n = std::min(expected.size(), got.size());
    for (size_t i = 0; i < n; ++i)
        if (!(expected[i] == got[i])) {
            ADD_FAILURE() << "placement " << i << ": expected " << show(expected[i]) << ", got "
                          << show(got[i]);
            return;
        }
    EXPECT_EQ(expected.size(), got.size());
}

class StagesLayoutTest : public testing_support::GameTest {};

TEST_F(StagesLayoutTest, EveryStageMatchesItsSummary) {
    struct Row {
        int stage, goal, e1, e2, b, lo, hi;
    };
    const Row rows[] = {
        {1, 2500, 15, 0, 0, 200, 2350},    {2, 2500, 15, 2, 0, 200, 2350},
        {3, 3000, 21, 1, 0, 200, 2920},    {4, 3600, 17, 1, 0, 270, 3460},
        {5, 4000, 27, 1, 0, 250, 3800},    {6, 4800, 0, 10, 0, 260, 4500},
        {7, 4800, 32, 0, 3, 200, 4750},    {8, 4900, 30, 2, 5, 200, 4750},
        {9, 5000, 41, 2, 12, 200, 4850},   {10, 5300, 28, 2, 12, 200, 5200},
        {11, 5500, 32, 3, 35, 150, 5400},  {12, 5800, 23, 0, 46, 150, 5650},
        {13, 6000, 23, 0, 74, 120, 5820},  {14, 6500, 0, 11, 98, 120, 6220},
        {15, 7000, 28, 2, 74, 150, 6900},  {16, 7050, 21, 3, 152, 180, 6750},
        {17, 8500, 32, 2, 163, 150, 8340}, {18, 8000, 88, 0, 74, 160, 7930},
        {19, 8000, 26, 1, 181, 190, 7980}, {20, 9750, 47, 1, 215, 150, 9720},
    };
    size_t total = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE("stage " + std::to_string(r.stage));
        testing_support::LogCapture log;
        Built b = build(r.stage);
        ASSERT_TRUE(b.field);
        EXPECT_EQ(log.count("Haikei1 コンストラクタ"), 1u);
        EXPECT_EQ(b.field->getStageNo(), r.stage);
        EXPECT_EQ(b.field->getGoalY(), r.goal);
        EXPECT_EQ(b.goalPictures, 1);
        EXPECT_EQ(kindOf(b.all, {1}).size(), size_t(r.e1));
        EXPECT_EQ(kindOf(b.all, {2}).size(), size_t(r.e2));
        EXPECT_EQ(kindOf(b.all, {3}).size(), size_t(r.b));
        // The field's own lists hold the same objects in the same order.
        EXPECT_EQ(b.field->getEnergies().size(), size_t(r.e1 + r.e2));
        EXPECT_EQ(b.field->getBombs().size(), size_t(r.b));
        ASSERT_FALSE(b.all.empty());
        auto [lo, hi] = std::minmax_element(b.all.begin(), b.all.end(),
                                            [](auto& a, auto& c) { return a.y < c.y; });
        EXPECT_EQ(lo->y, r.lo);
        EXPECT_EQ(hi->y, r.hi);
        for (const Placement& p : b.all) {
            EXPECT_TRUE(p.x >= 40 && p.x <= 280) << show(p);
            EXPECT_LT(p.y, r.goal) << show(p);
        }
        total += b.all.size();
    }
    EXPECT_EQ(total, 1734u);
}

TEST_F(StagesLayoutTest, RuleStagesArePlacedObjectByObject) {
    std::map<int, Layout> expected;
    for (int s = 1; s <= 8; ++s) expected[s] = parse(kStages1to8[s - 1]);
    expected[11] = stage11();
    expected[12] = stage12();
    expected[13] = stage13();
    expected[14] = stage14();
    expected[16] = stage16();
    expected[17] = stage17();
    expected[19] = stage19();
    for (auto& [stage, layout] : expected) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        expectSame(layout, build(stage).all);
    }

    // Stage 2 is stage 1 with two strong items slipped in after the 4th and the 9th item.
    Layout two = expected[1];
    two.insert(two.begin() + 9, {2, 120, 1500});
    two.insert(two.begin() + 4, {2, 200, 800});
    EXPECT_EQ(two, expected[2]);
}

TEST_F(StagesLayoutTest, Stage20EndsInTheChimneyAndKeepsItsBombLevels) {
    Built b = build(20);
    Layout items = kindOf(b.all, {1, 2}), bombs = kindOf(b.all, {3});
    ASSERT_EQ(items.size(), 48u);
    ASSERT_EQ(bombs.size(), 215u);
    // Lower part: its 38 items first, then its 147 bombs, then the chimney.
    Layout lower(b.all.begin(), b.all.begin() + 38 + 147);
    Layout chimney(b.all.begin() + 38 + 147, b.all.end());
    expectSame(stage20Chimney(), chimney);
    EXPECT_EQ(kindOf(lower, {1}).size(), 38u);
    EXPECT_EQ(kindOf(Layout(lower.begin(), lower.begin() + 38), {1}).size(), 38u);
    EXPECT_EQ(lower.front(), (Placement{1, 140, 160}));
    EXPECT_EQ(lower[37], (Placement{1, 160, 8250}));

    const std::set<int> empty = {1300, 1550, 1600, 1900, 2100, 2450, 2850, 3650, 4150,
                                 5300, 5550, 5600, 6200, 6750, 7350, 7600, 7700, 7750};
    std::map<int, int> perLevel;
    for (auto it = lower.begin() + 38; it != lower.end(); ++it) {
        EXPECT_TRUE(it->x >= 40 && it->x <= 260) << show(*it);
        ++perLevel[it->y];
    }
    for (int y = 150; y <= 8200; y += 50) EXPECT_EQ(perLevel[y], empty.count(y) ? 0 : 1) << y;
    for (int y : {1320, 6220, 7760}) EXPECT_EQ(perLevel[y], 1) << y;
}

TEST_F(StagesLayoutTest, FreeStagesKeepTheirFixedObjects) {
    Layout s9 = build(9).all, s10 = build(10).all;
    const Layout bombs9 = parse("B (100,300) (150,650) (80,1080) (200,1450) (100,1880) (70,2220) "
                                "(150,2680) (230,3040) (80,3420) (200,4080) (150,4300) (120,4750)");
    const Layout bombs10 = parse("B (200,300) (200,650) (80,1080) (200,1450) (70,2220) "
                                 "(150,2680) (230,3040) (80,3420) (200,4080) (150,4300) "
                                 "(120,4750) (120,5200)");
    EXPECT_EQ(kindOf(s9, {3}), bombs9);
    EXPECT_EQ(kindOf(s10, {3}), bombs10);
    EXPECT_EQ(kindOf(s9, {2}), parse("E2 (80,1500) (230,2780)"));
    EXPECT_EQ(kindOf(s10, {2}), parse("E2 (160,1700) (230,2780)"));
    std::set<Placement> a(s9.begin(), s9.end()), common;
    for (const Placement& p : s10)
        if (a.count(p)) common.insert(p);
    EXPECT_EQ(common.size(), 28u);
    // The bomb beside E1 (260,4300) comes after the next item up.
    auto at = [&](Placement p) { return std::find(s9.begin(), s9.end(), p) - s9.begin(); };
    EXPECT_LT(at({1, 260, 4300}), at({1, 80, 4400}));
    EXPECT_EQ(at({3, 150, 4300}), at({1, 80, 4400}) + 1);
    // Stage 9's fire items climb 50 to 250 px at a time, with no longer stretch.
    std::vector<int> heights;
    for (const Placement& p : kindOf(s9, {1})) heights.push_back(p.y);
    std::sort(heights.begin(), heights.end());
    for (size_t j = 1; j < heights.size(); ++j) {
        const int gap = heights[j] - heights[j - 1];
        EXPECT_TRUE(gap >= 50 && gap <= 250) << heights[j - 1] << " -> " << heights[j];
    }

    // Stage 15: the strong items and the six bombs that close the way to the goal.
    Layout s15 = build(15).all;
    EXPECT_EQ(kindOf(s15, {2}), parse("E2 (40,1480) (120,6500)"));
    const Layout closing =
        parse("B (40,6600) (200,6650) (160,6700) (60,6750) (220,6800) (90,6900)");
    ASSERT_GE(s15.size(), 6u);
    EXPECT_EQ(Layout(s15.end() - 6, s15.end()), closing);
    for (const Placement& p : kindOf(s15, {1, 2})) EXPECT_TRUE(p.y >= 200 && p.y <= 6500);

    // Stage 18: eleven motifs of eight items, each followed by its own bombs.
    Layout s18 = build(18).all;
    const int bombsPerGroup[] = {4, 6, 5, 6, 7, 7, 6, 10, 8, 7, 8};
    const int first[8][2] = {{160, 0},   {100, 170}, {220, 170}, {50, 390},
                             {160, 290}, {270, 390}, {100, 570}, {220, 570}};
    const int motif[8][2] = {{160, 0},   {100, 160}, {220, 160}, {50, 370},
                             {160, 270}, {270, 370}, {100, 550}, {220, 550}};
    const std::set<int> bombXs = {40, 90, 100, 160, 220, 230, 280};
    size_t i = 0;
    for (int g = 0; g < 11; ++g) {
        SCOPED_TRACE("stage 18 group " + std::to_string(g));
        const int base = g == 0 ? 160 : 900 + 720 * (g - 1);
        int top = base;
        for (int j = 0; j < 8; ++j, ++i) {
            ASSERT_LT(i, s18.size());
            const int* off = g == 0 ? first[j] : motif[j];
            EXPECT_EQ(s18[i], (Placement{1, off[0], base + off[1]}));
            top = std::max(top, base + off[1]);
        }
        // A group's bombs lie among its own items, never in the gap up to the next group.
        for (int j = 0; j < bombsPerGroup[g]; ++j, ++i) {
            ASSERT_LT(i, s18.size());
            EXPECT_EQ(s18[i].kind, 3);
            EXPECT_TRUE(bombXs.count(s18[i].x)) << show(s18[i]);
            EXPECT_TRUE(s18[i].y >= base && s18[i].y <= top) << show(s18[i]);
        }
    }
    EXPECT_EQ(i, s18.size());
    EXPECT_EQ(Layout(s18.end() - 3, s18.end()), parse("B (160,7930) (160,7900) (160,7870)"));
}

TEST_F(StagesLayoutTest, StageOutsideTheGameHasNoObjectsAndNoGoal) {
    eng::RefPtr<Haikei> plain(Haikei::create());
    ASSERT_TRUE(plain);
    for (int stage : {0, 21, -1, 1000}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        Built b = build(stage);
        ASSERT_TRUE(b.field);
        EXPECT_TRUE(b.all.empty());
        EXPECT_TRUE(b.field->getEnergies().empty());
        EXPECT_TRUE(b.field->getBombs().empty());
        EXPECT_EQ(b.goalPictures, 0);
        EXPECT_EQ(b.field->getGoalY(), std::numeric_limits<float>::infinity());
        // Nothing beyond the bare field: ground, hero and frames only.
        EXPECT_EQ(b.field->getChildren().size(), plain->getChildren().size());
    }
}

} // namespace
