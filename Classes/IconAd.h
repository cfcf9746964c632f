// The strip of promotion icons along the bottom of the title screen: a downloaded list with a
// weighted random fill, or four built-in icons when the download fails.
#pragma once
#include "eng/Engine.h"
#include <functional>
#include <string>
#include <vector>

class IconAd : public eng::Sprite {
  public:
    /// Indices into the entries of the list, one per copy (weight copies of each entry).
    using Pool = std::vector<size_t>;
    /// Non-negative draws, as lrand48 gives.
    using RandomSource = std::function<long()>;
    /// A list's body as read: what the panel is filled from. Made without touching the panel,
    /// so that it can be made off the main loop.
    struct List {
        /// The entries read before the list ended (a short or overlong line, or a full pool).
        int lines = 0;
        /// The fields of the first two entries, which may be placed directly.
        std::vector<std::vector<std::string>> leading;
        /// The entries of positive weight, and the pool of their copies.
        std::vector<std::string> entries;
        Pool pool;
    };
    /// Reads a list's body; safe on any thread.
    static List readList(const char* data, size_t len);

    /// The strip's background, anchored at its bottom centre on the screen's bottom edge.
    /// Autoreleased; null if "icon_back.png" cannot be loaded.
    static IconAd* create();
    /// Starts the download of the icon list; the request keeps the panel alive until answered.
    void showIcon();
    /// The list's answer: direct placements and the random fill, or the fallback on failure.
    void onHttpRequest(eng::HttpClient* client, eng::HttpResponse* response);
    /// The list's body: direct placements and the random fill.
    void fillFromList(const char* data, size_t len);
    /// The same from a list already read.
    void fillFromList(List list);
    /// Places one more tile drawn from the pool (a fresh copy per call); places none when the
    /// pool cannot offer a name that is not shown yet.
    void randomIcon(Pool pool);
    /// The four built-in buttons and captions.
    void localIcon();
    /// One caption, centred at (x, y) in the panel.
    void localName(const std::string& text, float x, float y);

    /// The fonts the captions draw with, for the screens that show the strip or lead to it.
    static std::vector<eng::FontUse> captionFonts();

    /// Replaces the random source of every panel (tests); an empty function restores lrand48.
    static void setRandomSource(RandomSource source);

    int getIconCount() const { return iconCount; }
    const std::vector<std::string>& getDispNames() const { return dispNames; }

  protected:
    IconAd() = default;

  private:
    void placeTile(const std::vector<std::string>& fields);
    static long draw();

    int iconCount = 0;
    // The list came over HTTPS: so must its pictures.
    bool httpsOnly = false;
    std::vector<std::string> dispNames;
    // The entry lines of the current list; the pool indexes them instead of copying lines.
    std::vector<std::string> entries;
};
