/*
 * Keeps the emitter registered with the engine's ParticleSystem while it is attached; the births
 * themselves happen in that system's frame update.
 */
#include "platform/particles/ParticleEmitter.h"

#include "platform/particles/ParticleSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace platform {

void ParticleEmitter::onAttach() {
    system_ = &node()->engine()->system<ParticleSystem>();
    system_->add(this);
}

void ParticleEmitter::onDetach() {
    if (system_) system_->remove(this);
    system_ = nullptr;
}

}  // namespace platform
