// The phone's host: static void methods of the host activity, called through JNI.
#pragma once
#include "eng/Host.h"
#include "eng/JniHelper.h"

namespace eng::jni {

class JniHost : public Host {
  public:
    explicit JniHost(JavaVM* vm) : helper_(vm) {}
    /// Only String parameters are supported; a signature of any other shape, or one whose
    /// count differs from `args`, is refused with a log line.
    bool callStaticVoid(const std::string& hostClass, const std::string& method,
                        const std::string& signature,
                        const std::vector<std::string>& args) override;

  private:
    JniHelper helper_;
};

} // namespace eng::jni
