#pragma once
// What stands in for the menus until they exist: once a run is over (the revive offer is out),
// a new run starts. The bot's run starts again at once; a person's after the revive dialog's
// 5 s, with the run's diamonds credited as the dialog's time-out does.
#include <vector>

namespace platform {
class Engine;
}

namespace game {

class RunEnd {
public:
    explicit RunEnd(bool autoplay) : autoplay_(autoplay) {}

    // Call between frames. Returns true when a new run was started.
    bool afterFrame(platform::Engine& engine);

    // Game seconds that each ended run lasted.
    const std::vector<double>& runs() const { return runs_; }

private:
    bool autoplay_;
    bool alive_ = true;
    double runStart_ = 0;
    double offeredAt_ = -1;
    std::vector<double> runs_;
};

}  // namespace game
