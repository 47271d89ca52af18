#pragma once
// The front end's own sounds for its moments: a dialog opening or closing, a new record, a
// purchase. One script on the scene's node "UiSounds" holds a source per sound, in the order of
// the enumeration; anything in the front end plays one with UiSounds::play. Like the buttons'
// clicks, they are silent while sound effects are off ("isSoundPause" is 1). A scene without the
// node plays nothing (and says nothing: the loading scene has no sounds).
#include <vector>

#include "platform/scene/Script.h"

namespace platform {
class AudioSource;
class Engine;
}  // namespace platform

namespace frontend {

enum class UiSound : int { DialogOpen = 0, DialogClose = 1, NewRecord = 2, Purchase = 3 };

class UiSounds : public platform::Script {
public:
    static constexpr const char* kNodeName = "UiSounds";
    std::vector<platform::AudioSource*> sources;

    static void play(platform::Engine& engine, UiSound sound);
    // A dialog came up (true) or went (false).
    static void dialog(platform::Engine& engine, bool open) {
        play(engine, open ? UiSound::DialogOpen : UiSound::DialogClose);
    }
};

}  // namespace frontend
