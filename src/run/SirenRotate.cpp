/*
 * Each fixed step moves the turn rate the fraction deltaTime of the way to 8, then turns the node
 * by that rate.
 */
#include "run/SirenRotate.h"

#include "platform/core/Time.h"
#include "platform/scene/Node.h"

namespace run {

void SirenRotate::start() { tBackgroundRotation = node(); }

void SirenRotate::fixedUpdate() {
    if (!tBackgroundRotation) return;
    fBackgroundRotateValue = platform::Lerp(fBackgroundRotateValue, 8.0f, platform::Time::deltaTime());
    tBackgroundRotation->rotate({0, fBackgroundRotateValue, 0}, platform::Node::Space::Self);
}

}  // namespace run
