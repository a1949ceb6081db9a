// SPDX-License-Identifier: MIT
package com.quorrelfen.plumtwiggle;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * Test only: messages both ways through libplumtwiggle.so's JNI glue. Needs the system
 * properties plumtwiggle.library and plumtwiggle.harness (paths of the two libraries). Exits
 * non-zero on failure; the malformed message's error line on standard error is checked by the
 * script that runs this.
 */
public final class BridgeJniTest {
    private static int failures = 0;

    private BridgeJniTest() {}

    private static void check(boolean ok, String what) {
        if (ok) {
            System.out.println("ok: " + what);
        } else {
            ++failures;
            System.out.println("FAILED: " + what);
        }
    }

    private static void expectReceived(List<String> expected, String what) {
        List<String> got = AndroidNDKHelper.received();
        check(got.equals(expected), what + ": got " + got);
        AndroidNDKHelper.clearReceived();
    }

    private static void run() {
        BridgeHarness.register("ping");

        // The callback answers at the next frame, not inside the call.
        AndroidNDKHelper.CPPNativeCallHandler(
                "{\"calling_method_name\":\"ping\",\"calling_method_params\":"
                        + "{\"list\":[1,2.5,true,null],\"text\":\"\u00e9\uD83D\uDE00\"}}");
        expectReceived(List.of(), "nothing before the frame");
        BridgeHarness.frame();
        expectReceived(
                List.of("{\"calling_method_name\":\"echo\",\"calling_method_params\":"
                        + "{\"list\":[\"1\",\"2.5\",\"1\",\"\"],\"text\":\"\\u00E9\\uD83D\\uDE00\"}}"),
                "echo of ping");
        check(BridgeHarness.callbackCount() == 1, "one callback ran");

        System.err.println("-- malformed message follows");
        AndroidNDKHelper.CPPNativeCallHandler("{\n\"calling_method_name\": \"ping\",\n oops}");
        System.err.println("-- malformed message done");
        AndroidNDKHelper.CPPNativeCallHandler(null);
        AndroidNDKHelper.CPPNativeCallHandler("{\"calling_method_name\":\"nobody\"}");
        BridgeHarness.frame();
        BridgeHarness.frame();
        expectReceived(List.of(), "nothing back for malformed, null or unknown messages");
        check(BridgeHarness.callbackCount() == 1, "no callback for them either");

        check(BridgeHarness.sendFromNativeThread("fromThread") == 0,
                "native thread attached for the call and detached after it");
        expectReceived(
                List.of("{\"calling_method_name\":\"fromThread\",\"calling_method_params\":"
                        + "{\"thread\":\"native\"}}"),
                "message from the native thread");

        fromAnotherJavaThread();
    }

    private static String ping(String n) {
        return "{\"calling_method_name\":\"ping\",\"calling_method_params\":{\"n\":\"" + n
                + "\"}}";
    }

    private static String echo(String n) {
        return "{\"calling_method_name\":\"echo\",\"calling_method_params\":{\"n\":\"" + n
                + "\"}}";
    }

    private static void joinThread(Thread thread) {
        try {
            thread.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IllegalStateException("interrupted", e);
        }
    }

    // As the ad SDKs do: messages from a thread that is not the game's, while frames run.
    private static void fromAnotherJavaThread() {
        final int messages = 20000;
        final int messagesPerFrame = 500; // at most, so that the two threads interleave
        final int callbacksBefore = BridgeHarness.callbackCount();
        final AtomicInteger framesRun = new AtomicInteger();
        Thread sender = new Thread(() -> {
            for (int i = 0; i < messages; ++i) {
                while (framesRun.get() < i / messagesPerFrame) {
                    Thread.yield();
                }
                AndroidNDKHelper.CPPNativeCallHandler(ping(Integer.toString(i)));
            }
        }, "ui");
        sender.start();
        while (sender.isAlive()) {
            BridgeHarness.frame();
            framesRun.incrementAndGet();
        }
        joinThread(sender);
        BridgeHarness.frame();
        BridgeHarness.frame();
        List<String> expected = new ArrayList<>();
        for (int i = 0; i < messages; ++i) {
            expected.add(echo(Integer.toString(i)));
        }
        List<String> got = AndroidNDKHelper.received();
        AndroidNDKHelper.clearReceived();
        check(got.equals(expected), messages + " messages from another thread, each answered once"
                + " in order: got " + got.size() + " answers");
        check(BridgeHarness.callbackCount() == callbacksBefore + messages,
                "one callback for each of them");

        // Rejected text from that thread is reported when the game's thread handles it; the
        // message after it still comes through.
        Thread rejected = new Thread(() -> {
            AndroidNDKHelper.CPPNativeCallHandler("\n{");
            AndroidNDKHelper.CPPNativeCallHandler(ping("after"));
        }, "ui");
        rejected.start();
        joinThread(rejected);
        System.err.println("-- malformed message from another thread follows");
        BridgeHarness.frame();
        System.err.println("-- malformed message from another thread done");
        BridgeHarness.frame();
        expectReceived(List.of(echo("after")), "the message after the malformed one");
    }

    public static void main(String[] args) {
        System.load(System.getProperty("plumtwiggle.library"));
        System.load(System.getProperty("plumtwiggle.harness"));
        BridgeHarness.start();
        try {
            run();
        } finally {
            BridgeHarness.stop();
        }
        System.err.println("-- message after the game ended follows");
        AndroidNDKHelper.CPPNativeCallHandler(ping("late"));
        System.err.println("-- message after the game ended done");
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
    }
}
