#pragma once
// Shows or hides nodes by the current language, once, when it wakes: with `show`, the nodes are
// visible exactly when the language is one of `langs`; without, exactly when it is not. With no
// Targets it switches its own node.
#include <vector>

#include "platform/scene/Script.h"
#include "plugin/Localization/LanguageEnum.h"

namespace platform {
class Node;
}

namespace VelmoPlugin::Localization {

class ShowByLang : public platform::Script {
public:
    std::vector<LanguageEnum> langs;
    bool show = false;
    std::vector<platform::Node*> Targets;

    void awake() override;
};

}  // namespace VelmoPlugin::Localization
