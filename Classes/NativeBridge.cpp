#include "NativeBridge.h"
#include "eng/Host.h"
#include <string>

// Without a host the calls are nothing: the game carries on either way.

namespace {
std::string text(const char* s) {
    return s ? s : "";
}
} // namespace

void NativeBridge::openPage(const char* url) {
    if (eng::Host* host = eng::Host::get()) host->openPage(text(url));
}

void NativeBridge::showExtraViews() {
    if (eng::Host* host = eng::Host::get()) host->showExtraViews();
}

void NativeBridge::hideExtraViews() {
    if (eng::Host* host = eng::Host::get()) host->hideExtraViews();
}

void NativeBridge::share(const char* message, const char* picture) {
    if (eng::Host* host = eng::Host::get()) host->share(text(message), text(picture));
}
