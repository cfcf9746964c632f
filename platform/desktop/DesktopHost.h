// The desktop host: opens web addresses in the user's browser and shares through a web page.
#pragma once
#include "eng/Host.h"

class DesktopHost : public eng::Host {
  public:
    void openPage(const std::string& url) override;
    void share(const std::string& text, const std::string& picture) override;
    void showExtraViews() override;
    void hideExtraViews() override;
};
