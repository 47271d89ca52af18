package com.velmo;

/** What the game hands the plug-in for its answers. */
public interface NativeDelegate {
    void onCallback(int id, String content);

    void onEvent(String evt, String content);
}
