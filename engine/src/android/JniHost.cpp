#include "eng/JniHost.h"
#include "eng/Log.h"
#include "eng/Settings.h"

namespace eng::jni {

namespace {

constexpr JniHost::Method kShowBrowser{"showBrowser", "(Ljava/lang/String;)V"};
constexpr JniHost::Method kShare{"btnTweete", "(Ljava/lang/String;Ljava/lang/String;)V"};
constexpr JniHost::Method kShowViews{"showAllJNI", "()V"};
constexpr JniHost::Method kHideViews{"hideAllJNI", "()V"};
constexpr JniHost::Method kAll[] = {kShowBrowser, kShare, kShowViews, kHideViews};

// Counts the String parameters of "(Ljava/lang/String;...)V"; -1 for any other shape.
int stringParameters(const std::string& signature) {
    static const std::string kString = "Ljava/lang/String;";
    if (signature.size() < 3 || signature.front() != '(' ||
        signature.compare(signature.size() - 2, 2, ")V") != 0)
        return -1;
    size_t pos = 1, end = signature.size() - 2;
    int n = 0;
    while (pos < end) {
        if (signature.compare(pos, kString.size(), kString) != 0) return -1;
        pos += kString.size();
        ++n;
    }
    return pos == end ? n : -1;
}

} // namespace

void JniHost::openPage(const std::string& url) {
    call(kShowBrowser, {url});
}
void JniHost::share(const std::string& text, const std::string& picture) {
    call(kShare, {text, picture});
}
void JniHost::showExtraViews() {
    call(kShowViews, {});
}
void JniHost::hideExtraViews() {
    call(kHideViews, {});
}

std::span<const JniHost::Method> JniHost::methods() {
    return kAll;
}

// A missing class or method is one log line: the game carries on either way. The class is read
// at each call, as settings are loaded after the host is made.
void JniHost::call(const Method& method, const std::vector<std::string>& args) {
    callStaticVoid(Settings::getInstance().get("host_class"), method, args);
}

bool JniHost::callStaticVoid(const std::string& hostClass, const Method& method,
                             const std::vector<std::string>& args) {
    const std::string signature = method.signature;
    if (stringParameters(signature) != static_cast<int>(args.size())) {
        log("JNI: %s%s does not take %zu strings", method.name, method.signature, args.size());
        return false;
    }
    StaticMethodInfo m;
    if (!helper_.getStaticMethodInfo(m, hostClass, method.name, signature)) return false;
    std::vector<jvalue> values(args.size());
    size_t made = 0;
    for (; made < args.size(); ++made) {
        jstring s = JniHelper::newString(m.env, args[made]);
        if (!s) break;
        values[made].l = s;
    }
    const bool complete = made == args.size();
    if (complete) {
        m.env->CallStaticVoidMethodA(m.cls, m.method, values.data());
        // The host must not throw; if it does anyway, the game goes on without a pending
        // exception that would poison every later JNI call.
        JniHelper::clearException(m.env, method.name);
    }
    for (size_t i = 0; i < made; ++i) m.env->DeleteLocalRef(values[i].l);
    m.env->DeleteLocalRef(m.cls);
    return complete;
}

} // namespace eng::jni
