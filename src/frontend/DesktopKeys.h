#pragma once
// Desktop conventions over a scene's panels: Escape (gamepad B) presses the back button of the
// topmost panel on show, unless something lies over it (the plug-in's ads and leaderboard), and
// each panel, when it comes up, puts the keyboard/gamepad focus on its main button so that Enter
// (gamepad A) presses it. A panel that goes away hands the focus back to the button that opened
// it, on the panel it was opened over (Enter on a pack, Enter to confirm, and the focus is on
// that pack again, not on the first one). Presses go through the buttons themselves, so they do
// exactly what a click does. With touch only, nothing is focused (and no ring drawn).
#include <vector>

#include "platform/scene/NodeHandle.h"
#include "platform/scene/Script.h"

namespace platform {
class Node;
}

namespace frontend {

class DesktopKeys : public platform::Script {
public:
    struct Entry {
        // Raw: widgets of this scene, set by its builder; they go with it.
        platform::Node* panel;
        platform::Node* back;   // pressed by Escape; may be null
        platform::Node* focus;  // focused when the panel shows; may be null
    };
    // Topmost first: the first entry whose panel is on show is the one that answers.
    std::vector<Entry> panels;

    void awake() override;
    void update() override;
    void onDestroy() override;
    // What Escape does now (also called by the UI's back event).
    void back();

private:
    // A panel that came up over another, and the focus the other one held then.
    struct Opened {
        // Raw: into `panels`, which the builder fills before the first frame and nobody changes.
        const Entry* panel;
        const Entry* over;
        platform::NodeHandle focus;
    };
    const Entry* top() const;
    platform::Node* returnFocus(const Entry* now);
    const Entry* shown_ = nullptr;
    std::vector<Opened> opened_;
    unsigned backHandler_ = 0;
};

}  // namespace frontend
