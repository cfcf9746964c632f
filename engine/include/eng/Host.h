// The host bridge: static calls into the app around the game (web pages, share, extra views).
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Host {
  public:
    virtual ~Host() = default;
    /// Calls a static void method of the host class; returns false if it cannot be found.
    virtual bool callStaticVoid(const std::string& hostClass, const std::string& method,
                                const std::string& signature,
                                const std::vector<std::string>& args) = 0;
    static Host* get();
    /// The runtime installs its host; the engine owns it.
    static void install(std::unique_ptr<Host> host);
    /// Takes the installed host back from the engine (null if none).
    static std::unique_ptr<Host> take();
};

} // namespace eng
