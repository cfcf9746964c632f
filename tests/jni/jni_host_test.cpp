// The phone's host bridge on a real JVM (started with -Xcheck:jni): the game's calls reach a
// host class with their exact strings, missing classes and methods are harmless, nothing leaks.
#include "Constants.h"
#include "GameSettings.h"
#include "NativeBridge.h"
#include "TestSupport.h"
#include "eng/JniHost.h"
#include "eng/Settings.h"
#include <cstdarg>
#include <mutex>
#include <thread>

namespace {

using testing_support::LogCapture;

// The JVM's own output (-Xcheck:jni's warnings among it), kept for the checks.
std::mutex g_outputMutex;
// Guarded by g_outputMutex, because the JVM may write from threads of its own.
std::string g_output;

// Stands in for the JVM's vfprintf. A message longer than 2047 characters is cut in the buffer,
// while the returned count is still that of the whole message, as vfprintf's callers expect.
jint JNICALL captureOutput(FILE*, const char* format, va_list args) {
    char buf[2048];
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    std::lock_guard<std::mutex> lk(g_outputMutex);
    g_output += buf;
    return n;
}

// Copying out and emptying happen under one lock, so a message is handed out once and none is lost
// between the two steps.
std::string takeOutput() {
    std::lock_guard<std::mutex> lk(g_outputMutex);
    return std::exchange(g_output, {});
}

// One JVM per process, made on first use.
JavaVM* jvm() {
    // The static keeps the result of the single attempt, so a failed start is not tried again. JNI
    // allows one VM per process, which is why all tests share this one and must clear what earlier
    // tests left behind.
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + SKYVOLT_JAVA_CLASSES;
        JavaVMOption options[3] = {};
        options[0].optionString = const_cast<char*>("-Xcheck:jni");
        // The option only points into classPath, which therefore has to live until
        // JNI_CreateJavaVM returns.
        options[1].optionString = classPath.data();
        options[2].optionString = const_cast<char*>("vfprintf");
        options[2].extraInfo = reinterpret_cast<void*>(&captureOutput);
        // JNI_FALSE means an option the JVM does not know makes the start fail instead of being
        // ignored.
        JavaVMInitArgs init{JNI_VERSION_1_8, 3, options, JNI_FALSE};
        JavaVM* made = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&env), &init) != JNI_OK) return made;
        return made;
    }();
    return vm;
}

// GetEnv succeeds only on a thread attached to the VM. The thread that first called jvm() is
// attached by creating it; an unattached thread gets null here.
JNIEnv* mainEnv() {
    void* env = nullptr;
    return jvm() && jvm()->GetEnv(&env, JNI_VERSION_1_8) == JNI_OK ? static_cast<JNIEnv*>(env)
                                                                   : nullptr;
}

// The characters are not promised to end in a zero, so the length comes from GetStringLength.
// Staying in UTF-16 avoids JNI's modified UTF-8, which writes an emoji differently from ordinary
// UTF-8.
std::u16string javaString(JNIEnv* env, jstring s) {
    const jchar* chars = env->GetStringChars(s, nullptr);
    std::u16string out(reinterpret_cast<const char16_t*>(chars),
                       static_cast<size_t>(env->GetStringLength(s)));
    env->ReleaseStringChars(s, chars);
    return out;
}

// What reached the test host since the last look, as UTF-16 (the host's own strings).
std::vector<std::u16string> takeCalls(JNIEnv* env) {
    std::vector<std::u16string> out;
    jclass cls = env->FindClass("skyvolt/test/TestHost");
    if (!cls) return out;
    jmethodID take = env->GetStaticMethodID(cls, "take", "()[Ljava/lang/String;");
    auto calls = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, take));
    EXPECT_FALSE(env->ExceptionCheck());
    for (jsize i = 0; calls && i < env->GetArrayLength(calls); ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(calls, i));
        out.push_back(javaString(env, s));
        // Each element fetched is a new local reference. Without this, reading the 4000 calls of
        // the leak test would pile up as many and set off the very warning that test looks for.
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(calls);
    env->DeleteLocalRef(cls);
    return out;
}

class JniHostTest : public testing::Test {
  protected:
    void SetUp() override {
        env = mainEnv();
        ASSERT_NE(env, nullptr) << "no JVM: is the JDK installed?";
        // The defaults go first and the test class second; the other way round, declareSettings
        // would put the built-in host class back.
        declareSettings();
        useHostClass("skyvolt/test/TestHost");
        eng::Host::install(std::make_unique<eng::jni::JniHost>(jvm()));
        // The JVM and its test host outlive each test, so calls and output left by an earlier one
        // are thrown away before this one starts.
        takeCalls(env);
        takeOutput();
    }
    void TearDown() override { eng::Host::install(nullptr); }
    // The class can be changed after the host is installed: the tests switch it between calls and
    // expect the next call to go to the new one.
    static void useHostClass(const std::string& cls) {
        ASSERT_TRUE(eng::Settings::getInstance().set("host_class", cls));
    }
    JNIEnv* env = nullptr;
};

TEST_F(JniHostTest, EachCallReachesTheHostWithItsExactStrings) {
    ASSERT_TRUE(eng::Settings::getInstance().set("share_url", "https://skyvolt.example/p/"));
    NativeBridge::share(SHARE_TEXT_TITLE.c_str(), "Retina/twitter_title.png");
    NativeBridge::share(SHARE_TEXT_CLEAR.c_str(), "Retina/twitter_clear.png");
    // A link from the network: an emoji (outside the BMP) and a stray byte.
    NativeBridge::openPage("https://x.example/\xF0\x9F\x9A\x80?q=\xFF&r=1");
    NativeBridge::showExtraViews();
    NativeBridge::hideExtraViews();
    NativeBridge::showExtraViews();

    const std::vector<std::u16string> expected = {
        u"btnTweete\u0001ゲームアプリ【ポムくんのフワリン】\nhttps://skyvolt.example/p/\n#ポムくん"
        u"\u0001Retina/twitter_title.png",
        u"btnTweete\u0001ゲームアプリ【ポムくんのフワリン】\nゲームクリア！！\n"
        u"https://skyvolt.example/p/\n#ポムくん\u0001Retina/twitter_clear.png",
        u"showBrowser\u0001https://x.example/\U0001F680?q=\uFFFD&r=1",
        u"showAllJNI",
        u"hideAllJNI",
        u"showAllJNI",
    };
    EXPECT_EQ(takeCalls(env), expected);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(takeOutput(), "") << "-Xcheck:jni has no complaint";
}

TEST_F(JniHostTest, MissingClassOrMethodDoesNothingLogsOneLineAndLeavesNoException) {
    // The lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* hostClass;
        void (*call)();
        const char* line;
    } cases[] = {
        {"skyvolt/test/NoSuchHost", [] { NativeBridge::showExtraViews(); },
         "JNI: no class skyvolt/test/NoSuchHost"},
        {"skyvolt/test/BareHost", [] { NativeBridge::hideExtraViews(); },
         "JNI: no static method hideAllJNI()V in skyvolt/test/BareHost"},
        {"skyvolt/test/BareHost", [] { NativeBridge::share("t", "i.png"); },
         "JNI: no static method btnTweete(Ljava/lang/String;Ljava/lang/String;)V in "
         "skyvolt/test/BareHost"},
        {"not a class name", [] { NativeBridge::openPage("https://x.example/"); },
         "JNI: no class not a class name"},
    };
    for (const Case& c : cases) {
        useHostClass(c.hostClass);
        // A fresh capture for each case, so that comparing with a one-element list proves both the
        // text and that nothing else was logged.
        LogCapture log;
        c.call();
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line}) << c.hostClass;
        // A failed class or method lookup leaves a Java exception pending, and most JNI calls are
        // not allowed until it is cleared.
        EXPECT_FALSE(env->ExceptionCheck()) << c.line;
    }
    // The bridge is whole afterwards.
    useHostClass("skyvolt/test/TestHost");
    NativeBridge::showExtraViews();
    EXPECT_EQ(takeCalls(env), std::vector<std::u16string>{u"showAllJNI"});
    EXPECT_EQ(takeOutput(), "");
}

TEST_F(JniHostTest, ASignatureThatIsNotAllStringsOrDoesNotFitTheArgumentsIsRefused) {
    // Calls the host directly, so that signatures of any shape can be tried. In turn: a parameter
    // that is no string, too few arguments, too many, a result other than void, and a parenthesis
    // that is never closed.
    eng::jni::JniHost host(jvm());
    for (auto [signature, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"(I)V", {"1"}},
             {"(Ljava/lang/String;)V", {}},
             {"(Ljava/lang/String;)V", {"a", "b"}},
             {"()I", {}},
             {"(Ljava/lang/String;", {"a"}}}) {
        LogCapture log;
        EXPECT_FALSE(
            host.callStaticVoid("skyvolt/test/TestHost", {"showBrowser", signature.c_str()}, args))
            << signature;
        EXPECT_EQ(log.lines().size(), 1u) << signature;
    }
    // The refusal has to come before Java is entered, so the test host must have seen nothing.
    EXPECT_TRUE(takeCalls(env).empty());
}

TEST_F(JniHostTest, AHostThatThrowsIsClearedAndTheGameGoesOn) {
    LogCapture log;
    NativeBridge::openPage("throw");
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(log.contains("JNI: exception in showBrowser"));
    NativeBridge::openPage("https://x.example/");
    // Only the second call is listed: the one that threw left no record, and the bridge still
    // worked after it.
    EXPECT_EQ(takeCalls(env), std::vector<std::u16string>{u"showBrowser\u0001https://x.example/"});
    EXPECT_EQ(takeOutput(), "");
}

TEST_F(JniHostTest, AThreadTheVmDoesNotKnowIsAttached) {
    for (int i = 0; i < 2; ++i) {
        std::thread t([] {
            void* e = nullptr;
            // Proves the new thread starts out unknown to the VM, so the call below can only get
            // through if the bridge attaches it.
            EXPECT_EQ(jvm()->GetEnv(&e, JNI_VERSION_1_8), JNI_EDETACHED);
            NativeBridge::hideExtraViews();
        });
        // Joining before takeCalls makes sure the call has reached the host by the time it is
        // read.
        t.join();
    }
    EXPECT_EQ(takeCalls(env), (std::vector<std::u16string>{u"hideAllJNI", u"hideAllJNI"}));
    EXPECT_EQ(takeOutput(), "");
}

TEST_F(JniHostTest, NoLocalReferenceIsLeftOverAThousandCalls) {
    // The check must be able to see a leak: one string left behind per round.
    ASSERT_EQ(env->PushLocalFrame(16), 0);
    // A hundred live references in a frame that asked for room for 16 must draw the warning. If it
    // did not, the empty output expected further down would prove nothing.
    for (int i = 0; i < 100; ++i) env->NewString(reinterpret_cast<const jchar*>(u"x"), 1);
    env->PopLocalFrame(nullptr);
    ASSERT_NE(takeOutput().find("JNI local refs"), std::string::npos)
        << "-Xcheck:jni reports a leak";

    // One reference left behind per round would grow to 1000 in this frame. The rounds also take
    // the paths with a missing method and a missing class, where an early return could skip the
    // clean-up.
    ASSERT_EQ(env->PushLocalFrame(16), 0);
    for (int i = 0; i < 1000; ++i) {
        useHostClass("skyvolt/test/TestHost");
        NativeBridge::share(SHARE_TEXT_TITLE.c_str(), "Retina/twitter_title.png");
        NativeBridge::openPage("https://x.example/\xF0\x9F\x9A\x80\xFF");
        NativeBridge::showExtraViews();
        NativeBridge::hideExtraViews();
        useHostClass("skyvolt/test/BareHost");
        NativeBridge::showExtraViews();
        useHostClass("skyvolt/test/NoSuchHost");
        NativeBridge::showExtraViews();
    }
    env->PopLocalFrame(nullptr);
    EXPECT_EQ(takeOutput(), "");
    // Four calls a round reach TestHost, 4 x 1000 in all; the calls to BareHost and NoSuchHost
    // find nothing to run.
    EXPECT_EQ(takeCalls(env).size(), 4000u);
}

// The names and signatures the host calls are those of the host activity's methods.
TEST(AndroidHost, TheHostsMethodsExistOnTheActivityWithTheirSignatures) {
    JNIEnv* env = mainEnv();
    ASSERT_NE(env, nullptr);
    declareSettings(); // the built-in host class, as shipped
    const std::string activityClass = eng::Settings::getInstance().get("host_class");

    jclass activity = env->FindClass(activityClass.c_str());
    ASSERT_NE(activity, nullptr) << activityClass << " is not the activity's class";
    for (const auto& m : eng::jni::JniHost::methods()) {
        EXPECT_NE(env->GetStaticMethodID(activity, m.name, m.signature), nullptr)
            << m.name << m.signature;
        // A failed lookup leaves an exception pending. Clearing it lets the loop go on and report
        // every method that does not match.
        env->ExceptionClear();
    }
    env->DeleteLocalRef(activity);
}

TEST(AndroidHost, OnlyPicturesInsideTheAssetsAreShared) {
    JNIEnv* env = mainEnv();
    ASSERT_NE(env, nullptr);
    jclass provider = env->FindClass("com/skyvoltgames/skyvolt/AssetShareProvider");
    ASSERT_NE(provider, nullptr);
    jmethodID check = env->GetStaticMethodID(provider, "isShareable", "(Ljava/lang/String;)Z");
    ASSERT_NE(check, nullptr);
    // Refused are steps upward, absolute paths, empty and single-dot segments, backslashes, files
    // that are no pictures, and the empty path.
    struct {
        const char* path;
        bool shared;
    } cases[] = {{"Retina/twitter_title.png", true},
                 {"twitter_clear.png", true},
                 {"../secret.png", false},
                 {"Retina/../../x.png", false},
                 {"/data/x.png", false},
                 {"Retina//x.png", false},
                 {"Retina/./x.png", false},
                 {"res/createTable.sql", false},
                 {"Retina\\x.png", false},
                 {"", false}};
    for (auto& c : cases) {
        jstring s = env->NewStringUTF(c.path);
        EXPECT_EQ(env->CallStaticBooleanMethod(provider, check, s) == JNI_TRUE, c.shared) << c.path;
        // Checked apart from the result, since a method that threw could otherwise pass for one
        // that answered no.
        EXPECT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(provider);
}

} // namespace
