// SPDX-License-Identifier: MIT
package com.quorrelfen.plumtwiggle;

import java.util.ArrayList;
import java.util.List;

/**
 * The Java end of the bridge to the native game. The game's messages arrive in
 * RecieveCppMessage (the name the native library looks up); the app's messages go to the game
 * through CPPNativeCallHandler.
 */
public final class AndroidNDKHelper {
    private static final List<String> received = new ArrayList<>();

    private AndroidNDKHelper() {}

    /** Called by the native library, on the game's thread or on one of its own. */
    public static void RecieveCppMessage(String json) {
        synchronized (received) {
            received.add(json);
        }
    }

    /**
     * Hands a message to the game, from any thread: one from a thread other than the game's is
     * handled on the game's thread at its next frame, in the order sent.
     */
    public static native void CPPNativeCallHandler(String json);

    /** The messages received so far, oldest first. */
    public static List<String> received() {
        synchronized (received) {
            return new ArrayList<>(received);
        }
    }

    public static void clearReceived() {
        synchronized (received) {
            received.clear();
        }
    }
}
