/*
 * Binds the node's click to onClick(), checking enabled() at click time, and sets the click volume
 * from the stored setting in update().
 */
#include "frontend/ButtonScript.h"

#include "frontend/FrontUi.h"
#include "platform/store/Store.h"
#include "session/StatusKeys.h"

namespace frontend {

namespace key = session::key;

void ButtonScript::onAttach() {
    ui::onClick(node(), [this] {
        if (enabled()) onClick();
    });
}

void ButtonScript::update() {
    ui::setClickVolume(node(), platform::Store::getInt(key::isSoundPause, 0) == 1 ? 0.0f : 1.0f);
}

}  // namespace frontend
