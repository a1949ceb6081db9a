// SPDX-License-Identifier: MIT
// The JNI glue of the library the app's Java part loads: outgoing bridge messages become calls
// of AndroidNDKHelper.RecieveCppMessage, and AndroidNDKHelper.CPPNativeCallHandler feeds
// incoming ones to the bridge.

#include "bridge/ModifiedUtf8.h"
#include "bridge/NativeBridge.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <jni.h>
#include <string>
#include <utility>

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace {

constexpr const char* kHelperClass = "com/quorrelfen/plumtwiggle/AndroidNDKHelper";
constexpr const char* kReceiveMethod = "RecieveCppMessage";
constexpr const char* kReceiveSignature = "(Ljava/lang/String;)V";

JavaVM* g_vm = nullptr;
// Looked up once while loading: FindClass on a thread attached later would search the system
// class loader, which does not know the app's classes.
jclass g_helper = nullptr;

// The engine's log feeds the trace, which is main-thread only; the port may run on any thread.
__attribute__((format(printf, 1, 2))) void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
#if defined(__ANDROID__)
    __android_log_vprint(ANDROID_LOG_WARN, "plumtwiggle", format, args);
#else
    std::fputs("plumtwiggle: jni: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
#endif
    va_end(args);
}

// The calling thread's JNIEnv, attaching a thread the VM does not know for as long as this
// object lives.
class ThreadEnv {
public:
    ThreadEnv() {
        if (!g_vm)
            return;
        void* env = nullptr;
        const jint status = g_vm->GetEnv(&env, JNI_VERSION_1_6);
        if (status == JNI_OK) {
            env_ = static_cast<JNIEnv*>(env);
        } else if (status == JNI_EDETACHED) {
#if defined(__ANDROID__)
            JNIEnv** out = &env_;
#else
            void** out = &env;
#endif
            if (g_vm->AttachCurrentThread(out, nullptr) != JNI_OK) {
                report("cannot attach a thread to the VM");
                return;
            }
#if !defined(__ANDROID__)
            env_ = static_cast<JNIEnv*>(env);
#endif
            attached_ = true;
        } else {
            report("GetEnv failed (%d)", static_cast<int>(status));
        }
    }
    ~ThreadEnv() {
        if (attached_)
            g_vm->DetachCurrentThread();
    }
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;

    JNIEnv* get() const {
        return env_;
    }

private:
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

// Prints and clears a pending Java exception; true if there was one.
bool clearException(JNIEnv* env, const char* during) {
    if (!env->ExceptionCheck())
        return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    report("Java exception during %s", during);
    return true;
}

bool isAscii(const std::string& text) {
    for (const char c : text)
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

class JniPort final : public bridge::BridgePort {
public:
    void deliver(const std::string& json) override {
        // Outgoing text is ASCII-escaped JSON, which NewStringUTF takes as it is; anything
        // else would be invalid modified UTF-8.
        if (!isAscii(json)) {
            report("message with non-ASCII bytes not sent");
            return;
        }
        ThreadEnv threadEnv;
        JNIEnv* env = threadEnv.get();
        if (!env || !g_helper)
            return;
        jmethodID method = env->GetStaticMethodID(g_helper, kReceiveMethod, kReceiveSignature);
        if (!method) {
            env->ExceptionClear();
            report("%s.%s%s is missing, message not sent", kHelperClass, kReceiveMethod,
                   kReceiveSignature);
            return;
        }
        jstring text = env->NewStringUTF(json.c_str());
        if (!text) {
            clearException(env, "NewStringUTF");
            return;
        }
        env->CallStaticVoidMethod(g_helper, method, text);
        clearException(env, kReceiveMethod);
        env->DeleteLocalRef(text);
    }
};

JniPort g_port;

} // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    void* envSlot = nullptr;
    if (vm->GetEnv(&envSlot, JNI_VERSION_1_6) != JNI_OK)
        return JNI_ERR;
    JNIEnv* env = static_cast<JNIEnv*>(envSlot);
    g_vm = vm;
    // Without the helper class the game still runs; only its messages to Java are lost.
    jclass local = env->FindClass(kHelperClass);
    if (!local) {
        env->ExceptionClear();
        report("class %s not found, messages to Java are dropped", kHelperClass);
        return JNI_VERSION_1_6;
    }
    g_helper = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (g_helper)
        bridge::NativeBridge::instance().setPort(&g_port);
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    bridge::NativeBridge& bridge = bridge::NativeBridge::instance();
    if (bridge.port() == &g_port)
        bridge.setPort(nullptr);
    void* envSlot = nullptr;
    if (g_helper && vm->GetEnv(&envSlot, JNI_VERSION_1_6) == JNI_OK)
        static_cast<JNIEnv*>(envSlot)->DeleteGlobalRef(g_helper);
    g_helper = nullptr;
    g_vm = nullptr;
}

// Called by the Java part on any thread: the ad SDKs answer on the UI thread. Messages from a
// thread other than the game's wait for its next frame (NativeBridge::receiveMessageFromJava).
extern "C" JNIEXPORT void JNICALL
Java_com_quorrelfen_plumtwiggle_AndroidNDKHelper_CPPNativeCallHandler(JNIEnv* env, jclass,
                                                                      jstring json) {
    if (!json)
        return;
    const char* chars = env->GetStringUTFChars(json, nullptr);
    if (!chars)
        return; // OutOfMemoryError is pending and reaches the caller
    const jsize length = env->GetStringUTFLength(json);
    std::string text;
    bool converted = false;
    try {
        text = bridge::fromModifiedUtf8(std::string_view(chars, static_cast<std::size_t>(length)));
        converted = true;
    } catch (...) {
    }
    env->ReleaseStringUTFChars(json, chars);
    if (!converted) {
        report("message of %d bytes could not be copied", static_cast<int>(length));
        return;
    }
    // No C++ exception may unwind through the Java frames above.
    try {
        if (!bridge::NativeBridge::instance().receiveMessageFromJava(std::move(text)))
            report("message dropped: the game is not running");
    } catch (const std::exception& e) {
        report("message handling failed: %s", e.what());
    } catch (...) {
        report("message handling failed");
    }
}
