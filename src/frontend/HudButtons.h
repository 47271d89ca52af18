#pragma once
// The in-run HUD's button scripts, one class per button role. Each holds the node that carries
// the PlayMenuController (the field names are the scene's own).
#include "frontend/ButtonScript.h"

namespace platform {
class Node;
}

namespace frontend {

class PlayMenuController;

// The controller on `root` (or, for the scripts without a field, the one of the scene).
PlayMenuController* controllerOf(platform::Node* root, const char* script, const char* field);
PlayMenuController* sceneController(platform::Node* anyNode);

// Pause button of the play menu: pauses unless a resume countdown runs.
class PauseEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* playMenuRoot = nullptr;
    void onClick() override;
};

// Resume button of the pause menu: asks for the countdown and shows the play menu.
class ResumeEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* playMenuRoot = nullptr;
    void onClick() override;
};

// Menu button of the pause menu: the exit confirmation.
class MenuEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* playMeunRoot = nullptr;
    void onClick() override;
};

// Yes of the exit confirmation: back to the main menu; the run's diamonds are not credited.
class ExitYesEvent : public ButtonScript {
public:
    void onClick() override;
};

// No of the exit confirmation: back to the pause menu.
class ExitNoEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* playMeunRoot = nullptr;
    void onClick() override;
};

// Store button of the pause menu.
class PlayStoreEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* menuRoot = nullptr;
    void onClick() override;
};

// Yes of the more-diamonds dialog: the store, remembering that a revive waits.
class MoreYesEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* playMenuRoot = nullptr;
    void onClick() override;
};

// Revive button of the revive dialog: pays, or opens the more-diamonds dialog.
class SaveEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* playMenuRoot = nullptr;
    void onClick() override;
};

// Skip of the revive (and more-diamonds) dialog: ends the run and credits its diamonds.
class SkipEvent : public ButtonScript {
public:
    void onClick() override;
};

// Back button of the in-run store: to the pause menu, or retry the waiting revive.
class StoreBackPauseEvent : public ButtonScript {
public:
    // Raw: widgets of this scene, set by its builder; they go with it.
    platform::Node* menuRoot = nullptr;
    void onClick() override;
};

}  // namespace frontend
