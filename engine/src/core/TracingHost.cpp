/*
 * Wraps a host so that each call is written to the trace and then passed to the inner host, which
 * the wrapper owns and whose result it returns.
 */
#include "core/TracingHost.h"
#include "eng/Trace.h"
#include <utility>

namespace eng {

namespace {

class TracingHost : public Host {
  public:
    explicit TracingHost(std::unique_ptr<Host> inner) : inner_(std::move(inner)) {}
    bool callStaticVoid(const std::string& hostClass, const std::string& method,
                        const std::string& signature,
                        const std::vector<std::string>& args) override {
        // Event values are raw JSON, so the array is built here: a and b become ["a","b"].
        std::string a = "[";
        for (size_t i = 0; i < args.size(); ++i) a += (i ? "," : "") + Trace::quote(args[i]);
        Trace::getInstance().event("host", {{"method", Trace::quote(method)}, {"args", a + "]"}});
        // With no inner host the call reports success.
        return inner_ ? inner_->callStaticVoid(hostClass, method, signature, args) : true;
    }

  private:
    std::unique_ptr<Host> inner_;
};

} // namespace

std::unique_ptr<Host> makeTracingHost(std::unique_ptr<Host> inner) {
    return std::make_unique<TracingHost>(std::move(inner));
}

} // namespace eng
