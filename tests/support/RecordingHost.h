// A host bridge that records the calls it gets, for component tests (installed per test).
#pragma once
#include "eng/Host.h"
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

class RecordingHost : public eng::Host {
  public:
    struct Call {
        std::string method;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };
    /// The recorded calls live outside the host, which the engine owns once installed.
    explicit RecordingHost(std::vector<Call>* calls, std::function<void(const Call&)> seen = {})
        : calls_(calls), seen_(std::move(seen)) {}
    void openPage(const std::string& url) override { record("openPage", {url}); }
    void share(const std::string& text, const std::string& picture) override {
        record("share", {text, picture});
    }
    void showExtraViews() override { record("showExtraViews", {}); }
    void hideExtraViews() override { record("hideExtraViews", {}); }

  private:
    void record(const char* method, std::vector<std::string> args) {
        calls_->push_back({method, std::move(args)});
        if (seen_) seen_(calls_->back());
    }
    std::vector<Call>* calls_;
    std::function<void(const Call&)> seen_;
};

inline std::ostream& operator<<(std::ostream& os, const RecordingHost::Call& c) {
    os << c.method << "(";
    for (size_t i = 0; i < c.args.size(); ++i) os << (i ? ", " : "") << '"' << c.args[i] << '"';
    return os << ")";
}

} // namespace testing_support
