// A host bridge that records the calls it gets, for component tests (installed per test).
#pragma once
#include "eng/Host.h"
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class RecordingHost : public eng::Host {
  public:
    struct Call {
        std::string method;
        std::vector<std::string> args;
    };
    /// The recorded calls live outside the host, which the engine owns once installed.
    explicit RecordingHost(std::vector<Call>* calls, std::function<void(const Call&)> seen = {})
        : calls_(calls), seen_(std::move(seen)) {}
    bool callStaticVoid(const std::string&, const std::string& method, const std::string&,
                        const std::vector<std::string>& args) override {
        calls_->push_back({method, args});
        if (seen_) seen_(calls_->back());
        return true;
    }

  private:
    std::vector<Call>* calls_;
    std::function<void(const Call&)> seen_;
};

} // namespace testing_support
