#pragma once
// The toolkit's own localization of labels (Localize components): one table of texts per
// language, the current language, and where it is remembered. Tables are JSON objects of
// key → text ("\n" in a text breaks the line). English ("en") and Simplified Chinese
// ("zh-Hans") ship in assets/ui/lang/; a game may add more.
//
// The caller names the stored-settings key that remembers the language (the toolkit keeps no
// keys of its own): rememberIn(key) takes the stored choice when it names a loaded table, and
// every later change is written there and saved.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

class Engine;

class UiLocalization {
public:
    explicit UiLocalization(Engine& engine) : engine_(engine) {}

    // Reads a table from a JSON file; a missing or malformed file logs
    // "UiLocalization: [file] what failed" and leaves the language without a table (false).
    bool loadLanguage(const std::string& language, const std::filesystem::path& file);
    // Loads every "*.json" table in a folder, named after the file ("en.json" → "en").
    int loadFolder(const std::filesystem::path& folder);
    void setTable(const std::string& language, std::unordered_map<std::string, std::string> table);
    bool hasLanguage(const std::string& language) const { return tables_.count(language) != 0; }
    std::vector<std::string> languages() const;

    const std::string& language() const { return language_; }
    // Switches and re-texts every live Localize at once. An unknown language logs a warning and
    // changes nothing (false).
    bool setLanguage(const std::string& language);
    void rememberIn(std::string storeKey);

    // The current language's text, or null.
    const std::string* find(const std::string& key) const;
    // The text, or the key itself (logged once per key and language).
    const std::string& text(const std::string& key);
    // Goes up on every change of language or table.
    uint32_t version() const { return version_; }

private:
    void changed();
    Engine& engine_;
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> tables_;
    std::string language_ = "en";
    std::string storeKey_;
    std::unordered_set<std::string> missingLogged_;
    uint32_t version_ = 0;
};

}  // namespace platform
