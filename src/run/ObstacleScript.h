#pragma once
// The data record on each obstacle template: what kind of element it is and how often the
// element generator picks it (also the factor of its pool size, 4 × frequency + 1 instances).
// Both values are set on the template in the scene; the script does nothing by itself.
#include "platform/scene/Script.h"
#include "run/RunTypes.h"

namespace run {

class ObstacleScript : public platform::Script {
public:
    ObstacleScript() = default;
    ObstacleScript(ElementType type, int freq) : obstacleAreaType(type), frequency(freq) {}

    ElementType obstacleAreaType = ElementType::SingleLaneObstacle;
    int frequency = 0;
};

}  // namespace run
