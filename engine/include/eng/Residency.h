// What stays in memory, decided in one place from what each screen says it needs:
// - fonts: opened ahead for the screen that declares them (and, once it has faded in, for the
//   screen likely next); closed, with the font libraries unloaded, by a screen that needs none.
//   Labels already made keep their pictures; a label made while its font is closed opens it.
// - pictures: those only a gone screen used go with it, at the end of the frame it went in.
// - on the system's low-memory call: every picture only the cache holds, those decoded ahead,
//   and the open fonts.
// - libraries: the font libraries come and go with the fonts; the mixer and libcurl, once
//   loaded, stay for the run (a reload at every title visit cost more than their pages).
// - freed heap pages go back to the system at the moments a screen lets go of a lot
//   (core/FreedPages.h), never from a worker.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace eng {

/// A font the labels of a screen draw with: its name and design size, as given to
/// Label::createWithSystemFont.
struct FontUse {
    std::string name;
    float size = 12;
};

/// What a screen needs resident.
struct ScreenNeeds {
    /// Its own labels' fonts, opened ahead at once.
    std::vector<FontUse> fonts;
    /// The fonts of the screen likely to follow, opened once this screen has faded in: until
    /// then the screen before it still holds its pictures, and the two never add up.
    std::vector<FontUse> nextFonts;
};

namespace residency {

/// Said by a screen as it is made, or by the launch for the screens it starts with. A screen
/// that needs no font (and none next) lets the open fonts and the font libraries go.
void screenNeeds(const ScreenNeeds& needs);

/// The director, at the end of each frame: `screenGone` when a screen went in it.
void frameDone(bool screenGone, bool transitioning);

/// The system is short of memory: drops what can be made again. Returns how many cached
/// pictures went and their bytes.
std::pair<size_t, size_t> lowMemory();

} // namespace residency

} // namespace eng
