/*
 * Carries the game's calls to static methods of a Java class through JNI. Each of the three action
 * methods takes the same path: env finds or attaches the thread's environment, lookUp resolves
 * class and method, the text becomes a Java string, and clearException runs after the call. Local
 * references are deleted by hand, because on a thread that stays in native code nothing else frees
 * them until it detaches.
 */
#include "shell/jni/JniShell.h"

#include <atomic>

#include "engine/base/Log.h"

namespace hospital::jni {

namespace {

constexpr const char* kTag = "ZQUtils";
// Written by setJavaVM and read from other threads; the release store and acquire load pair up, so
// a reader that sees the pointer also sees what was written before it.
std::atomic<JavaVM*> g_vm{nullptr};

// Detaches a thread this glue attached when the thread ends (the VM must not keep dead threads).
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};

// A pending exception must be cleared before most other JNI calls are allowed, so this comes ahead
// of the clean-up in the callers. True means the call's result must not be used.
bool clearException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    eng::log(kTag, "%s: %s", what, "the shell threw; the call is dropped");
    return true;
}

}  // namespace

JniShell& JniShell::instance() {
    static JniShell shell;
    return shell;
}

void JniShell::setJavaVM(JavaVM* vm) { g_vm.store(vm, std::memory_order_release); }

JavaVM* JniShell::getJavaVM() const { return g_vm.load(std::memory_order_acquire); }

JNIEnv* JniShell::env() const {
    JavaVM* vm = getJavaVM();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    // Returns before the guard below is touched, so a thread that was attached elsewhere is not
    // detached by this code.
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        eng::log(kTag, "%s: %s", "JniShell", "cannot attach the thread to the VM");
        return nullptr;
    }
    // Built the first time a thread gets here; its destructor detaches that thread when it ends.
    thread_local AttachedThread attached;
    attached.vm = vm;
    return env;
}

// On success the caller owns cls and must delete it; on failure there is nothing left to release.
bool JniShell::lookUp(JNIEnv* env, const char* method, const char* signature, jclass& cls, jmethodID& id) const {
    cls = env->FindClass(kClassName);
    if (!cls) {
        env->ExceptionClear();
        eng::log(kTag, "%s: %s", method, "the shell class is missing");
        return false;
    }
    id = env->GetStaticMethodID(cls, method, signature);
    if (!id) {
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        eng::log(kTag, "%s: %s", method, "the shell method is missing");
        return false;
    }
    return true;
}

void JniShell::actionVoid(int action, const std::string& text) {
    JNIEnv* e = env();
    jclass cls = nullptr;
    jmethodID id = nullptr;
    if (!e || !lookUp(e, "cpp_actionvoid", "(ILjava/lang/String;)V", cls, id)) return;
    jstring arg = e->NewStringUTF(text.c_str());
    // A null string means NewStringUTF failed with an exception pending; the call is skipped and
    // clearException drops the exception.
    if (arg) e->CallStaticVoidMethod(cls, id, static_cast<jint>(action), arg);
    clearException(e, "cpp_actionvoid");
    if (arg) e->DeleteLocalRef(arg);
    e->DeleteLocalRef(cls);
}

void JniShell::actionVoidCallback(int action, int tag, const std::string& text) {
    JNIEnv* e = env();
    jclass cls = nullptr;
    jmethodID id = nullptr;
    if (!e || !lookUp(e, "cpp_actionvoid_callback", "(IILjava/lang/String;)V", cls, id)) return;
    jstring arg = e->NewStringUTF(text.c_str());
    if (arg) e->CallStaticVoidMethod(cls, id, static_cast<jint>(action), static_cast<jint>(tag), arg);
    clearException(e, "cpp_actionvoid_callback");
    if (arg) e->DeleteLocalRef(arg);
    e->DeleteLocalRef(cls);
}

std::string JniShell::actionRetString(int action, const std::string& text) {
    JNIEnv* e = env();
    jclass cls = nullptr;
    jmethodID id = nullptr;
    if (!e || !lookUp(e, "cpp_action_retstring", "(ILjava/lang/String;)Ljava/lang/String;", cls, id)) return {};
    std::string result;
    jstring arg = e->NewStringUTF(text.c_str());
    if (arg) {
        auto answer = static_cast<jstring>(e->CallStaticObjectMethod(cls, id, static_cast<jint>(action), arg));
        // The exception test comes first, so the answer is converted only after a call that
        // returned normally.
        if (!clearException(e, "cpp_action_retstring") && answer) result = toStdString(e, answer);
        if (answer) e->DeleteLocalRef(answer);
        e->DeleteLocalRef(arg);
    } else {
        clearException(e, "cpp_action_retstring");
    }
    e->DeleteLocalRef(cls);
    return result;
}

std::string toStdString(JNIEnv* env, jstring text) {
    if (!env || !text) return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return {};
    }
    // Copied before the release, after which chars is no longer valid.
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

}  // namespace hospital::jni
