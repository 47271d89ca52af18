#pragma once
// The persistent key-value store behind the game's stored settings.
//
// Every read and write is served from memory; reads never allocate. A key holds exactly one
// value of one type: writing another type replaces it, reading with the wrong type gives the
// caller's default. Persistence is a SQLite database written in one transaction per save, so a
// save is all-or-nothing even if the process dies in the middle of it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;

namespace platform {

class SettingsStore {
public:
    // An empty path keeps the store in memory only (tests, tools).
    explicit SettingsStore(std::string databasePath = {});
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int getInt(std::string_view key, int defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    // The stored string, or null when the key is absent or holds another type. Valid until
    // the key is written again.
    const std::string* findString(std::string_view key) const;
    bool hasKey(std::string_view key) const;
    enum class Kind { Absent, Int, Float, String };
    Kind kind(std::string_view key) const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // Writes every changed key in one transaction. Returns false (and keeps the changes pending)
    // when the database cannot be written; true when there was nothing to do.
    bool save();
    bool dirty() const { return !dirty_.empty(); }
    // Saves when something changed and at least autoSaveInterval seconds passed since the last save.
    void tick(double unscaledTime);
    double autoSaveInterval = 5.0;

    const std::string& databasePath() const { return path_; }
    bool persistent() const { return db_ != nullptr; }

private:
    using Value = std::variant<int, float, std::string>;
    struct Entry {
        Value value;
        bool dirty = false;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

    Entry& entryFor(std::string_view key);
    void markDirty(Map::value_type& item);
    bool openDatabase();
    bool loadAll();
    void moveAside();
    void closeDatabase();

    std::string path_;
    std::string failure_;  // why the database could not be used
    sqlite3* db_ = nullptr;
    Map values_;
    std::vector<Map::value_type*> dirty_;
    double lastSave_ = 0.0;
};

}  // namespace platform
