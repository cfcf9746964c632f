// The desktop host: opens web addresses in the user's browser and shares through a web page.
#pragma once
#include "eng/Host.h"

class DesktopHost : public eng::Host {
  public:
    bool callStaticVoid(const std::string& hostClass, const std::string& method,
                        const std::string& signature,
                        const std::vector<std::string>& args) override;
};
