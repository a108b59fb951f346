package zq.utils;

import java.util.ArrayList;
import java.util.List;

// A stand-in for the phone's shell class: it records every call of the game, answers queries, and
// answers callback requests from a thread of its own, as the real shell does.
public final class ZQUtils {
    static {
        String library = System.getProperty("hospital.jni.library");
        if (library != null) System.load(library);
    }

    public static native void nativeInit(int width, int height);
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native void cppcallback(int value, String text, int action);
    public static native String javaActionRetString(int query);

    private static final List<String> calls = new ArrayList<>();
    private static final List<Thread> answers = new ArrayList<>();
    private static int deviceTypeQueries = 0;

    private static synchronized void record(String call) { calls.add(call); }

    public static void cpp_actionvoid(int action, String text) { record("void " + action + " " + text); }

    public static void cpp_actionvoid_callback(int action, int tag, String text) {
        record("callback " + action + " " + tag + " " + text);
        if (action == 7) return;  // a plain message has nobody to answer
        Thread answer = new Thread(() -> cppcallback(1, "chosen:" + tag, action));
        synchronized (ZQUtils.class) { answers.add(answer); }
        answer.start();
    }

    public static String cpp_action_retstring(int action, String text) {
        record("retstring " + action + " " + text);
        switch (action) {
            case 33: synchronized (ZQUtils.class) { ++deviceTypeQueries; } return "Android-test";
            case 98: return null;
            case 99: throw new IllegalStateException("the shell failed");
            default: return "answer " + action + ":" + text;
        }
    }

    // For the test.
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static synchronized int deviceTypeQueries() { return deviceTypeQueries; }

    public static void joinAnswers() throws InterruptedException {
        List<Thread> running;
        synchronized (ZQUtils.class) {
            running = new ArrayList<>(answers);
            answers.clear();
        }
        for (Thread t : running) t.join();
    }

    // An answer sent from a fresh thread, as the shell does for its own events.
    public static void answerFromThread(int value, String text, int action) throws InterruptedException {
        Thread t = new Thread(() -> cppcallback(value, text, action));
        t.start();
        t.join();
    }

    public static String askRetString(int query) { return javaActionRetString(query); }
}
