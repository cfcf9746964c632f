// What a platform gives the labels: where its fonts are, what finding them needs loaded, and
// text it draws itself. Each platform's folder has the one implementation its build compiles
// (engine/sources.cmake): fontconfig on the desktop, the phone's own lookup, the page's shipped
// fonts with the browser's beside them.
#pragma once
#include <string>
#include <vector>

struct SDL_Surface;

namespace eng::platform_fonts {

struct FontFile {
    std::string path; // "" when none was found
    int index = 0;    // the face in a collection
};

/// Loads what finding fonts needs, right after the font library (fontconfig on the desktop,
/// nothing elsewhere); false with the reason in `why`. On the font work's thread; logs nothing.
bool loadLookup(std::string& why);
/// Ends and unloads it once every font is closed; the next loadLookup loads it again.
void unloadLookup();
/// The file of the font a fontconfig pattern asks for ("Arial:bold", "sans-serif:bold:lang=ja").
/// Lines for the log are added to `notes` (the caller logs them on the main thread).
FontFile find(const std::string& pattern, std::vector<std::string>& notes);

/// Text the platform draws with fonts of its own, white on transparent, for what the font files
/// cannot show. `align` is TTF_WRAPPED_ALIGN_*; `wrap` in pixels, 0 for none.
struct OwnText {
    SDL_Surface* (*draw)(const std::string& text, int px, bool bold, int wrap, int align);
    int (*width)(const std::string& text, int px, bool bold);
};
/// Null where the platform has no text of its own.
const OwnText* ownText();

} // namespace eng::platform_fonts
