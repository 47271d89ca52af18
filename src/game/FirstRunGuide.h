#pragma once
// The first-run guide: on a first start, the first obstacle of each answer (jump, slide, dodge)
// and the first pit in the runner's lane show a short hint with the gesture and the key, early
// enough to react: the gesture (an arrow with a hand sliding along it) and the key, large, over a
// line of text. Each hint is remembered in the store once shown, so it shows once per
// installation; with all four shown the guide stays quiet ("GuideDone" = 1).
//
// A tutorial that waits: on the very first hint of an installation, for a person at a window
// (waitingAllowed, which only the window runner sets: never headless, with an input script, the
// bot or a replay), the game slows down until the player answers it, then runs at full speed
// for good ("GuideWaited" = 1).
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Script.h"

namespace platform {
class Node;
class BoxCollider;
}  // namespace platform

namespace run {
class ControllerScript;
class InGameScript;
}  // namespace run

namespace game {

class FirstRunGuide : public platform::Script {
public:
    enum Hint { Jump, Slide, Dodge, Pit, kHints };
    // The stored flags, one per hint, and the one for all of them.
    static const char* const kHintKeys[kHints];
    static constexpr const char* kDoneKey = "GuideDone";
    // Seconds of running between the hint and the obstacle, and how long a hint stays.
    static constexpr float kLeadSeconds = 1.6f;
    static constexpr float kShowSeconds = 2.2f;
    // The time scale while the first hint waits for its answer.
    static constexpr float kWaitingScale = 0.3f;
    static constexpr const char* kWaitedKey = "GuideWaited";
    static bool waitingAllowed;

    platform::Node* hint = nullptr;       // the hint panel
    platform::Node* hintLabel = nullptr;  // its localized label
    // The gesture: arrows up, right, down, left, and the hand that slides along them.
    platform::Node* arrows[4] = {};
    platform::Node* hand = nullptr;
    // Up to two key caps, each with a label child "Glyph".
    platform::Node* keys[2] = {};

    void start() override;
    void update() override;
    void onDestroy() override;

    // The hint on show, or -1.
    int showing() const { return showing_; }
    bool waiting() const { return waiting_; }

private:
    struct Watched {
        platform::Node* node;
        platform::BoxCollider* box;
        Hint answer;
        // How far the box reaches from its node at the scale it last had (-1: not yet known).
        platform::Vector3 scale;
        float reach = -1;
    };
    void watchPools();
    int nextHint();
    float pitAhead(float range) const;
    // Sideways drift of the runner's lane per unit ahead (the track runs along +x).
    float laneSlope() const;
    void show(int which);
    void showGesture(int which);
    void animateHand();
    bool answered() const;
    void stopWaiting();

    platform::Node* player_ = nullptr;
    run::ControllerScript* runner_ = nullptr;
    run::InGameScript* session_ = nullptr;
    platform::Node* pool_ = nullptr;
    size_t poolSize_ = 0;
    std::vector<Watched> obstacles_;
    bool done_[kHints] = {};
    int showing_ = -1;
    double shownAt_ = 0;
    double shownAtUnscaled_ = 0;
    bool waiting_ = false;
    int laneAtHint_ = 0;
};

}  // namespace game
