/*
 * Looks Key up without arguments and writes the result to the node's text component; a key the
 * table lacks appears as the key itself.
 */
#include "plugin/Localization/TextLocalizedHelper.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/ui/Text.h"
#include "plugin/Localization/LocalizedUtil.h"

namespace VelmoPlugin::Localization {

void TextLocalizedHelper::awake() {
    platform::Text* text = node()->getComponent<platform::Text>();
    if (!text) {
        platform::Log::error("没有找到Text组件");
        return;
    }
    text->setText(LocalizedUtil::ToLocalized(Key));
}

}  // namespace VelmoPlugin::Localization
