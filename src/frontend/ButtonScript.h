#pragma once
// The base of every button script of both scenes: it binds its click handler to the button on
// its node as soon as it is attached (add the button first), so that a button on a panel that
// has just been shown answers its first click even before its script wakes; every frame it sets the button's
// click-sound volume to 0 while sound effects are off ("isSoundPause" is 1) and to 1 otherwise.
#include "platform/scene/Script.h"

namespace frontend {

class ButtonScript : public platform::Script {
public:
    void update() override;
    // What a click does; the scene's button calls it (tests and the bots press it the same way).
    virtual void onClick() = 0;

protected:
    void onAttach() override;
};

}  // namespace frontend
