#pragma once
// What the menus and the game scene show of the run records: the "Watch replay" button of the
// results, "Your best run" and "Daily run" of the main menu, and the banner over a replay (its
// name, the runner's speed, the button that doubles the speed and the one that leaves).
#include <string>

#include "frontend/ButtonScript.h"

namespace platform {
class Engine;
class Node;
}  // namespace platform

namespace game {

// Plays a record of the session's records folder ("last.rec", "best.rec"); hidden while there
// is none to play.
class WatchReplayEvent : public frontend::ButtonScript {
public:
    std::string file;
    void start() override;
    void onClick() override;
};

// Sharing: copies the sharing code of a record to the clipboard ("file" as above), or plays the
// code the clipboard holds (a friend's run). Hidden while there is no record to copy.
class CopyCodeEvent : public frontend::ButtonScript {
public:
    std::string file;
    void start() override;
    void onClick() override;
};
class PlayCodeEvent : public frontend::ButtonScript {
public:
    void onClick() override;
};

// A run on today's track: the same rules, its own best and board.
class DailyRunEvent : public frontend::ButtonScript {
public:
    void onClick() override;
};

// The banner over a replay; built only when the replay is watched (not by the headless replay
// runner, whose trace must be the recorded run's).
void buildReplayBanner(platform::Engine& engine);

}  // namespace game
