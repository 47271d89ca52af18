/*
 * Decides visibility from the current language, then applies it to the component's own node or to
 * Targets in order.
 */
#include "plugin/Localization/ShowByLang.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "plugin/Localization/Localization.h"

namespace VelmoPlugin::Localization {

void ShowByLang::awake() {
    const bool matches = std::find(langs.begin(), langs.end(), Localization::Language()) != langs.end();
    // An empty langs never matches, so it hides the nodes when show is set and shows them when it
    // is not.
    const bool visible = show ? matches : !matches;
    if (Targets.empty()) {
        node()->setActive(visible);
        return;
    }
    for (std::size_t i = 0; i < Targets.size(); ++i) {
        if (Targets[i] == nullptr) {
            // A scene set up wrongly: the targets after this one keep their state.
            platform::Log::error("ShowByLang on " + node()->path() + ": target " + std::to_string(i) + " is not set");
            return;
        }
        Targets[i]->setActive(visible);
    }
}

}  // namespace VelmoPlugin::Localization
