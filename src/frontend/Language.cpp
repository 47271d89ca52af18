/*
 * Fills the toolkit's localization with one text table per language and settles which language is
 * active. setUpLanguage reads two JSON files for each language, merges them, and only then looks
 * at the stored choice, since that choice counts only if its language is known. switchLanguage
 * relies on the tables set up there.
 */
#include "frontend/Language.h"

#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/assets/Resources.h"
#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "platform/ui/UiSystem.h"

namespace frontend {

namespace {

// Each name serves both as the file name's stem and as the table's name, so deviceLanguage and
// switchLanguage must return names from this list.
const char* const kLanguages[] = {"en", "zh-Hans"};

// Adds the texts of one JSON file; a missing or broken file is logged and adds nothing.
void addTexts(const std::filesystem::path& file, std::unordered_map<std::string, std::string>& table) {
    std::vector<unsigned char> bytes;
    if (!platform::readFileBytes(file, bytes)) {
        platform::Log::error("Language: [" + file.string() + "] cannot be read");
        return;
    }
    // The last argument turns exceptions off, so broken JSON comes back as a discarded value and
    // is caught by the test below.
    const nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        platform::Log::error("Language: [" + file.string() + "] is not a JSON object of texts");
        return;
    }
    // Values that are not strings are skipped, and a key already in the table is overwritten.
    for (const auto& [key, value] : j.items())
        if (value.is_string()) table[key] = value.get<std::string>();
}

// All three Chinese settings, Traditional included, share the one Chinese table; every other
// language falls to English.
const char* deviceLanguage() {
    switch (platform::Device::systemLanguage()) {
        case platform::SystemLanguage::Chinese:
        case platform::SystemLanguage::ChineseSimplified:
        case platform::SystemLanguage::ChineseTraditional: return "zh-Hans";
        default: return "en";
    }
}

}  // namespace

void setUpLanguage(platform::Engine& engine) {
    auto& l10n = engine.system<platform::UiSystem>().localization();
    const std::filesystem::path root = platform::Resources::assetsRoot();
    for (const char* language : kLanguages) {
        std::unordered_map<std::string, std::string> table;
        addTexts(root / "ui" / "lang" / (std::string(language) + ".json"), table);
        // Read second so that its text wins when both files hold the same key.
        addTexts(root / "lang" / (std::string(language) + ".json"), table);
        l10n.setTable(language, std::move(table));
    }
    // A stored name without a table counts as no choice, and the device's language is used
    // instead.
    const bool chosen =
        platform::Store::hasKey(kLanguageKey) && l10n.hasLanguage(platform::Store::getString(kLanguageKey));
    if (!chosen) l10n.setLanguage(deviceLanguage());
    l10n.rememberIn(kLanguageKey);
}

void switchLanguage(platform::Engine& engine) {
    auto& l10n = engine.system<platform::UiSystem>().localization();
    // Any current language other than "en" switches to English.
    l10n.setLanguage(l10n.language() == "en" ? "zh-Hans" : "en");
}

}  // namespace frontend
