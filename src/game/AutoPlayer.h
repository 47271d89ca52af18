#pragma once
// A player bot for soak tests, content checks and the demo: it looks along the runner's lane for
// obstacles and pits and answers with the keys a person would press, through the same input
// state. It reads the scene but never changes game state.
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace platform {
class Node;
class BoxCollider;
}  // namespace platform

namespace game {

class AutoPlayer : public platform::InputSource {
public:
    // `inner` (optional) is polled first, so scripted input and the bot can be combined.
    explicit AutoPlayer(platform::InputSource* inner = nullptr) : inner_(inner) {}
    void poll(platform::Engine& engine, platform::InputState& state) override;

    // What lies around the runner (nearest obstacles, the ground), for the log when a run ends.
    static std::string describe(platform::Engine& engine);

    // Decisions taken so far, for tests and the demo's log.
    int jumps = 0, slides = 0, dodges = 0;

    // A pool instance the bot watches, and what it does about it.
    struct Obstacle {
        platform::Node* node;
        platform::BoxCollider* box;
        int answer;
        bool jumpable;
    };

    // An obstacle within reach this frame, relative to the runner.
    struct Threat {
        float ahead;   // x distance from the runner to its near side
        float farEnd;  // x distance to its far side
        float zMin, zMax;
        float top;  // world height of its top
        int answer;
        bool jumpable;
    };

private:
    void refresh(platform::Engine& engine);

    platform::InputSource* inner_;
    bool listening_ = false;
    bool stale_ = true;  // the scene changed: look the runner and the pools up again
    platform::Node* player_ = nullptr;
    platform::Node* pool_ = nullptr;
    size_t poolSize_ = 0;
    std::vector<Obstacle> obstacles_;
    std::vector<Threat> threats_;  // kept between frames, so a frame allocates nothing
    double busyUntil_ = 0;         // no new decision before this time (an action under way)
};

}  // namespace game
