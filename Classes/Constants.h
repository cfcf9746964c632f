// Names shared by every source file of the game: the short name, fonts, sounds, share texts.
#pragma once
#include "eng/Settings.h"
#include <string>

inline constexpr const char* APP_NAME = "skyvolt";
/// The game's name as its title screen shows it (the desktop window's title).
inline constexpr const char* GAME_TITLE = "ポムくんのフワリン";
/// Stages 1 to this; the last one leads to the clear screen.
inline constexpr int STAGE_COUNT = 20;
inline constexpr const char* FONT_BOLD = "Arial-BoldMT";
/// The promotion strip's captions, in design pixels: the size, the smallest a long caption
/// shrinks to, and the width of a slot (the icons' pitch).
inline constexpr float CAPTION_SIZE = 10;
inline constexpr float CAPTION_MIN_SIZE = 8;
inline constexpr float CAPTION_WIDTH = 77;

inline constexpr const char* SOUND_CLICK = "cursor27.wav";
inline constexpr const char* SOUND_CLAP = "Clapping_short.mp3";
inline constexpr const char* SOUND_FIRE_1 = "fire00.wav";
inline constexpr const char* SOUND_FIRE_2 = "fire01.wav";
inline constexpr const char* SOUND_BOMB = "bom17_b.wav";
inline constexpr const char* SOUND_CLEAR = "power32.wav";
inline constexpr const char* SOUND_MISS = "fm007.wav";

/// The game's web page; a setting so that it can change without a rebuild.
inline std::string shareUrl() {
    return eng::Settings::getInstance().get("share_url");
}

/// Share text of the title screen (UTF-8, lines joined by "\n", none at the end).
inline std::string shareTextTitle() {
    return std::string("ゲームアプリ【ポムくんのフワリン】\n") + shareUrl() + "\n#ポムくん";
}

/// Share text of the clear screen (UTF-8, lines joined by "\n", none at the end).
inline std::string shareTextClear() {
    return std::string("ゲームアプリ【ポムくんのフワリン】\nゲームクリア！！\n") + shareUrl() +
           "\n#ポムくん";
}

// The share texts read a setting, so they are built when used.
#define SHARE_TEXT_TITLE shareTextTitle()
#define SHARE_TEXT_CLEAR shareTextClear()
