// The browser host: web pages in a new tab, sharing through the browser, the page's banner strip.
#pragma once
#include "eng/Host.h"

class WebHost : public eng::Host {
  public:
    bool callStaticVoid(const std::string& hostClass, const std::string& method,
                        const std::string& signature,
                        const std::vector<std::string>& args) override;
};
