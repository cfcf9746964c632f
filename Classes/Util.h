// Small helpers the screens share: picture buttons, text splitting, sound effects, screen density.
#pragma once
#include "eng/Label.h"
#include "eng/Menu.h"
#include <string>
#include <vector>

class Util {
  public:
    Util() = delete;
    /// A button from one picture; held, it shows the same picture at opacity 180. Autoreleased,
    /// not in any menu yet. Null when the picture cannot be loaded.
    static eng::MenuItem* createMenuItem(const char* image,
                                         const eng::MenuItem::Callback& callback);
    /// The pieces between separators, empty ones kept: always one more than there are separators.
    static std::vector<std::string> split(const std::string& text, char sep);
    /// Plays an effect once at full volume.
    static void sound(const char* file);
    /// Sets the effects volume (0..1, for every effect, and it stays set), then plays once.
    static void sound(const char* file, float volume);
    /// A caption of the promotion strip, fitted to its slot as drawn: smaller down to a readable
    /// size, then cut with "…". Autoreleased; null when the label cannot be made.
    static eng::Label* createCaption(const std::string& text);
    /// True when the view's frame is at least 640 device pixels high; false without a view.
    static bool isRetina();
};
