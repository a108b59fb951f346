#pragma once
// The platform shell of a phone: the three static methods of the shell class zq/utils/ZQUtils, looked up
// by name and signature at every call (the shell may be replaced while the game runs). A missing class
// or method, or a Java exception, makes the call do nothing (or answer ""), with a log line.
//
// Calls may come from any thread; a thread the VM does not know is attached on first use and detached
// when it ends.
#include <jni.h>

#include <string>

#include "src/toolkit/utils/PlatformShell.h"

namespace hospital::jni {

class JniShell final : public PlatformShell {
public:
    static JniShell& instance();

    // Stored when the library is loaded.
    void setJavaVM(JavaVM* vm);
    JavaVM* getJavaVM() const;
    // The calling thread's environment, attaching the thread when needed; null without a VM.
    JNIEnv* env() const;

    void actionVoid(int action, const std::string& text) override;
    void actionVoidCallback(int action, int tag, const std::string& text) override;
    std::string actionRetString(int action, const std::string& text) override;

    static constexpr const char* kClassName = "zq/utils/ZQUtils";

private:
    JniShell() = default;
    // The class and the static method, or false (with any pending exception cleared and a log line).
    bool lookUp(JNIEnv* env, const char* method, const char* signature, jclass& cls, jmethodID& id) const;

    JavaVM* m_vm = nullptr;
};

// A copy of a Java string as UTF-8 ("" for null).
std::string toStdString(JNIEnv* env, jstring text);

}  // namespace hospital::jni
