// SPDX-License-Identifier: MIT
// Test only: the native side of com.quorrelfen.plumtwiggle.BridgeHarness. It drives a headless
// engine inside libplumtwiggle.so (linked against it, so there is one bridge and one engine)
// while the JVM test sends messages both ways through the real JNI glue.

#include "HeadlessBackend.h"
#include "bridge/NativeBridge.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

#include <cstdlib>
#include <filesystem>
#include <jni.h>
#include <memory>
#include <string>
#include <thread>

namespace {

// Keeps one engine alive between JNI calls, so a JVM test can step it frame by frame and watch
// messages cross the bridge. start has to come first: registering, running a frame and counting
// read g_harness without checking it. A registered callback counts its call and sends its
// parameters back as "echo". Another entry point delivers from a fresh native thread, and stop
// takes it all down, after which start can build a new harness.
const char* const kGroup = "Test";

struct Harness {
    std::filesystem::path root;
    engine::HeadlessBackend backend;
    std::unique_ptr<engine::Engine> engine;
    engine::Layer* layer = nullptr; // held by the running scene
    int callbacks = 0;
};
std::unique_ptr<Harness> g_harness;

// A null string, or one whose characters the VM can't supply, becomes an empty one. The characters
// are copied before the release, which ends the pointer's life.
std::string toString(JNIEnv* env, jstring text) {
    if (!text)
        return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars)
        return {};
    std::string out(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

} // namespace

extern "C" JNIEXPORT void JNICALL Java_com_quorrelfen_plumtwiggle_BridgeHarness_start(JNIEnv*,
                                                                                      jclass) {
    auto harness = std::make_unique<Harness>();
    std::string pattern = (std::filesystem::temp_directory_path() / "pt-jni-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so pattern then holds the real folder's name, such as
    // pt-jni-a1B2c3.
    if (!mkdtemp(pattern.data()))
        std::abort();
    harness->root = pattern;
    std::filesystem::create_directories(harness->root / "content");
    harness->engine = std::make_unique<engine::Engine>(
        engine::EngineConfig{(harness->root / "content").string() + "/",
                             (harness->root / "writable").string() + "/", &harness->backend});
    engine::Scene* scene = engine::Scene::create();
    harness->layer = engine::Layer::create();
    scene->addChild(harness->layer);
    harness->engine->director().runWithScene(scene);
    harness->engine->director().mainLoop();
    g_harness = std::move(harness);
}

extern "C" JNIEXPORT void JNICALL
Java_com_quorrelfen_plumtwiggle_BridgeHarness_register(JNIEnv* env, jclass, jstring name) {
    bridge::NativeBridge::instance().addCallback(
        kGroup, toString(env, name),
        [](engine::Node*, const bridge::BridgeValue& params) {
            ++g_harness->callbacks;
            bridge::SendMessageWithParams("echo", params);
        },
        g_harness->layer);
}

extern "C" JNIEXPORT void JNICALL Java_com_quorrelfen_plumtwiggle_BridgeHarness_frame(JNIEnv*,
                                                                                      jclass) {
    g_harness->engine->director().mainLoop();
}

extern "C" JNIEXPORT jint JNICALL
Java_com_quorrelfen_plumtwiggle_BridgeHarness_callbackCount(JNIEnv*, jclass) {
    return g_harness->callbacks;
}

// Returns 0 on success, 1 without a VM, 2 without a port, 3 if the new thread was already attached
// and 4 if it still is after the delivery. A JNIEnv serves only its own thread, so the thread gets
// the VM instead, and the name is turned into text before it starts.
extern "C" JNIEXPORT jint JNICALL
Java_com_quorrelfen_plumtwiggle_BridgeHarness_sendFromNativeThread(JNIEnv* env, jclass,
                                                                   jstring name) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK)
        return 1;
    bridge::BridgePort* port = bridge::NativeBridge::instance().port();
    if (!port)
        return 2;
    const bridge::BridgeValue params(bridge::BridgeValue::Dictionary{{"thread", "native"}});
    const std::string text = bridge::NativeBridge::serialise(toString(env, name), &params);
    jint result = 0;
    // The lambda works on this call's locals by reference; the join keeps them alive until it ends
    // and makes result readable afterwards.
    std::thread([&] {
        void* threadEnv = nullptr;
        if (vm->GetEnv(&threadEnv, JNI_VERSION_1_6) != JNI_EDETACHED) {
            result = 3;
            return;
        }
        port->deliver(text);
        if (vm->GetEnv(&threadEnv, JNI_VERSION_1_6) != JNI_EDETACHED)
            result = 4; // the port left the thread attached
    }).join();
    return result;
}

extern "C" JNIEXPORT void JNICALL Java_com_quorrelfen_plumtwiggle_BridgeHarness_stop(JNIEnv*,
                                                                                     jclass) {
    if (!g_harness)
        return;
    // The callbacks go first, as they use g_harness and were registered with its layer. The engine
    // goes before its folder is deleted and before the backend it points to. A failed deletion
    // lands in ec and is ignored.
    bridge::NativeBridge::instance().removeCallbacksInGroup(kGroup);
    g_harness->engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(g_harness->root, ec);
    g_harness.reset();
}
