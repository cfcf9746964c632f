#include "NativeBridge.h"
#include "eng/Host.h"
#include "eng/Settings.h"

namespace {

// A missing host, class or method is silently nothing: the game carries on either way.
void call(const char* method, const char* signature, std::vector<std::string> args) {
    eng::Host* host = eng::Host::get();
    if (!host) return;
    host->callStaticVoid(eng::Settings::getInstance().get("host_class"), method, signature, args);
}

std::string text(const char* s) {
    return s ? s : "";
}

} // namespace

void NativeBridge::showBrowser(const char* url) {
    call("showBrowser", "(Ljava/lang/String;)V", {text(url)});
}

void NativeBridge::showAll() {
    call("showAllJNI", "()V", {});
}

void NativeBridge::hideAll() {
    call("hideAllJNI", "()V", {});
}

void NativeBridge::btnTweete(const char* message, const char* image) {
    call("btnTweete", "(Ljava/lang/String;Ljava/lang/String;)V", {text(message), text(image)});
}
