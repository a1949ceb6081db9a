package com.quorrelfen.plumtwiggle;

import java.util.List;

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
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
    }
}
