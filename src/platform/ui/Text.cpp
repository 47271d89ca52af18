/*
 * Stores a new string and counts the change, ignoring equal text.
 */
#include "platform/ui/Text.h"

namespace platform {

void Text::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    ++version_;
}

}  // namespace platform
