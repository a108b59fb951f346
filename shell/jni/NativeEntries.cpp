// The native entries a phone shell calls: the library's load hook, the surface entry, and the bridge's
// two entries. Their names follow the shell class zq/utils/ZQUtils.
#include <jni.h>

#include "shell/jni/JniShell.h"
#include "shell/jni/JniSurface.h"
#include "src/toolkit/utils/ZQUtils.h"

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    hospital::jni::JniShell::instance().setJavaVM(vm);
    PlatformShell::setCurrent(&hospital::jni::JniShell::instance());
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNI_OnUnload(JavaVM* /*vm*/, void* /*reserved*/) {
    if (PlatformShell::current() == &hospital::jni::JniShell::instance()) PlatformShell::setCurrent(nullptr);
    hospital::jni::JniShell::instance().setJavaVM(nullptr);
}

// The rendering surface was created (on the rendering thread, which is the game thread).
JNIEXPORT void JNICALL Java_zq_utils_ZQUtils_nativeInit(JNIEnv* /*env*/, jclass /*cls*/, jint width, jint height) {
    hospital::jni::surfaceCreated(width, height);
}

// The shell's activity paused and resumed (on the rendering thread).
JNIEXPORT void JNICALL Java_zq_utils_ZQUtils_nativeOnPause(JNIEnv* /*env*/, jclass /*cls*/) {
    hospital::jni::applicationPaused();
}

JNIEXPORT void JNICALL Java_zq_utils_ZQUtils_nativeOnResume(JNIEnv* /*env*/, jclass /*cls*/) {
    hospital::jni::applicationResumed();
}

// An answer of the shell; any thread.
JNIEXPORT void JNICALL Java_zq_utils_ZQUtils_cppcallback(JNIEnv* env, jclass /*cls*/, jint value, jstring text,
                                                         jint action) {
    const std::string copy = hospital::jni::toStdString(env, text);
    ZQUtils::cppcallback(value, copy.c_str(), action);
}

JNIEXPORT jstring JNICALL Java_zq_utils_ZQUtils_javaActionRetString(JNIEnv* env, jclass /*cls*/, jint query) {
    return env->NewStringUTF(ZQUtils::javaActionRetString(query).c_str());
}

}  // extern "C"
