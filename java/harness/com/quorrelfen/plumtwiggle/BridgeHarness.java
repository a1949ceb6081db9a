// SPDX-License-Identifier: MIT
package com.quorrelfen.plumtwiggle;

/** Test only: a headless engine inside libplumtwiggle_jni_harness for the bridge test. */
final class BridgeHarness {
    private BridgeHarness() {}

    /** Creates the engine with a running scene that holds one layer. */
    static native void start();

    /** Registers a callback of that name on the layer; it answers with "echo" and its params. */
    static native void register(String name);

    /** Runs one frame. */
    static native void frame();

    /** How many registered callbacks have run. */
    static native int callbackCount();

    /**
     * Sends a message with the given name through the bridge's port from a new native thread.
     * Returns 0 when that thread was unknown to the VM before and after, else a failure code.
     */
    static native int sendFromNativeThread(String name);

    static native void stop();
}
