// Small JNI helper: the calling thread's environment, static method lookup, Java strings.
#pragma once
#include <jni.h>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace eng::jni {

/// What a static call needs. `cls` is a local reference the caller deletes.
struct StaticMethodInfo {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jmethodID method = nullptr;
};

class JniHelper {
  public:
    explicit JniHelper(JavaVM* vm) : vm_(vm) {}
    ~JniHelper();
    JniHelper(const JniHelper&) = delete;
    JniHelper& operator=(const JniHelper&) = delete;
    JavaVM* vm() const { return vm_; }
    /// The calling thread's environment, attaching the thread (and detaching it when the thread
    /// ends) if the VM does not know it yet. Null, with a log line, if that fails.
    JNIEnv* env() const;
    /// Finds a static method of a class ("a/b/C" form). On failure: one log line, no pending
    /// exception, nothing left to release.
    bool getStaticMethodInfo(StaticMethodInfo& out, const std::string& className,
                             const std::string& method, const std::string& signature) const;
    /// A new local Java string from UTF-8 bytes of any quality (invalid bytes arrive as U+FFFD).
    /// Null, with a log line and no pending exception, if the VM cannot make it.
    static jstring newString(JNIEnv* env, std::string_view utf8);
    /// Logs and clears a pending exception; true if there was one.
    static bool clearException(JNIEnv* env, const std::string& during);

  private:
    /// A local reference to the class, or null (no exception left pending).
    jclass findClass(JNIEnv* env, const std::string& name) const;
    JavaVM* vm_;
    mutable std::mutex mu_;
    mutable std::map<std::string, jobject> classes_; // global references
};

} // namespace eng::jni
