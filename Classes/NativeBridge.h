// The one place that calls into the host app: web and store pages, extra views, sharing.
#pragma once

class NativeBridge {
  public:
    /// Opens a page outside the game; fire and forget.
    static void openPage(const char* url);
    /// Shows the host's extra views (around the result screen).
    static void showExtraViews();
    static void hideExtraViews();
    /// Posts a share message with a picture (a path inside the assets, e.g.
    /// "Retina/twitter_title.png").
    static void share(const char* text, const char* picture);
};
