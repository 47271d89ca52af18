#pragma once
// The playback state of one clip inside a ClipPlayer: its speed, time, weight and whether it
// plays. Owned by the player; a pointer stays valid until the clip is removed or the player goes.
#include <memory>
#include <string>

#include "platform/anim/AnimationClip.h"

namespace platform {

class AnimationState {
public:
    // Playback speed of this clip (1 = as authored, 2 = twice as fast, negative = backwards).
    // Settable at any time: player["run"].speed = 1.2f.
    float speed = 1.0f;
    // Taken from the clip when added; may be changed per state.
    WrapMode wrapMode = WrapMode::Once;

    const std::string& name() const { return name_; }
    const AnimationClip& clip() const { return *clip_; }
    float length() const { return clip_->length; }

    // Seconds into the clip. A looping clip keeps its time within [0, length).
    float time() const { return static_cast<float>(time_); }
    void setTime(float seconds) { time_ = seconds; }
    // time / length (0 for a clip of no length).
    float normalizedTime() const;

    // Blend weight in [0, 1]; changes during a cross-fade.
    float weight() const { return weight_; }
    bool isPlaying() const { return playing_; }

private:
    friend class ClipPlayer;
    AnimationState(std::string name, std::shared_ptr<const AnimationClip> clip);

    std::string name_;
    std::shared_ptr<const AnimationClip> clip_;
    double time_ = 0;  // double: many small frame steps still add up to the exact length
    float weight_ = 0;
    float targetWeight_ = 0;
    float fadeRate_ = 0;  // weight per second while fading; 0 = not fading
    bool playing_ = false;
    bool completed_ = false;       // reached its end (or wrapped) since the queue last looked
    bool endedThisFrame_ = false;  // a once clip that stopped in this update: still sampled
    // Bindings of the clip's tracks to the player's channels (-1: node not found).
    std::vector<int> translationChannel_;
    std::vector<int> rotationChannel_;
    std::vector<int> scaleChannel_;
};

}  // namespace platform
