#include "eng/JniHelper.h"
#include "eng/Log.h"
#include "eng/Utf16.h"
#include <cstdint>

namespace eng::jni {

namespace {

// Detaches a thread that the helper attached, when that thread ends.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

// Android's jni.h declares AttachCurrentThread with JNIEnv**, the JDK's with void**: the overload
// that fits the header in use is picked at compile time, and a third shape fails to compile.
template <class Vm>
requires requires(Vm* vm, JNIEnv** e) {
    vm->AttachCurrentThread(e, nullptr);
}
jint attachCurrentThread(Vm* vm, JNIEnv** out) {
    return vm->AttachCurrentThread(out, nullptr);
}

template <class Vm>
requires requires(Vm* vm, void** raw) {
    vm->AttachCurrentThread(raw, nullptr);
}
jint attachCurrentThread(Vm* vm, JNIEnv** out) {
    void* raw = nullptr;
    jint rc = vm->AttachCurrentThread(&raw, nullptr);
    *out = static_cast<JNIEnv*>(raw);
    return rc;
}

} // namespace

JniHelper::~JniHelper() {
    // Never attach here: at the process's end the VM may be going down. Unattached, the
    // references go with the process.
    void* raw = nullptr;
    if (classes_.empty() || !vm_ || vm_->GetEnv(&raw, JNI_VERSION_1_6) != JNI_OK) return;
    auto* e = static_cast<JNIEnv*>(raw);
    for (auto& [name, cls] : classes_) e->DeleteGlobalRef(cls);
}

// A class found once is kept: on a thread the VM attached for us, FindClass sees only the
// system's classes, not the app's, so the game's own thread's lookup has to serve them all.
jclass JniHelper::findClass(JNIEnv* e, const std::string& name) const {
    {
        std::lock_guard<std::mutex> lk(mu_);
        auto it = classes_.find(name);
        if (it != classes_.end()) return static_cast<jclass>(e->NewLocalRef(it->second));
    }
    jclass cls = e->FindClass(name.c_str());
    if (!cls) {
        e->ExceptionClear();
        return nullptr;
    }
    if (jobject global = e->NewGlobalRef(cls)) {
        std::lock_guard<std::mutex> lk(mu_);
        if (!classes_.emplace(name, global).second) e->DeleteGlobalRef(global);
    }
    return cls;
}

JNIEnv* JniHelper::env() const {
    if (!vm_) return nullptr;
    void* raw = nullptr;
    jint rc = vm_->GetEnv(&raw, JNI_VERSION_1_6);
    if (rc == JNI_OK) return static_cast<JNIEnv*>(raw);
    if (rc != JNI_EDETACHED) {
        log("JNI: no environment (%d)", static_cast<int>(rc));
        return nullptr;
    }
    JNIEnv* e = nullptr;
    if (attachCurrentThread(vm_, &e) != JNI_OK || !e) {
        log("JNI: cannot attach the thread");
        return nullptr;
    }
    t_attached.vm = vm_;
    return e;
}

bool JniHelper::clearException(JNIEnv* env, const std::string& during) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    log("JNI: exception in %s", during.c_str());
    return true;
}

bool JniHelper::getStaticMethodInfo(StaticMethodInfo& out, const std::string& className,
                                    const std::string& method, const std::string& signature) const {
    out = {};
    JNIEnv* e = env();
    if (!e) return false;
    jclass cls = findClass(e, className);
    if (!cls) {
        log("JNI: no class %s", className.c_str());
        return false;
    }
    jmethodID id = e->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    if (!id) {
        e->ExceptionClear();
        e->DeleteLocalRef(cls);
        log("JNI: no static method %s%s in %s", method.c_str(), signature.c_str(),
            className.c_str());
        return false;
    }
    out.env = e, out.cls = cls, out.method = id;
    return true;
}

// NewStringUTF wants modified UTF-8, which emoji and stray bytes are not: convert ourselves.
jstring JniHelper::newString(JNIEnv* env, std::string_view utf8) {
    std::u16string u = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    if (u.size() > static_cast<size_t>(INT32_MAX)) {
        log("JNI: string too long");
        return nullptr;
    }
    jstring s =
        env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
    if (!s) {
        env->ExceptionClear();
        log("JNI: cannot make a string");
    }
    return s;
}

} // namespace eng::jni
