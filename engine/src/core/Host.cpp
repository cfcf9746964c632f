/*
 * Holds the one installed Host, which callers reach through get, and offers a wrapper that writes
 * each call to the trace before passing it on. Wrapping an installed host means taking it out,
 * handing it to traced and installing the result.
 */
#include "eng/Host.h"
#include "eng/Trace.h"
#include <initializer_list>

namespace eng {

namespace {

std::unique_ptr<Host>& slot() {
    static std::unique_ptr<Host> h;
    return h;
}

// Recorded runs name the calls as the phone's host activity does, so traces stay comparable
// across versions.
class TracingHost : public Host {
  public:
    // `inner` may be null: calls are then recorded and go no further.
    explicit TracingHost(std::unique_ptr<Host> inner) : inner_(std::move(inner)) {}
    void openPage(const std::string& url) override {
        record("showBrowser", {url});
        if (inner_) inner_->openPage(url);
    }
    void share(const std::string& text, const std::string& picture) override {
        record("btnTweete", {text, picture});
        if (inner_) inner_->share(text, picture);
    }
    void showExtraViews() override {
        record("showAllJNI", {});
        if (inner_) inner_->showExtraViews();
    }
    void hideExtraViews() override {
        record("hideAllJNI", {});
        if (inner_) inner_->hideExtraViews();
    }

  private:
    static void record(const char* method, std::initializer_list<std::string> args) {
        std::string list = "[";
        // The list holds just "[" before the first argument, so its size tells whether a comma is
        // due: no arguments give [], two give both quoted with one comma between.
        for (const std::string& a : args) list += (list.size() > 1 ? "," : "") + Trace::quote(a);
        Trace::getInstance().event("host",
                                   {{"method", Trace::quote(method)}, {"args", list + "]"}});
    }
    std::unique_ptr<Host> inner_;
};

} // namespace

Host* Host::get() {
    return slot().get();
}
void Host::install(std::unique_ptr<Host> host) {
    slot() = std::move(host);
}
std::unique_ptr<Host> Host::take() {
    // Ownership moves to the caller and the slot is left empty, so get returns null until the next
    // install.
    return std::move(slot());
}
std::unique_ptr<Host> Host::traced(std::unique_ptr<Host> inner) {
    return std::make_unique<TracingHost>(std::move(inner));
}

} // namespace eng
