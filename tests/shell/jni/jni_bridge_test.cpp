// The JNI glue on a real VM: the VM loads the glue library itself (System.load in the shell class), so
// the exported entry names, the lookups by name and signature and the thread attachment are the ones a
// phone uses.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/NotificationCenter.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "shell/jni/JniSurface.h"
#include "src/toolkit/utils/ZQString.h"
#include "src/toolkit/utils/ZQUtils.h"

namespace {

// One VM serves the whole process: vm() fills these three on first use and later tests reuse them.
// A JNIEnv is valid only on its own thread, so g_env may be used only by the thread that first
// called vm().
JavaVM* g_vm = nullptr;
JNIEnv* g_env = nullptr;
jclass g_shellClass = nullptr;

JNIEnv* vm() {
    if (g_env) return g_env;
    // The option records hold bare pointers into these two strings, so both must stay alive and
    // unchanged until JNI_CreateJavaVM has returned.
    std::string classPath = std::string("-Djava.class.path=") + HOSPITAL_JNI_CLASSES;
    std::string library = std::string("-Dhospital.jni.library=") + HOSPITAL_JNI_LIBRARY;
    std::vector<JavaVMOption> options(3);
    options[0].optionString = classPath.data();
    options[1].optionString = library.data();
    // Has the VM check the arguments and references of the JNI calls, so misuse by the glue or by
    // these tests is reported.
    options[2].optionString = const_cast<char*>("-Xcheck:jni");
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    // An option the VM does not know makes the creation fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&g_vm, &env, &args) != JNI_OK) return nullptr;
    g_env = static_cast<JNIEnv*>(env);
    // Loading the class loads the glue, whose load hook installs the shell.
    jclass local = g_env->FindClass("zq/utils/ZQUtils");
    if (!local) {
        g_env->ExceptionDescribe();
        return nullptr;
    }
    // The local reference would not outlive its frame or be usable on another thread; the global
    // one stays valid for all later tests.
    g_shellClass = static_cast<jclass>(g_env->NewGlobalRef(local));
    g_env->DeleteLocalRef(local);
    return g_env;
}

// Calls a static method without arguments and copies its text. A Java exception is printed and
// turned into "<exception>", so the comparison in the test fails with a readable value.
std::string callString(const char* method, const char* signature) {
    JNIEnv* env = vm();
    jmethodID id = env->GetStaticMethodID(g_shellClass, method, signature);
    auto result = static_cast<jstring>(env->CallStaticObjectMethod(g_shellClass, id));
    // This check has to come before the string is touched: most JNI functions must not be called
    // while an exception is pending.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        return "<exception>";
    }
    const char* chars = env->GetStringUTFChars(result, nullptr);
    std::string copy(chars);
    env->ReleaseStringUTFChars(result, chars);
    env->DeleteLocalRef(result);
    return copy;
}

// Taking also empties the record, so each call returns what was added since the last one, as
// entries joined by newlines: kind, code, text. An empty text leaves a trailing space, as in "void
// 14 ".
std::string takeCalls() { return callString("takeCalls", "()Ljava/lang/String;"); }

// The variable arguments are read by the JNI signature, so their types and count must match it
// exactly. A failed ASSERT returns from this helper only; the calling test goes on.
void callStatic(const char* method, const char* signature, ...) {
    JNIEnv* env = vm();
    jmethodID id = env->GetStaticMethodID(g_shellClass, method, signature);
    ASSERT_NE(id, nullptr) << method;
    va_list args;
    va_start(args, signature);
    env->CallStaticVoidMethodV(g_shellClass, id, args);
    va_end(args);
    ASSERT_FALSE(env->ExceptionCheck()) << method;
}

// Used before frame(), so that the answer of the shell's thread is already waiting and the test
// does not depend on timing.
void joinAnswers() { callStatic("joinAnswers", "()V"); }

// Reports into variables of the test, because the object itself is gone by the time its
// destruction is checked. Both pointers must be set before an answer or the destructor comes, as
// neither is tested for null.
struct Receiver : eng::Ref {
    void onAnswer(int value, const char* text) { answers->push_back(std::to_string(value) + " " + text); }
    ~Receiver() override { *destroyed = true; }
    std::vector<std::string>* answers = nullptr;
    bool* destroyed = nullptr;
};

// An observer identity for the notification centre.
struct Token : eng::Ref {};

class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(vm(), nullptr) << "the VM could not be created or the shell class not loaded";
        eng::Director::getInstance()->end();
        ZQUtils::resetBridgeState();
        // The result is thrown away on purpose: entries left by an earlier test must not show up
        // in this one's comparison.
        takeCalls();
    }
    void TearDown() override {
        eng::Director::getInstance()->end();
        // Drained after end(), so objects put in the pool while the director shuts down are
        // released too.
        eng::AutoreleasePool::instance().drain();
    }
    static void frame() { eng::Director::getInstance()->stepFrame(1.0 / 60.0); }
};

TEST_F(JniBridgeTest, GameCallsReachTheShellMethodsWithTheirTexts) {
    ZQUtils::openURL("https://hospital-game.example/a b");
    // The null third argument adds nothing to the text: the shell sees "gender,girl" with no
    // trailing comma.
    ZQUtils::umengEvent("gender", "girl", nullptr);
    EXPECT_EQ(ZQUtils::getTemporaryFolderPath(), "answer 40:");
    EXPECT_EQ(ZQUtils::callaction_retstr(28, "welcome|.png"), "answer 28:welcome|.png");
    EXPECT_EQ(takeCalls(),
              "void 1 https://hospital-game.example/a b\n"
              "void 43 gender,girl\n"
              "retstring 40 \n"
              "retstring 28 welcome|.png");
}

TEST_F(JniBridgeTest, ANullAnswerOrAThrowingShellGivesAnEmptyText) {
    EXPECT_EQ(ZQUtils::callaction_retstr(98, "x"), "");
    EXPECT_EQ(ZQUtils::callaction_retstr(99, "x"), "");
    // A pending exception left behind by the glue would spoil the next JNI call, so it has to be
    // cleared there.
    EXPECT_FALSE(vm()->ExceptionCheck());
    // The glue still works after the exception.
    EXPECT_EQ(ZQUtils::callaction_retstr(18, ""), "answer 18:");
}

// Four device questions may cost one query. The difference is compared, as the shell's counter is
// not reset here.
TEST_F(JniBridgeTest, TheDeviceTypeIsAskedOnce) {
    jmethodID count = vm()->GetStaticMethodID(g_shellClass, "deviceTypeQueries", "()I");
    auto queries = [&] {
        const jint n = vm()->CallStaticIntMethod(g_shellClass, count);
        EXPECT_FALSE(vm()->ExceptionCheck());
        return n;
    };
    const jint before = queries();
    EXPECT_EQ(ZQUtils::getDeviceType(), "Android-test");
    EXPECT_TRUE(ZQUtils::isLowPerformanceDevice());
    EXPECT_FALSE(ZQUtils::isSmallScreen());
    EXPECT_EQ(ZQUtils::getDeviceType(), "Android-test");
    EXPECT_EQ(queries() - before, 1);
}

TEST_F(JniBridgeTest, AnAnswerFromAShellThreadReachesTheAskerInTheNextFrame) {
    bool destroyed = false;
    std::vector<std::string> answers;
    auto* receiver = new Receiver();
    receiver->destroyed = &destroyed;
    receiver->answers = &answers;
    ZQUtils::showMessageYesNo("Leave?|Really leave?|Yes|No", 5, receiver, &Receiver::onAnswer);
    // Drops the test's own reference. From here only the bridge's reference keeps the receiver
    // alive, until the answer is delivered.
    receiver->release();  // the asking node goes away before the answer: the bridge keeps it alive
    joinAnswers();
    EXPECT_EQ(takeCalls(), "callback 3 5 Leave?|Really leave?|Yes|No");
    EXPECT_FALSE(destroyed);
    // The shell's thread has answered by now, but the answer is only queued; it is delivered by
    // the frame on the game thread.
    EXPECT_TRUE(answers.empty());
    frame();
    EXPECT_EQ(answers, std::vector<std::string>{"1 chosen:5"});
    EXPECT_TRUE(destroyed);  // let go once answered
}

TEST_F(JniBridgeTest, ANotificationFromAShellThreadIsPostedOnTheGameThread) {
    Token token;
    eng::Ref* observer = &token;
    std::vector<std::string> heard;
    eng::NotificationCenter::instance().addObserver(
        observer, [&](eng::Ref* object) { heard.push_back(static_cast<ZQString*>(object)->getString()); },
        "score");
    // The text is split at the comma: "score" selects the observer and "42" is what it hears.
    callStatic("answerFromThread", "(ILjava/lang/String;I)V", 0, vm()->NewStringUTF("score,42"), 56);
    EXPECT_TRUE(heard.empty());
    frame();
    EXPECT_EQ(heard, std::vector<std::string>{"42"});
    // The observer's callback refers to locals of this test, so it must be removed before they go
    // out of scope.
    eng::NotificationCenter::instance().removeAllObservers(observer);
}

TEST_F(JniBridgeTest, TheStringQueryEntryAnswersEmpty) {
    JNIEnv* env = vm();
    jmethodID id = env->GetStaticMethodID(g_shellClass, "askRetString", "(I)Ljava/lang/String;");
    auto answer = static_cast<jstring>(env->CallStaticObjectMethod(g_shellClass, id, 7));
    ASSERT_FALSE(env->ExceptionCheck());
    // Empty means a real string of length 0, not null, which GetStringUTFLength could not take.
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(env->GetStringUTFLength(answer), 0);
    env->DeleteLocalRef(answer);
}

TEST_F(JniBridgeTest, TheSurfaceEntryLaunchesOnceThenReloadsAndAlwaysSendsAction14) {
    int launches = 0;
    std::string lifecycle;
    // The hooks capture locals by reference; the empty set at the end of the test takes them out
    // again before those locals die.
    hospital::jni::setSurfaceHooks(
        {nullptr, [&] { ++launches; }, [&] { lifecycle += "pause "; }, [&] { lifecycle += "resume "; }});
    int foregrounds = 0;
    Token token;
    eng::Ref* observer = &token;
    eng::NotificationCenter::instance().addObserver(
        observer, [&](eng::Ref*) { ++foregrounds; }, "event_come_to_foreground");

    callStatic("nativeInit", "(II)V", 800, 480);
    ASSERT_NE(eng::Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_EQ(eng::Director::getInstance()->getOpenGLView()->getFrameSize(), eng::Size(800, 480));
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(foregrounds, 0);
    EXPECT_EQ(takeCalls(), "void 14 ");

    // The view exists already, so this call must not launch again but announce the return to the
    // foreground.
    callStatic("nativeInit", "(II)V", 800, 480);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(foregrounds, 1);
    EXPECT_EQ(takeCalls(), "void 14 ");

    // The activity's pause and resume reach the application's background and foreground handlers.
    callStatic("nativeOnPause", "()V");
    callStatic("nativeOnResume", "()V");
    EXPECT_EQ(lifecycle, "pause resume ");

    eng::NotificationCenter::instance().removeAllObservers(observer);
    hospital::jni::setSurfaceHooks({});
}

}  // namespace
