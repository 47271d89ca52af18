#pragma once
// The menu scene's button scripts, one class per button role.
#include "frontend/ButtonScript.h"

namespace platform {
class Node;
}

namespace frontend {

class MenuController;

// Start of the main menu: resets the per-run keys and loads the loading scene.
class StartEvent : public ButtonScript {
public:
    void onClick() override;
};

// Leaderboard button.
class RankEvent : public ButtonScript {
public:
    platform::Node* menuRoot = nullptr;  // not used
    void onClick() override;
};

// Settings button: shows or hides the settings panel over the current one.
class SettingEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* settingLayer = nullptr;
    void start() override;
    void onClick() override;
};

// Sound-effects switch (set means off).
class SoundEvent : public ButtonScript {
public:
    void start() override;
    void onClick() override;
};

// Music switch (set means off).
class MusicEvent : public ButtonScript {
public:
    void start() override;
    void onClick() override;
};

class MainToStoreEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* menuRoot = nullptr;
    void onClick() override;
};

class OverToStoreEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* menuRoot = nullptr;
    void onClick() override;
};

// Opens the store with no origin (its back button then does nothing).
class StoreEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* menuRoot = nullptr;
    void onClick() override;
};

// The store's back button: to the menu it was opened from.
class BackEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* menuRoot = nullptr;
    void onClick() override;
};

// Home button.
class BackToMainEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* menuRoot = nullptr;
    void onClick() override;
};

// Language switch of the settings panel: English and Simplified Chinese in turn.
class LanguageEvent : public ButtonScript {
public:
    void onClick() override;
};

}  // namespace frontend
