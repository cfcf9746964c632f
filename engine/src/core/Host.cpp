#include "eng/Host.h"

namespace eng {

namespace {
std::unique_ptr<Host>& slot() {
    static std::unique_ptr<Host> h;
    return h;
}
} // namespace

Host* Host::get() {
    return slot().get();
}
void Host::install(std::unique_ptr<Host> host) {
    slot() = std::move(host);
}
std::unique_ptr<Host> Host::take() {
    return std::move(slot());
}

} // namespace eng
