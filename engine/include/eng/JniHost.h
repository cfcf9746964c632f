// The phone's host: static void methods of the host activity (the `host_class` setting),
// called through JNI.
#pragma once
#include "eng/Host.h"
#include "eng/JniHelper.h"
#include <span>
#include <vector>

namespace eng::jni {

class JniHost : public Host {
  public:
    explicit JniHost(JavaVM* vm) : helper_(vm) {}
    void openPage(const std::string& url) override;
    void share(const std::string& text, const std::string& picture) override;
    void showExtraViews() override;
    void hideExtraViews() override;

    /// A static void method and its JNI signature.
    struct Method {
        const char* name;
        const char* signature;
    };
    /// Every method of the host class that the calls above use.
    static std::span<const Method> methods();

    /// Calls a static void method of `hostClass`; false if it cannot be made. Only String
    /// parameters are supported; a signature of any other shape, or one whose count differs
    /// from `args`, is refused with a log line.
    bool callStaticVoid(const std::string& hostClass, const Method& method,
                        const std::vector<std::string>& args);

  private:
    void call(const Method& method, const std::vector<std::string>& args);
    JniHelper helper_;
};

} // namespace eng::jni
