#pragma once
// Frame-rate display: averages time scale ÷ frame time over half-second intervals and writes
// the result as text.
#include <string>

#include "platform/scene/Script.h"

namespace run {

class framespersecond : public platform::Script {
public:
    float updateInterval = 0.5f;
    float accum = 0;
    int frames = 0;
    float timeleft = 0;
    float FPS = 0;
    // The text element's content (the screen's label reads it).
    std::string text;

    void start() override;
    void update() override;
};

}  // namespace run
