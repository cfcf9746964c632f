// The 20 stage layouts. The hand-laid stages are tables walked in order; the stages built by
// rule are written as their rule. Creation order is the order of the field's item and bomb
// lists, which the frame update walks, so it is part of each layout.
#include "Haikei1.h"
#include <new>
#include <span>

namespace {

// Short names keep the tables readable.
constexpr ItemKind E1 = ItemKind::Fire, E2 = ItemKind::StrongFire, B = ItemKind::Bomb;

// A table row: a kind and a position in field pixels, passed to createItem() unscaled. A short
// holds up to 32767, well above the highest row, 8250.
struct Placement {
    ItemKind kind;
    short x, y;
};

// Every placement passes through here to createItem(), which appends fires and bombs to two
// separate lists. The order within a kind therefore shapes those lists, while the order between
// kinds shows only in the order the sprites become children, all at depth -5. Swapping two fire
// rows changes which is taken first when the hero's box covers both.
void place(Haikei& h, ItemKind kind, float x, float y) {
    h.createItem(kind, x, y);
}

void place(Haikei& h, const Placement& p) {
    place(h, p.kind, p.x, p.y);
}

// A table converts to a span by itself and brings its length along, so no call has to state a
// count. An empty span places nothing.
void place(Haikei& h, std::span<const Placement> list) {
    for (const Placement& p : list) place(h, p);
}

// Single fire items zig-zagging up.
constexpr Placement kStage1[] = {{E1, 100, 200}, {E1, 230, 400},  {E1, 80, 550},   {E1, 250, 700},
                                 {E1, 110, 850}, {E1, 220, 1000}, {E1, 120, 1150}, {E1, 200, 1300},
                                 {E1, 80, 1450}, {E1, 220, 1600}, {E1, 130, 1750}, {E1, 230, 1900},
                                 {E1, 70, 2050}, {E1, 190, 2200}, {E1, 100, 2350}};
// Stage 1 with two strong items.
constexpr Placement kStage2[] = {{E1, 100, 200},  {E1, 230, 400},  {E1, 80, 550},   {E1, 250, 700},
                                 {E2, 200, 800},  {E1, 110, 850},  {E1, 220, 1000}, {E1, 120, 1150},
                                 {E1, 200, 1300}, {E1, 80, 1450},  {E2, 120, 1500}, {E1, 220, 1600},
                                 {E1, 130, 1750}, {E1, 230, 1900}, {E1, 70, 2050},  {E1, 190, 2200},
                                 {E1, 100, 2350}};
// A zig-zag across the full width.
constexpr Placement kStage3[] = {{E1, 240, 200},  {E1, 90, 300},   {E1, 190, 450},  {E1, 40, 570},
                                 {E1, 100, 700},  {E1, 280, 800},  {E1, 200, 910},  {E1, 150, 1020},
                                 {E1, 280, 1200}, {E1, 50, 1350},  {E2, 120, 1500}, {E1, 280, 1600},
                                 {E1, 190, 1720}, {E1, 70, 1840},  {E1, 220, 2000}, {E1, 120, 2150},
                                 {E1, 190, 2300}, {E1, 280, 2450}, {E1, 40, 2550},  {E1, 150, 2620},
                                 {E1, 40, 2770},  {E1, 220, 2920}};
// A zig-zag with a long empty stretch above the strong item.
constexpr Placement kStage4[] = {{E1, 110, 270},  {E1, 40, 410},   {E1, 160, 570},  {E1, 280, 750},
                                 {E1, 170, 920},  {E1, 250, 1100}, {E1, 40, 1350},  {E1, 150, 1520},
                                 {E1, 60, 1700},  {E1, 200, 1880}, {E1, 280, 2000}, {E1, 180, 2180},
                                 {E2, 40, 2330},  {E1, 280, 2780}, {E1, 220, 2950}, {E1, 160, 3120},
                                 {E1, 100, 3290}, {E1, 40, 3460}};
// Short columns of three items; a long climb on the strong item.
constexpr Placement kStage5[] = {
    {E1, 230, 250},  {E1, 150, 300},  {E1, 280, 450},  {E1, 100, 500},  {E1, 50, 650},
    {E1, 200, 780},  {E1, 230, 880},  {E1, 160, 960},  {E1, 160, 1040}, {E1, 160, 1120},
    {E2, 160, 1410}, {E1, 120, 2000}, {E1, 230, 2100}, {E1, 150, 2250}, {E1, 280, 2400},
    {E1, 100, 2500}, {E1, 50, 2550},  {E1, 200, 2680}, {E1, 230, 2800}, {E1, 50, 2960},
    {E1, 50, 3020},  {E1, 50, 3080},  {E1, 150, 3250}, {E1, 280, 3400}, {E1, 100, 3500},
    {E1, 50, 3550},  {E1, 200, 3680}, {E1, 120, 3800}};
// Strong items only, far apart.
constexpr Placement kStage6[] = {{E2, 100, 260}, {E2, 200, 700},  {E2, 50, 1300},  {E2, 250, 1770},
                                 {E2, 40, 2230}, {E2, 100, 2700}, {E2, 200, 3120}, {E2, 250, 3600},
                                 {E2, 40, 4050}, {E2, 140, 4500}};
// Stacked pairs; the first bombs.
constexpr Placement kStage7[] = {
    {E1, 200, 200},  {E1, 200, 250},  {E1, 100, 500},  {E1, 100, 550},  {E1, 150, 800},
    {E1, 150, 850},  {E1, 70, 1100},  {E1, 70, 1150},  {E1, 170, 1400}, {E1, 170, 1450},
    {B, 150, 1550},  {E1, 120, 1700}, {E1, 120, 1750}, {E1, 50, 2000},  {E1, 50, 2050},
    {E1, 200, 2300}, {E1, 200, 2350}, {E1, 240, 2600}, {E1, 240, 2650}, {E1, 150, 2900},
    {E1, 150, 2950}, {B, 100, 3050},  {E1, 80, 3200},  {E1, 80, 3250},  {E1, 110, 3500},
    {E1, 110, 3550}, {E1, 70, 3800},  {E1, 70, 3850},  {E1, 240, 4100}, {E1, 240, 4150},
    {E1, 120, 4400}, {E1, 120, 4450}, {B, 80, 4600},   {E1, 200, 4700}, {E1, 200, 4750}};
// Pairs with the upper item shifted; bombs between.
constexpr Placement kStage8[] = {
    {E1, 200, 200},  {E1, 150, 250},  {E1, 100, 500},  {E1, 150, 550},  {E1, 150, 800},
    {E1, 100, 850},  {B, 210, 950},   {E1, 70, 1100},  {E1, 120, 1150}, {E2, 170, 1400},
    {E1, 120, 1450}, {E1, 120, 1700}, {E1, 170, 1750}, {B, 70, 1900},   {E1, 50, 2000},
    {E1, 100, 2050}, {E1, 200, 2300}, {E1, 150, 2350}, {E1, 240, 2600}, {E1, 280, 2650},
    {B, 200, 2800},  {E1, 150, 2900}, {E1, 100, 2950}, {E2, 80, 3200},  {E1, 130, 3250},
    {E1, 110, 3500}, {E1, 60, 3550},  {B, 100, 3700},  {E1, 70, 3800},  {E1, 120, 3850},
    {E1, 240, 4100}, {E1, 190, 4150}, {E1, 120, 4400}, {E1, 170, 4450}, {B, 80, 4600},
    {E1, 200, 4700}, {E1, 150, 4750}};
// A dense scatter of items with single bombs between them.
constexpr Placement kStage9[] = {
    {E1, 130, 200},  {E1, 220, 330},  {B, 100, 300},   {E1, 60, 470},   {E1, 170, 560},
    {E1, 240, 700},  {B, 150, 650},   {E1, 100, 800},  {E1, 200, 930},  {E1, 40, 1150},
    {B, 80, 1080},   {E1, 160, 1250}, {E1, 130, 1360}, {E2, 80, 1500},  {B, 200, 1450},
    {E1, 170, 1580}, {E1, 130, 1750}, {E1, 170, 1850}, {E1, 220, 1950}, {B, 100, 1880},
    {E1, 150, 2100}, {E1, 200, 2200}, {E1, 110, 2350}, {B, 70, 2220},   {E1, 40, 2450},
    {E1, 200, 2520}, {E1, 90, 2600},  {E2, 230, 2780}, {E1, 100, 2780}, {B, 150, 2680},
    {E1, 180, 2950}, {E1, 120, 3050}, {B, 230, 3040},  {E1, 200, 3150}, {E1, 130, 3250},
    {E1, 50, 3350},  {E1, 150, 3500}, {B, 80, 3420},   {E1, 250, 3600}, {E1, 170, 3700},
    {E1, 90, 3800},  {E1, 200, 3950}, {E1, 120, 4000}, {E1, 40, 4150},  {B, 200, 4080},
    {E1, 150, 4200}, {E1, 260, 4300}, {E1, 80, 4400},  {B, 150, 4300},  {E1, 180, 4500},
    {E1, 100, 4600}, {E1, 220, 4700}, {E1, 170, 4800}, {B, 120, 4750},  {E1, 250, 4850}};
// Stage 9 thinned out, and taller.
constexpr Placement kStage10[] = {
    {E1, 130, 200},  {E1, 60, 470},   {B, 200, 300},   {E1, 240, 700},  {B, 200, 650},
    {E1, 200, 930},  {E1, 250, 1050}, {E1, 40, 1150},  {B, 80, 1080},   {E1, 130, 1360},
    {E1, 40, 1530},  {B, 200, 1450},  {E2, 160, 1700}, {E1, 220, 1950}, {E1, 150, 2100},
    {E1, 110, 2350}, {B, 70, 2220},   {E1, 260, 2480}, {E1, 90, 2600},  {E2, 230, 2780},
    {B, 150, 2680},  {E1, 120, 3050}, {B, 230, 3040},  {E1, 230, 3110}, {E1, 130, 3250},
    {E1, 150, 3500}, {B, 80, 3420},   {E1, 260, 3650}, {E1, 90, 3800},  {E1, 260, 3900},
    {E1, 120, 4000}, {E1, 40, 4150},  {B, 200, 4080},  {E1, 260, 4300}, {E1, 90, 4480},
    {B, 150, 4300},  {E1, 220, 4700}, {E1, 120, 4830}, {B, 120, 4750},  {E1, 120, 4980},
    {E1, 130, 5120}, {B, 120, 5200}};
// An irregular bomb field; six bombs guard the goal.
constexpr Placement kStage15[] = {
    {B, 250, 150},   {E1, 100, 200},  {B, 50, 300},    {E1, 180, 400},  {B, 230, 500},
    {E1, 90, 600},   {B, 220, 670},   {B, 240, 730},   {E1, 150, 800},  {B, 220, 900},
    {E1, 110, 1000}, {B, 240, 1060},  {B, 230, 1120},  {E1, 210, 1180}, {B, 110, 1230},
    {B, 70, 1280},   {E1, 130, 1330}, {B, 170, 1380},  {B, 130, 1430},  {E2, 40, 1480},
    {B, 130, 1550},  {B, 150, 1610},  {B, 150, 1680},  {B, 180, 1750},  {B, 160, 1820},
    {B, 70, 1880},   {E1, 140, 1950}, {B, 220, 1990},  {B, 60, 2030},   {B, 190, 2080},
    {B, 160, 2120},  {B, 140, 2160},  {E1, 70, 2200},  {B, 170, 2270},  {B, 190, 2330},
    {E1, 170, 2400}, {B, 210, 2470},  {B, 50, 2530},   {E1, 80, 2600},  {B, 200, 2700},
    {E1, 160, 2800}, {E1, 230, 3000}, {B, 90, 3070},   {B, 250, 3130},  {E1, 140, 3200},
    {B, 250, 3260},  {B, 230, 3320},  {B, 150, 3360},  {E1, 60, 3420},  {B, 180, 3490},
    {B, 50, 3560},   {E1, 150, 3630}, {B, 230, 3680},  {B, 90, 3740},   {B, 120, 3800},
    {E1, 230, 3850}, {B, 250, 3920},  {B, 240, 3990},  {E1, 140, 4060}, {B, 50, 4120},
    {B, 200, 4170},  {B, 150, 4220},  {E1, 60, 4280},  {B, 170, 4350},  {B, 190, 4430},
    {E1, 150, 4500}, {E1, 70, 4710},  {B, 150, 4760},  {B, 200, 4820},  {B, 200, 4880},
    {E1, 160, 4930}, {B, 250, 4980},  {B, 130, 5040},  {B, 160, 5090},  {E1, 240, 5140},
    {B, 130, 5210},  {B, 80, 5290},   {E1, 150, 5360}, {B, 220, 5420},  {B, 40, 5470},
    {B, 170, 5520},  {E1, 60, 5580},  {B, 180, 5640},  {B, 180, 5690},  {B, 200, 5740},
    {E1, 140, 5800}, {B, 120, 5870},  {B, 120, 5950},  {E1, 220, 6020}, {B, 120, 6080},
    {B, 90, 6140},   {B, 110, 6190},  {E1, 150, 6250}, {B, 210, 6300},  {B, 210, 6350},
    {B, 190, 6400},  {B, 60, 6450},   {E2, 120, 6500}, {B, 40, 6600},   {B, 200, 6650},
    {B, 160, 6700},  {B, 60, 6750},   {B, 220, 6800},  {B, 90, 6900}};
// Stage 20 below its chimney: the items, then a bomb every 50 px beside the climb.
constexpr Placement kStage20Lower[] = {
    {E1, 140, 160},  {E1, 80, 380},   {E1, 150, 600},  {E1, 220, 820},  {E1, 170, 1030},
    {E1, 90, 1250},  {E1, 50, 1470},  {E1, 120, 1690}, {E1, 200, 1910}, {E1, 250, 2130},
    {E1, 180, 2350}, {E1, 110, 2570}, {E1, 60, 2780},  {E1, 130, 3000}, {E1, 210, 3220},
    {E1, 150, 3440}, {E1, 70, 3660},  {E1, 120, 3880}, {E1, 190, 4100}, {E1, 240, 4310},
    {E1, 160, 4530}, {E1, 90, 4750},  {E1, 40, 4970},  {E1, 110, 5190}, {E1, 180, 5410},
    {E1, 230, 5630}, {E1, 200, 5840}, {E1, 130, 6060}, {E1, 60, 6280},  {E1, 100, 6500},
    {E1, 170, 6720}, {E1, 240, 6940}, {E1, 190, 7160}, {E1, 120, 7380}, {E1, 70, 7590},
    {E1, 130, 7810}, {E1, 200, 8030}, {E1, 160, 8250}, {B, 100, 150},   {B, 180, 200},
    {B, 50, 250},    {B, 60, 300},    {B, 130, 350},   {B, 120, 400},   {B, 130, 450},
    {B, 150, 500},   {B, 80, 550},    {B, 100, 600},   {B, 210, 650},   {B, 140, 700},
    {B, 240, 750},   {B, 150, 800},   {B, 160, 850},   {B, 170, 900},   {B, 250, 950},
    {B, 150, 1000},  {B, 120, 1050},  {B, 110, 1100},  {B, 160, 1150},  {B, 80, 1200},
    {B, 150, 1250},  {B, 140, 1320},  {B, 130, 1350},  {B, 130, 1400},  {B, 110, 1450},
    {B, 100, 1500},  {B, 180, 1650},  {B, 80, 1700},   {B, 170, 1750},  {B, 200, 1800},
    {B, 140, 1850},  {B, 150, 1950},  {B, 170, 2000},  {B, 200, 2050},  {B, 200, 2150},
    {B, 200, 2200},  {B, 140, 2250},  {B, 130, 2300},  {B, 250, 2350},  {B, 100, 2400},
    {B, 80, 2500},   {B, 160, 2550},  {B, 50, 2600},   {B, 120, 2650},  {B, 120, 2700},
    {B, 130, 2750},  {B, 100, 2800},  {B, 140, 2900},  {B, 80, 2950},   {B, 170, 3000},
    {B, 90, 3050},   {B, 200, 3100},  {B, 250, 3150},  {B, 160, 3200},  {B, 140, 3250},
    {B, 240, 3300},  {B, 210, 3350},  {B, 230, 3400},  {B, 190, 3450},  {B, 190, 3500},
    {B, 80, 3550},   {B, 120, 3600},  {B, 130, 3700},  {B, 150, 3750},  {B, 40, 3800},
    {B, 80, 3850},   {B, 160, 3900},  {B, 210, 3950},  {B, 100, 4000},  {B, 220, 4050},
    {B, 250, 4100},  {B, 180, 4200},  {B, 180, 4250},  {B, 190, 4300},  {B, 170, 4350},
    {B, 150, 4400},  {B, 220, 4450},  {B, 110, 4500},  {B, 200, 4550},  {B, 170, 4600},
    {B, 160, 4650},  {B, 170, 4700},  {B, 40, 4750},   {B, 50, 4800},   {B, 100, 4850},
    {B, 120, 4900},  {B, 110, 4950},  {B, 80, 5000},   {B, 130, 5050},  {B, 140, 5100},
    {B, 40, 5150},   {B, 150, 5200},  {B, 180, 5250},  {B, 100, 5350},  {B, 240, 5400},
    {B, 150, 5450},  {B, 250, 5500},  {B, 160, 5650},  {B, 150, 5700},  {B, 170, 5750},
    {B, 170, 5800},  {B, 230, 5850},  {B, 150, 5900},  {B, 130, 5950},  {B, 190, 6000},
    {B, 170, 6050},  {B, 70, 6100},   {B, 140, 6150},  {B, 140, 6220},  {B, 130, 6250},
    {B, 130, 6300},  {B, 110, 6350},  {B, 150, 6400},  {B, 40, 6450},   {B, 140, 6500},
    {B, 80, 6550},   {B, 190, 6600},  {B, 110, 6650},  {B, 190, 6700},  {B, 150, 6800},
    {B, 250, 6850},  {B, 160, 6900},  {B, 180, 6950},  {B, 190, 7000},  {B, 160, 7050},
    {B, 160, 7100},  {B, 150, 7150},  {B, 240, 7200},  {B, 200, 7250},  {B, 200, 7300},
    {B, 170, 7400},  {B, 160, 7450},  {B, 50, 7500},   {B, 110, 7550},  {B, 140, 7650},
    {B, 180, 7760},  {B, 160, 7800},  {B, 90, 7850},   {B, 110, 7900},  {B, 210, 7950},
    {B, 150, 8000},  {B, 260, 8050},  {B, 130, 8100},  {B, 220, 8150},  {B, 220, 8200}};

// Every item sits just above a bomb.
void stage11(Haikei& h) {
    // One x per pair, read by index, so the length must match the loop's 35. The twelve values
    // from index 5 come again from index 17, and the last six repeat the first six.
    constexpr short xs[] = {200, 100, 160, 40, 200, 120, 220, 150, 60, 160, 50, 120,
                            220, 240, 140, 70, 240, 120, 220, 150, 60, 160, 50, 120,
                            220, 240, 140, 70, 240, 200, 100, 160, 40, 200, 120};
    for (int i = 0; i < 35; ++i) {
        // The first pair stands at 150, the second at 400, then one every 150 px. i = 34 gives 400
        // + 150 * 33 = 5350, and its item at 5400 is 100 px below the goal.
        const int y = i == 0 ? 150 : 400 + 150 * (i - 1);
        place(h, B, xs[i], y);
        // The kind is chosen by the bomb's height, not the item's: i = 8, 18 and 31 put strong
        // items at 1500, 3000 and 4950. Each number must be a height the formula yields, or its
        // strong item silently becomes a plain one.
        place(h, y == 1450 || y == 2950 || y == 4900 ? E2 : E1, xs[i], y + 50);
    }
}

// Rows of bomb, item, bomb.
void stage12(Haikei& h) {
    // The left bomb's x; the cycle of three puts the items at 150, 200 and 130.
    constexpr int x0s[] = {100, 150, 80};
    for (int k = 0; k < 23; ++k) {
        // k = 4 gives y = 1150 and x0 = 150: bombs at 150 and 250, the item midway at 200. The
        // last row, k = 22, is at 5650, 150 px below the goal.
        const int y = 150 + 250 * k, x0 = x0s[k % 3];
        place(h, B, x0, y);
        place(h, E1, x0 + 50, y);
        place(h, B, x0 + 100, y);
    }
}

// Bomb rows alternating between the edges, the items between them; each row comes before the
// items above it.
void stage13(Haikei& h) {
    // Must stay sorted by height. The loop that merges these with the rows stops at the first item
    // belonging above the next row, so one out of order would hold back those after it.
    constexpr Placement items[] = {
        {E1, 80, 320},   {E1, 240, 520},  {E1, 240, 820},  {E1, 80, 1120},  {E1, 80, 1420},
        {E1, 240, 1720}, {E1, 80, 1920},  {E1, 240, 2120}, {E1, 240, 2420}, {E1, 80, 2720},
        {E1, 80, 3020},  {E1, 120, 3220}, {E1, 120, 3520}, {E1, 240, 3720}, {E1, 80, 3920},
        {E1, 240, 4120}, {E1, 240, 4420}, {E1, 80, 4720},  {E1, 120, 5020}, {E1, 120, 5120},
        {E1, 160, 5420}, {E1, 160, 5620}, {E1, 160, 5820}};
    // Rows whose innermost bomb moves further in.
    struct Moved {
        // Has to equal a value of rowY() exactly, because rows are matched by height; an entry for
        // any other height would go unused.
        int y;
        std::initializer_list<int> xs;
    };
    // An entry replaces the computed row completely. At 720, i = 3 and a right-hand row, the rule
    // would give 280 and 250; the entry gives 280 and 200. The number lists live only as long as
    // this table, so a Moved must not be kept beyond the call.
    const Moved moved[] = {{720, {280, 200}}, {1320, {40, 120}},     {2320, {280, 200}},
                           {2920, {40, 120}}, {3320, {40, 70, 150}}, {4920, {40, 70, 150}}};
    // 200 apart, but 300 then 100 around 2620.
    auto rowY = [](int i) {
        // i = 11 gives 2320, i = 12 the exception 2620, i = 13 gives 2720, and the last row, i =
        // 28, is at 5720.
        return i < 12 ? 120 + 200 * i : i == 12 ? 2620 : 2720 + 200 * (i - 13);
    };
    constexpr int rows = 29;
    size_t next = 0;
    for (int i = 0; i < rows; ++i) {
        const int y = rowY(i);
        const Moved* m = nullptr;
        for (const Moved& c : moved)
            if (c.y == y) m = &c;
        if (m) {
            for (int x : m->xs) place(h, B, x, y);
        } else {
            // Rows widen with height: two bombs up to 3120, three up to 5120, four above. Row 27
            // is at 5520 and odd, so its four run inwards from the right: 280, 250, 220, 190.
            const int n = y <= 3120 ? 2 : y <= 5120 ? 3 : 4;
            for (int j = 0; j < n; ++j) place(h, B, i % 2 == 0 ? 40 + 30 * j : 280 - 30 * j, y);
        }
        // The test is strictly below the next row, so an item level with a row follows that row's
        // bombs: the one at 320 is passed over after row 0 and placed after row 1. The last row
        // takes whatever is left, so no item is dropped.
        while (next < std::size(items) && (i + 1 == rows || items[next].y < rowY(i + 1)))
            place(h, items[next++]);
    }
}

// Three-bomb rows alternating sides; strong items only.
void stage14(Haikei& h) {
    for (int k = 0; k < 26; ++k) {
        // The last of these rows, k = 25, is at 5120; the listed rows at the top carry on from
        // 5320 with the same 200 px step.
        const int y = 120 + 200 * k;
        for (int j = 0; j < 3; ++j) place(h, B, (k % 2 == 0 ? 40 : 220) + 30 * j, y);
        // A strong item every 600 px, on a row's height, after the row.
        if (y >= 320 && (y - 320) % 600 == 0) {
            // These heights are the rows k = 3n + 1. An even n meets a row with its bombs on the
            // right and puts the item at 100, an odd n the reverse at 220, so the item is opposite
            // the bombs. The last, n = 8 in row 25, stands nearer the middle at 120.
            const int n = (y - 320) / 600;
            place(h, E2, n == 8 ? 120 : n % 2 == 0 ? 100 : 220, y);
        }
    }
    // The top: four-bomb rows.
    constexpr Placement top[] = {{B, 40, 5320},   {B, 70, 5320},  {B, 150, 5320}, {B, 180, 5320},
                                 {B, 190, 5520},  {B, 220, 5520}, {B, 250, 5520}, {B, 280, 5520},
                                 {E2, 160, 5620}, {B, 40, 5720},  {B, 70, 5720},  {B, 100, 5720},
                                 {B, 130, 5720},  {B, 140, 5920}, {B, 170, 5920}, {B, 250, 5920},
                                 {B, 280, 5920},  {B, 40, 6120},  {B, 70, 6120},  {B, 100, 6120},
                                 {B, 130, 6120},  {E2, 160, 6220}};
    // The strong item at 5620 is halfway between two rows; the one at 6220 is above the last row,
    // with 280 px to go to the goal.
    place(h, top);
}

// Bomb cages, hooks and cups around single items; bombs 30 apart in every figure.
void stage16(Haikei& h) {
    // Cages: two columns of three with the item between, alternating sides.
    for (int k = 0; k < 7; ++k) {
        // Seven cages, from 180 to 1800. The one at 1260, k = 4, has its top bombs at 1330 where
        // the others' rule would give 1320.
        const int b = 180 + 270 * k, top = b == 1260 ? b + 70 : b + 60;
        const int left = k % 2 == 0 ? 80 : 160;
        for (int y : {b, b + 30, top}) place(h, B, left, y);
        // For k = 0 the columns are at x 80 and 160, with bombs at 180, 210 and 240, and the item
        // is in the centre at (120, 210). Odd cages are shifted 80 px to the right.
        place(h, E1, left + 40, b + 30);
        for (int y : {b, b + 30, top}) place(h, B, left + 80, y);
    }
    // Bridges the stretch without bombs between the last cage, which ends at 1860, and the first
    // hook at 2310.
    place(h, E1, 230, 2110);
    // Hooks: a bar down, a floor out, the item in the corner.
    for (int k = 0; k < 6; ++k) {
        // out is the signed step from the bar towards the nearer side. k = 0 has its bar at x 120
        // from 2370 down to 2310, its floor at 90 and 60 and its item at (90, 2340); k = 1 mirrors
        // this with a bar at 200 and a floor at 230 and 260.
        const int b = 2310 + 240 * k, bar = k % 2 == 0 ? 120 : 200, out = k % 2 == 0 ? -30 : 30;
        for (int y : {b + 60, b + 30, b}) place(h, B, bar, y);
        place(h, B, bar + out, b);
        place(h, B, bar + 2 * out, b);
        place(h, E1, bar + out, b + 30);
    }
    // These two strong items are all there is between the last hook, which ends at 3570, and the
    // first cup at 4710.
    place(h, E2, 100, 3850);
    place(h, E2, 200, 4350);
    // Cups: two walls from the top down, a floor, the item inside.
    for (int k = 0; k < 8; ++k) {
        // inner is the wall nearer the centre, and the outer one is two steps out. For k = 0 the
        // walls are at x 120 and 60, at heights 4800, 4770 and 4740, over a floor of three bombs
        // at 4710.
        const int b = 4710 + 240 * k, inner = k % 2 == 0 ? 120 : 200, out = k % 2 == 0 ? -30 : 30;
        for (int y : {b + 90, b + 60, b + 30}) {
            place(h, B, inner, y);
            place(h, B, inner + 2 * out, y);
        }
        for (int j = 0; j < 3; ++j) place(h, B, inner + out * j, b);
        // The item hangs 50 px above the floor, midway between the walls. 6390 is the base of the
        // last cup, k = 7, so that cup alone holds a strong item, at (230, 6440).
        place(h, b == 6390 ? E2 : E1, inner + out, b + 50);
    }
    // The closing row, open at 190.
    for (int x : {40, 70, 100, 130, 160, 220, 250, 280}) place(h, B, x, 6750);
}

// A broken bomb column up the centre: the items first, then the column's runs bottom up.
void stage17(Haikei& h) {
    // x 160 is also the column's own line, so an item there has to fall into an opening between
    // two runs: (160, 640) lies between 540 and 770, (160, 2200) between 2130 and 2280.
    constexpr Placement items[] = {
        {E1, 50, 350},   {E1, 160, 640},  {E1, 240, 800},  {E1, 240, 1100}, {E1, 80, 1380},
        {E1, 200, 1680}, {E1, 140, 2000}, {E1, 160, 2200}, {E1, 120, 2300}, {E1, 230, 2600},
        {E1, 120, 2800}, {E1, 230, 3120}, {E1, 230, 3160}, {E1, 230, 3200}, {E1, 100, 3300},
        {E2, 80, 3650},  {E1, 190, 4200}, {E1, 120, 4500}, {E1, 200, 4700}, {E1, 200, 5030},
        {E1, 70, 5300},  {E1, 70, 5500},  {E1, 200, 5600}, {E2, 200, 5800}, {E1, 220, 6400},
        {E1, 220, 6500}, {E1, 100, 6750}, {E1, 190, 7000}, {E1, 70, 7320},  {E1, 80, 7400},
        {E1, 240, 7600}, {E1, 100, 7800}, {E1, 130, 8100}, {E1, 240, 8250}};
    place(h, items);
    // Each run: its lowest height and how many bombs, 30 apart.
    constexpr int runs[][2] = {{150, 6},  {450, 4},   {770, 3},   {930, 8},  {1290, 3},  {1500, 4},
                               {1740, 8}, {2100, 2},  {2280, 10}, {2700, 5}, {2970, 5},  {3270, 7},
                               {3600, 4}, {3840, 12}, {4320, 6},  {4620, 4}, {4860, 4},  {5100, 7},
                               {5460, 3}, {5670, 4},  {5910, 8},  {6270, 2}, {6450, 10}, {6870, 5},
                               {7140, 5}, {7410, 8},  {7770, 4},  {8010, 12}};
    // A run {y, n} ends at y + 30 * (n - 1). {150, 6} ends at 300 and the next starts at 450,
    // which leaves 150 px for crossing the centre. Most openings have that size; the narrowest,
    // 100 px, is from 830 to 930. The last run ends at 8340, 160 px below the goal.
    for (const auto& run : runs)
        for (int i = 0; i < run[1]; ++i) place(h, B, 160, run[0] + 30 * i);
}

// One eight-item motif repeated eleven times, each group followed by its own bombs.
void stage18(Haikei& h) {
    // Offsets from the group's base, in creation order; the first group is a little taller.
    constexpr int first[8][2] = {{160, 0},   {100, 170}, {220, 170}, {50, 390},
                                 {160, 290}, {270, 390}, {100, 570}, {220, 570}};
    // With base 900 this gives (160, 900), a pair at 1060, side items at 1270 around a centre one
    // at 1170, and a pair at 1450. The rows are not sorted by height: offset 270 comes after the
    // first 370.
    constexpr int motif[8][2] = {{160, 0},   {100, 160}, {220, 160}, {50, 370},
                                 {160, 270}, {270, 370}, {100, 550}, {220, 550}};
    // Each group's bombs, in creation order.
    constexpr Placement g0[] = {{B, 160, 330}, {B, 160, 570}, {B, 40, 650}, {B, 280, 650}};
    // Bomb heights are absolute in all these tables, while the items are computed from the group's
    // base, so moving a base leaves its bombs behind. Here, with base 900, the bombs at (160,
    // 1060) and (160, 1450) split the two item pairs of those heights.
    constexpr Placement g1[] = {{B, 160, 1060}, {B, 160, 1300}, {B, 40, 1370},
                                {B, 280, 1370}, {B, 160, 1450}, {B, 100, 1170}};
    // Base 1620. The two bombs at 2080 are 90 px straight below the items of the top pair at 2170.
    constexpr Placement g2[] = {
        {B, 160, 1780}, {B, 160, 1950}, {B, 100, 2080}, {B, 220, 2080}, {B, 160, 2170}};
    // Base 2340. The bombs at x 40 and 280 stand 100 px above the side items, which are at 2710.
    constexpr Placement g3[] = {{B, 160, 2420}, {B, 160, 2500}, {B, 160, 2740},
                                {B, 40, 2810},  {B, 280, 2810}, {B, 160, 2890}};
    // Base 3060. It combines the two groups before it: bombs below the top pair, at 3520, and
    // above the side items, at 3530.
    constexpr Placement g4[] = {{B, 160, 3220}, {B, 160, 3390}, {B, 100, 3520}, {B, 220, 3520},
                                {B, 40, 3530},  {B, 280, 3530}, {B, 160, 3610}};
    // Base 3780. The bombs at x 90 and 230 share height 3940 with the items at 100 and 220 and
    // stand just 10 px further out. Those at 40 and 280 are level with the top pair, at 4330.
    constexpr Placement g5[] = {{B, 160, 3860}, {B, 160, 3940}, {B, 160, 4180}, {B, 90, 3940},
                                {B, 230, 3940}, {B, 40, 4330},  {B, 280, 4330}};
    // Base 4500. Four bombs line the centre at offsets 80, 160, 330 and 550; the next two groups
    // keep these four.
    constexpr Placement g6[] = {{B, 160, 4580}, {B, 160, 4660}, {B, 160, 4830},
                                {B, 100, 4960}, {B, 220, 4960}, {B, 160, 5050}};
    // Base 5220, the densest group: ten bombs, four in the centre and three pairs beside it.
    constexpr Placement g7[] = {{B, 160, 5300}, {B, 160, 5380}, {B, 160, 5550}, {B, 90, 5380},
                                {B, 230, 5380}, {B, 100, 5680}, {B, 220, 5680}, {B, 40, 5690},
                                {B, 280, 5690}, {B, 160, 5770}};
    // Base 5940. The same figure as the group before, less the pair at x 40 and 280.
    constexpr Placement g8[] = {{B, 160, 6020}, {B, 160, 6100}, {B, 160, 6270}, {B, 90, 6100},
                                {B, 230, 6100}, {B, 100, 6400}, {B, 220, 6400}, {B, 160, 6490}};
    // Base 6660. In the upper half only the centre is blocked, at 7110 and, level with the top
    // pair, at 7210.
    constexpr Placement g9[] = {{B, 160, 6740}, {B, 160, 6820}, {B, 160, 6990}, {B, 90, 6820},
                                {B, 230, 6820}, {B, 160, 7210}, {B, 160, 7110}};
    // The last group ends with a short column between its two top items.
    constexpr Placement g10[] = {{B, 160, 7460}, {B, 160, 7540}, {B, 160, 7710}, {B, 90, 7540},
                                 {B, 230, 7540}, {B, 160, 7930}, {B, 160, 7900}, {B, 160, 7870}};
    // A span refers to its table and carries the length, which lets groups of four to ten bombs
    // share one array. The index is the group number, so the order must follow the bases.
    const std::span<const Placement> groups[11] = {g0, g1, g2, g3, g4, g5, g6, g7, g8, g9, g10};
    for (int g = 0; g < 11; ++g) {
        // Bases run 160, 900, 1620 and so on up to 7380. The first group's top pair is at 730 and
        // a later one's at base + 550, so the step up to the next base is 170 px in both cases.
        const int base = g == 0 ? 160 : 900 + 720 * (g - 1);
        // Both offset tables must keep the same number of rows: the conditional yields an array
        // that the loop can walk only while the two types are equal.
        for (const auto& off : g == 0 ? first : motif) place(h, E1, off[0], base + off[1]);
        place(h, groups[g]);
    }
}

// Walls of bombs across the width, each with a gap and a fire item below it.
void stage19(Haikei& h) {
    struct Wall {
        int y;
        Placement item;
        int gap[3]; // slots left out (0: none)
    };
    // Walls are 300 px apart, except for 400 between 4880 and 5280. Each item is 180 px below its
    // wall, 190 at the first. A gap value has to be one of the slots 40, 70 and so on to 280; any
    // other leaves out nothing, which is how the unset third value, 0, works.
    constexpr Wall walls[] = {
        {380, {E1, 100, 190}, {100, 130}},        {680, {E1, 100, 500}, {70, 100}},
        {980, {E1, 140, 800}, {130, 160}},        {1280, {E1, 150, 1100}, {130, 160}},
        {1580, {E1, 80, 1400}, {100, 130}},       {1880, {E1, 220, 1700}, {220, 250}},
        {2180, {E1, 80, 2000}, {70, 100}},        {2480, {E1, 160, 2300}, {160, 190}},
        {2780, {E1, 200, 2600}, {160, 190}},      {3080, {E1, 130, 2900}, {100, 130}},
        {3380, {E1, 50, 3200}, {70, 100}},        {3680, {E1, 210, 3500}, {190, 220}},
        {3980, {E1, 190, 3800}, {100, 130, 160}}, {4280, {E1, 90, 4100}, {100, 130}},
        {4580, {E1, 240, 4400}, {220, 250}},      {4880, {E1, 60, 4700}, {70, 100}},
        {5280, {E1, 80, 5100}, {100, 130}},       {5580, {E1, 100, 5400}, {100, 130}},
        {5880, {E2, 140, 5700}, {130, 160}},      {6180, {E1, 50, 6000}, {160, 190}},
        {6480, {E1, 200, 6300}, {190, 220}},      {6780, {E1, 90, 6600}, {130, 160}},
        {7080, {E1, 160, 6900}, {130, 160}}};
    // The wall at 380 leaves out slots 100 and 130: seven bombs remain, and those at 70 and 160
    // are 90 px apart between centres. The wall at 3980 leaves out three slots and opens 120 px.
    for (const Wall& w : walls) {
        place(h, w.item);
        // Nine slots, 30 apart.
        for (int x = 40; x <= 280; x += 30)
            if (x != w.gap[0] && x != w.gap[1] && x != w.gap[2]) place(h, B, x, w.y);
        // An extra item 20 px above this wall, in line with its opening at 70 and 100. It serves
        // the one stretch where the next wall is 400 px away.
        if (w.y == 4880) place(h, E1, 80, 4900);
    }
    // The top three walls are 35 apart, each given by its bombs.
    struct TopWall {
        int y;
        Placement item;
        // Needs all seven values. A shorter list would be filled up with zeros, and unlike those
        // in gap each zero would be placed, as a bomb at x 0.
        int xs[7];
    };
    // The openings are narrower than below, 70 px between centres: 180 to 250 in the first wall,
    // 40 to 110 in the second, 150 to 220 in the third. That last wall is 20 px below the goal.
    constexpr TopWall top[] = {{7380, {E1, 200, 7200}, {40, 75, 110, 145, 180, 250, 280}},
                               {7680, {E1, 50, 7500}, {40, 110, 145, 180, 215, 250, 280}},
                               {7980, {E1, 220, 7800}, {45, 80, 115, 150, 220, 250, 280}}};
    for (const TopWall& w : top) {
        place(h, w.item);
        for (int x : w.xs) place(h, B, x, w.y);
    }
}

// A bomb every 50 px beside the climb, then a chimney of bombs with the items up its middle.
void stage20(Haikei& h) {
    // The table ends with its top item at 8250 and its top bomb at 8200, which leaves 200 px free
    // of bombs before the chimney's mouth at 8400.
    place(h, kStage20Lower);
    // Items at 8450 to 9250, one every 100 px, where those below the chimney are 210 to 220 px
    // apart.
    for (int k = 0; k < 9; ++k) place(h, E1, 160, 8450 + 100 * k);
    place(h, E2, 160, 9350);
    // The two walls are 45 px to either side of the items at x 160. Each has 34 bombs, from 8400
    // to 8400 + 40 * 33 = 9720, just 30 px below the goal, and the left wall is complete before
    // the right one starts.
    for (int x : {115, 205})
        for (int k = 0; k < 34; ++k) place(h, B, x, 8400 + 40 * k);
}

// One stage: the function that places its items, and its goal height in field pixels. update()
// clears the run as soon as the hero's height exceeds the goal, so anything placed above it would
// be out of play.
struct Stage {
    void (*build)(Haikei&);
    int goal;
};

// Row i holds stage i + 1, and each goal is above the highest placement of its stage: 2500 over
// 2350 in stage 1, 9750 over 9720 in stage 20. The lambdas capture nothing and so convert to plain
// function pointers. Keep all 20 rows: a missing one would be zero-filled at the end, and
// createMap() would call a null build.
constexpr Stage kStages[20] = {{[](Haikei& h) { place(h, kStage1); }, 2500},
                               {[](Haikei& h) { place(h, kStage2); }, 2500},
                               {[](Haikei& h) { place(h, kStage3); }, 3000},
                               {[](Haikei& h) { place(h, kStage4); }, 3600},
                               {[](Haikei& h) { place(h, kStage5); }, 4000},
                               {[](Haikei& h) { place(h, kStage6); }, 4800},
                               {[](Haikei& h) { place(h, kStage7); }, 4800},
                               {[](Haikei& h) { place(h, kStage8); }, 4900},
                               {[](Haikei& h) { place(h, kStage9); }, 5000},
                               {[](Haikei& h) { place(h, kStage10); }, 5300},
                               {stage11, 5500},
                               {stage12, 5800},
                               {stage13, 6000},
                               {stage14, 6500},
                               {[](Haikei& h) { place(h, kStage15); }, 7000},
                               {stage16, 7050},
                               {stage17, 8500},
                               {stage18, 8000},
                               {stage19, 8000},
                               {stage20, 9750}};

} // namespace

// The number has to be set before create() reaches onLoad(), because createMap() chooses the
// layout by it.
Haikei1::Haikei1(int stage) {
    eng::log("Haikei1 コンストラクタ");
    stageNo = stage;
}

// Repeats the steps of Haikei::create(), which would construct the base class and so a field
// without a layout. onLoad() runs on the complete object, so its createMap() call arrives at the
// override below.
Haikei1* Haikei1::create(int stage) {
    auto* h = new (std::nothrow) Haikei1(stage);
    if (h && h->init()) {
        h->autorelease();
        h->onLoad();
        return h;
    }
    delete h;
    return nullptr;
}

void Haikei1::createMap() {
    // Any other number leaves the field without items and goalY at infinity, so a run there can
    // end in a miss but not in a clear.
    if (stageNo < 1 || stageNo > 20) return;
    const Stage& s = kStages[stageNo - 1];
    s.build(*this);
    createGoal(static_cast<float>(s.goal));
}
