// Finding the phone's fonts the way Android documents it (Android builds only).
#pragma once
#include <string>

namespace eng::android_fonts {

struct FoundFont {
    std::string path; // "" when nothing was found
    int index = 0;
    const char* how = ""; // where it came from, for the log
};

/// A bold sans-serif face for Latin text, or one for Japanese: the NDK's font matcher (Android
/// 10 and later), else the system's font configuration, else the font shipped in the assets,
/// which covers kana and the everyday kanji. The files found can be opened.
FoundFont findFont(bool japanese);

} // namespace eng::android_fonts
