/*
 * Plays a front-end sound by using its enumeration value as an index into the sources of the
 * scene's node.
 */
#include "frontend/UiSounds.h"

#include "platform/audio/AudioSource.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/store/Store.h"
#include "session/StatusKeys.h"

namespace frontend {

void UiSounds::play(platform::Engine& engine, UiSound sound) {
    if (platform::Store::getInt(session::key::isSoundPause, 0) == 1) return;
    platform::Node* n = engine.find(kNodeName);
    auto* self = n ? n->getComponent<UiSounds>() : nullptr;
    const auto i = static_cast<size_t>(sound);
    // A list shorter than the enumeration, or a null entry, leaves that sound silent.
    if (self && i < self->sources.size() && self->sources[i]) self->sources[i]->play();
}

}  // namespace frontend
