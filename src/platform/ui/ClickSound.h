#pragma once
// The sound a button or toggle on the same node plays when clicked, through an AudioSource on
// that node (added when missing). Its volume is for scripts to set (0 mutes the clicks).
#include <memory>

#include "platform/scene/Component.h"

namespace platform {

class AudioClip;
class AudioSource;

class ClickSound : public Component {
public:
    explicit ClickSound(std::shared_ptr<const AudioClip> clip = nullptr, float volume = 1);
    void setClip(std::shared_ptr<const AudioClip> clip);
    float volume() const { return volume_; }
    // Clamped to [0, 1].
    void setVolume(float volume);
    // Plays the clip once at the volume (nothing without a clip or at volume 0).
    void play();
    AudioSource* source() const { return source_; }

protected:
    void onAttach() override;

private:
    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1;
    AudioSource* source_ = nullptr;
};

}  // namespace platform
