package com.velmo;

import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * The game's Android plug-in as the tests play it: every method the game may call, answers and
 * events raised from a thread of its own, and misbehaviour on request.
 *
 * Modes (misbehave): "normal"; "malformed" (answers that are not JSON); "unknown-ids" (answers
 * to ids nobody waits for); "throw" (every plug-in method throws); "silent" (never answers);
 * "nulls" (null texts for results and answers); "no-reward" (videos finish without reward).
 */
public class NativePluginBase {
    private static final NativePluginBase INSTANCE = new NativePluginBase();

    private final ExecutorService answers = Executors.newSingleThreadExecutor(r -> {
        Thread t = new Thread(r, "velmo-plugin-answers");
        t.setDaemon(true);
        return t;
    });
    private final Map<String, AtomicInteger> calls = new ConcurrentHashMap<>();
    private final Map<String, String> lastArgs = new ConcurrentHashMap<>();
    private volatile NativeDelegate delegate;
    private volatile String mode = "normal";
    private volatile String deviceId = " 4f2a 9c31-77e0 ";

    public static NativePluginBase ins() {
        return INSTANCE;
    }

    // --- test hooks ---

    public static void misbehave(String mode) {
        INSTANCE.mode = mode;
    }

    public static void setDeviceId(String id) {
        INSTANCE.deviceId = id;
    }

    public static int calls(String method) {
        AtomicInteger n = INSTANCE.calls.get(method);
        return n == null ? 0 : n.get();
    }

    public static String lastArgs(String method) {
        String a = INSTANCE.lastArgs.get(method);
        return a == null ? "" : a;
    }

    public static void reset() {
        INSTANCE.calls.clear();
        INSTANCE.lastArgs.clear();
        INSTANCE.mode = "normal";
        INSTANCE.deviceId = " 4f2a 9c31-77e0 ";
    }

    /** An answer to any id, from the answer thread. */
    public static void answer(int id, String content) {
        INSTANCE.answers.execute(() -> {
            NativeDelegate d = INSTANCE.delegate;
            if (d != null) d.onCallback(id, content);
        });
    }

    /** An event, from the answer thread. */
    public static void raiseEvent(String evt, String content) {
        INSTANCE.answers.execute(() -> {
            NativeDelegate d = INSTANCE.delegate;
            if (d != null) d.onEvent(evt, content);
        });
    }

    /** Several answers and events in a row from the answer thread, in this order. */
    public static void burst(int firstId, int count) {
        INSTANCE.answers.execute(() -> {
            NativeDelegate d = INSTANCE.delegate;
            if (d == null) return;
            for (int i = 0; i < count; i++) {
                d.onCallback(firstId + i, "{\"n\":" + i + "}");
                d.onEvent("Burst", "{\"n\":" + i + "}");
            }
        });
    }

    private volatile Thread flooder;
    private final java.util.concurrent.atomic.AtomicLong flooded = new java.util.concurrent.atomic.AtomicLong();

    /** Raises `evt` without end from a thread of its own, until stopFlood. */
    public static void startFlood(String evt) {
        INSTANCE.flooded.set(0);
        Thread t = new Thread(() -> {
            while (!Thread.currentThread().isInterrupted()) {
                NativeDelegate d = INSTANCE.delegate;
                if (d != null) d.onEvent(evt, "{\"n\":" + INSTANCE.flooded.getAndIncrement() + "}");
            }
        }, "velmo-plugin-flood");
        t.setDaemon(true);
        INSTANCE.flooder = t;
        t.start();
    }

    /** Events raised by the flood so far. */
    public static long flooded() {
        return INSTANCE.flooded.get();
    }

    /** Stops the flood; every event it raised has been handed over when this returns. */
    public static long stopFlood() throws InterruptedException {
        Thread t = INSTANCE.flooder;
        if (t == null) return 0;
        t.interrupt();
        t.join();
        INSTANCE.flooder = null;
        return INSTANCE.flooded.get();
    }

    /** Waits until every answer queued so far has been handed to the delegate. */
    public static void drain() throws Exception {
        INSTANCE.answers.submit(() -> {}).get();
    }

    public String echo(String text) {
        return text;
    }

    private final java.util.List<java.lang.ref.WeakReference<Object>> tracked =
            java.util.Collections.synchronizedList(new java.util.ArrayList<>());

    /** Like echo, but remembers the text weakly, so a test can see whether anyone still holds it. */
    public String echoTracked(String text) {
        tracked.add(new java.lang.ref.WeakReference<>(text));
        return text;
    }

    /** How many tracked texts are still reachable after collecting garbage. */
    public static int stillReachable() throws InterruptedException {
        // A few collections, each known to be done when a sentinel of its own has been cleared
        // and queued: that is the event waited for, not a time.
        for (int i = 0; i < 3; i++) {
            java.lang.ref.ReferenceQueue<Object> queue = new java.lang.ref.ReferenceQueue<>();
            java.lang.ref.WeakReference<Object> sentinel = new java.lang.ref.WeakReference<>(new Object(), queue);
            while (queue.poll() == null) {
                System.gc();
                if (queue.remove(1) != null) break;
            }
            if (sentinel.get() != null) throw new IllegalStateException("the sentinel outlived its collection");
        }
        int n = 0;
        synchronized (INSTANCE.tracked) {
            for (java.lang.ref.WeakReference<Object> r : INSTANCE.tracked) {
                if (r.get() != null) n++;
            }
            INSTANCE.tracked.clear();
        }
        return n;
    }

    public static int add(int a, int b) {
        return a + b;
    }

    // --- the plug-in ---

    private void called(String method, Object... args) {
        calls.computeIfAbsent(method, k -> new AtomicInteger()).incrementAndGet();
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < args.length; i++) {
            if (i > 0) b.append('|');
            b.append(args[i]);
        }
        lastArgs.put(method, b.toString());
        if (mode.equals("throw")) throw new IllegalStateException("plug-in told to fail in " + method);
    }

    private void reply(int id, String json) {
        switch (mode) {
            case "silent": return;
            case "malformed": json = "{\"Status\": tru"; break;
            case "unknown-ids": id = id + 100000; break;
            case "nulls": json = null; break;
            default: break;
        }
        answer(id, json);
    }

    private String text(String value) {
        return mode.equals("nulls") ? null : value;
    }

    public void setCallback(NativeDelegate d) {
        called("setCallback", d == null ? "null" : "proxy");
        delegate = d;
    }

    public void init(int id) {
        called("init", id);
        reply(id, "{\"Config\":{\"TypeName\":\"jvm\",\"SupportPay\":true,\"CanAutoLogin\":\"TRUE\"}}");
    }

    public String getTDAppID() {
        called("getTDAppID");
        return text("TD-JVM-APP");
    }

    public String getChannelName() {
        called("getChannelName");
        return text("jvm-test");
    }

    public String getDeviceID() {
        called("getDeviceID");
        return text(deviceId);
    }

    public String getPkgType() {
        called("getPkgType");
        return text("jvm");
    }

    public String getDeviceInfo() {
        called("getDeviceInfo");
        return text("{\"os\":\"jvm\",\"model\":\"test\"}");
    }

    public void initAds() {
        called("initAds");
    }

    public void showBannerAds(String placement) {
        called("showBannerAds", placement);
    }

    public void hideBannerAds() {
        called("hideBannerAds");
    }

    public void showInterAds(String placement, int start, int finish) {
        called("showInterAds", placement, start, finish);
        reply(start, "{\"Status\":true}");
        reply(finish, "{\"Status\":true}");
    }

    public boolean isVideoAdsReady(String placement) {
        called("isVideoAdsReady", placement);
        return true;
    }

    public void showVideoAds(String placement, int start, int finish) {
        called("showVideoAds", placement, start, finish);
        reply(start, "{\"Status\":true}");
        reply(finish, mode.equals("no-reward") ? "{\"Status\":false}" : "{\"Status\":\"True\"}");
    }

    public void showNativeAds(String placement, String rect) {
        called("showNativeAds", placement, rect);
    }

    public void hideNativeAds() {
        called("hideNativeAds");
    }

    public void showFloatAds(String placement, String rect) {
        called("showFloatAds", placement, rect);
    }

    public void hideFloatAds() {
        called("hideFloatAds");
    }

    public void initLeaderboard() {
        called("initLeaderboard");
    }

    public void showLeaderboard(String id) {
        called("showLeaderboard", id);
    }

    public void reportLeaderboard(String id, String score) {
        called("reportLeaderboard", id, score);
    }

    public void login(String ext, int id) {
        called("login", ext, id);
        reply(id, "{\"Status\":true}");
    }

    public void logout() {
        called("logout");
        NativeDelegate d = delegate;
        if (d != null && !mode.equals("silent")) raiseEvent("User.Logout", "{}");
    }

    public void order(String info, int id) {
        called("order", info, id);
        reply(id, "{\"Status\":false}");
    }

    public void restore(String info, int id) {
        called("restore", info, id);
        reply(id, "{\"Status\":false}");
    }

    public void openUserCenter() {
        called("openUserCenter");
    }

    public void quit() {
        called("quit");
    }

    public void openWebView(String url) {
        called("openWebView", url);
    }

    public void review() {
        called("review");
    }

    public void share(String text, String imagePath, String url) {
        called("share", text, imagePath, url);
    }

    public void vibrator(int duration, int amplitude) {
        called("vibrator", duration, amplitude);
    }

    public void localNotification(String title, String message, long time, boolean isRepeatDay) {
        called("localNotification", title, message, time, isRepeatDay);
    }

    public void cleanNotification() {
        called("cleanNotification");
    }
}
