// The browser host: web pages in a new tab, sharing through the browser, the page's banner strip.
#pragma once
#include "eng/Host.h"

class WebHost : public eng::Host {
  public:
    void openPage(const std::string& url) override;
    void share(const std::string& text, const std::string& picture) override;
    void showExtraViews() override;
    void hideExtraViews() override;
};
