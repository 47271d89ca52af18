#pragma once
// The listener of the current engine, as scripts reach it: one master volume over every source
// and a pause that holds all sound in place (sources keep their positions and resume together).
namespace platform {

class AudioListener {
public:
    static float volume();
    static void setVolume(float volume);
    static bool pause();
    static void setPause(bool paused);
};

}  // namespace platform
