/*
 * Keeps one table of texts per language and hands out those of the current one. Files and folders
 * end in setTable, and a switch of language or a new table for the current one goes through
 * changed(), which re-texts the live labels. A remembered choice is read once, when its key is
 * given, and written on later switches.
 */
#include "platform/ui/UiLocalization.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/AssetSource.h"
#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localize.h"
#include "platform/ui/UiSystem.h"

namespace platform {

bool UiLocalization::loadLanguage(const std::string& language, const std::filesystem::path& file) {
    std::vector<unsigned char> bytes;
    if (!readFileBytes(file, bytes)) {
        Log::error("UiLocalization: [" + file.string() + "] cannot be read");
        return false;
    }
    // The last argument turns exceptions off; broken JSON comes back as a discarded value instead.
    nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::error("UiLocalization: [" + file.string() + "] is not a JSON object of texts");
        return false;
    }
    std::unordered_map<std::string, std::string> table;
    for (const auto& [key, value] : j.items()) {
        if (value.is_string())
            table[key] = value.get<std::string>();
        else
            Log::warning("UiLocalization: [" + file.string() + "] '" + key + "' is not a text; skipped");
    }
    // Reached only after a good parse, so a failed reload leaves an earlier table in place.
    setTable(language, std::move(table));
    return true;
}

int UiLocalization::loadFolder(const std::filesystem::path& folder) {
    int n = 0;
    if (!AssetFiles::isDirectory(folder)) {
        Log::error("UiLocalization: [" + folder.string() + "] cannot be listed");
        return 0;
    }
    for (const auto& f : AssetFiles::list(folder))  // in name order
        if (f.extension() == ".json") n += loadLanguage(f.stem().string(), f) ? 1 : 0;
    return n;
}

void UiLocalization::setTable(const std::string& language, std::unordered_map<std::string, std::string> table) {
    // Replaces the whole table without merging, so pointers from find() into the old one end here.
    tables_[language] = std::move(table);
    if (language == language_) changed();
}

std::vector<std::string> UiLocalization::languages() const {
    std::vector<std::string> out;
    for (const auto& [name, t] : tables_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

bool UiLocalization::setLanguage(const std::string& language) {
    if (!hasLanguage(language)) {
        Log::warning("UiLocalization: no table for language '" + language + "'");
        return false;
    }
    // Choosing the current language again succeeds without saving or re-texting.
    if (language == language_) return true;
    language_ = language;
    if (!storeKey_.empty()) {
        engine_.store().setString(storeKey_, language_);
        engine_.store().save();
    }
    changed();
    return true;
}

// Call this after loading the tables: a stored language without one is passed over, though its
// stored value stays.
void UiLocalization::rememberIn(std::string storeKey) {
    storeKey_ = std::move(storeKey);
    if (storeKey_.empty()) return;
    const std::string stored = engine_.store().getString(storeKey_, "");
    if (!stored.empty() && hasLanguage(stored) && stored != language_) {
        // Set directly, since setLanguage would write back the value just read.
        language_ = stored;
        changed();
    }
}

const std::string* UiLocalization::find(const std::string& key) const {
    auto t = tables_.find(language_);
    if (t == tables_.end()) return nullptr;
    auto it = t->second.find(key);
    return it == t->second.end() ? nullptr : &it->second;
}

const std::string& UiLocalization::text(const std::string& key) {
    if (const std::string* s = find(key)) return *s;
    // The language is part of the entry, so a key missing in two languages is logged for both.
    if (missingLogged_.insert(language_ + '\n' + key).second)
        Log::warning("UiLocalization: no text for '" + key + "' in '" + language_ + "'");
    // This is the caller's own string, so the reference lasts only as long as that argument.
    return key;
}

void UiLocalization::changed() {
    // Raised before the labels are applied, and even when there is no UiSystem to re-text.
    ++version_;
    if (auto* ui = engine_.findSystem<UiSystem>())
        for (Localize* l : ui->localizers()) l->apply();
}

}  // namespace platform
