// The app around the game: web pages, sharing, the extra views beside the game area.
#pragma once
#include <memory>
#include <string>

namespace eng {

class Host {
  public:
    virtual ~Host() = default;
    /// Opens a web page outside the game; fire and forget.
    virtual void openPage(const std::string& url) = 0;
    /// Shares a text with a picture named from the asset root ("Retina/twitter_title.png").
    virtual void share(const std::string& text, const std::string& picture) = 0;
    /// The host's own views around the game (the phone's banner, the desktop's strip).
    virtual void showExtraViews() = 0;
    virtual void hideExtraViews() = 0;

    static Host* get();
    /// The runtime installs its host; the engine owns it.
    static void install(std::unique_ptr<Host> host);
    /// Takes the installed host back from the engine (null if none).
    static std::unique_ptr<Host> take();
    /// A host that writes each call to the trace as a "host" event, then makes it on `inner`;
    /// with a null `inner` it only records, as headless runs do.
    static std::unique_ptr<Host> traced(std::unique_ptr<Host> inner);
};

} // namespace eng
