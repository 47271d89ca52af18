/*
 * Binds the node's click to onClick() on attach, testing enabled() at each click so a disabled
 * script ignores presses.
 */
#include "frontend/ButtonScript.h"

#include "frontend/FrontUi.h"
#include "platform/store/Store.h"

namespace frontend {

void ButtonScript::onAttach() {
    ui::onClick(node(), [this] {
        if (enabled()) onClick();
    });
}

void ButtonScript::update() {
    ui::setClickVolume(node(), platform::Store::getInt("isSoundPause", 0) == 1 ? 0.0f : 1.0f);
}

}  // namespace frontend
