#pragma once
// The language of the front end's labels: English or Simplified Chinese, through the widget
// toolkit's localization. The toolkit's own texts and the game's are merged into one table per
// language; the choice is remembered in the store, and a first start follows the device.
namespace platform {
class Engine;
}

namespace frontend {

inline constexpr const char* kLanguageKey = "UiLanguage";

// Loads the tables and picks the language (the stored choice, else the device's). Cheap enough
// to call whenever a scene with labels is built.
void setUpLanguage(platform::Engine& engine);
// English ↔ Simplified Chinese; every live label changes at once.
void switchLanguage(platform::Engine& engine);

}  // namespace frontend
