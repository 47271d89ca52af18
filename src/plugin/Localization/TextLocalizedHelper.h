#pragma once
// Fills the text element on its node from the string table, once, when it wakes. It does not
// follow later language changes: choose the language and load the table before its scene loads.
#include <string>

#include "platform/scene/Script.h"

namespace VelmoPlugin::Localization {

class TextLocalizedHelper : public platform::Script {
public:
    std::string Key;

    void awake() override;
};

}  // namespace VelmoPlugin::Localization
