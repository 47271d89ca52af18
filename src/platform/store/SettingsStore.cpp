#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"

namespace platform {
namespace {

constexpr int kInt = 0;
constexpr int kFloat = 1;
constexpr int kString = 2;

std::string sqliteError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

SettingsStore::SettingsStore(std::string databasePath) : path_(std::move(databasePath)) {
    if (path_.empty()) return;
    if (openDatabase() && loadAll()) return;
    moveAside();
    if (!(openDatabase() && loadAll())) {
        Log::error("SettingsStore: [" + path_ + "] cannot be created (" + failure_ + "); settings will not be saved");
        closeDatabase();
    }
}

SettingsStore::~SettingsStore() {
    if (dirty()) save();
    closeDatabase();
}

bool SettingsStore::openDatabase() {
    std::error_code ec;
    auto parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        failure_ = "open failed: " + sqliteError(db_);
        closeDatabase();
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // WAL with full sync: a committed save survives a crash or power loss, an interrupted one
    // leaves the previous save intact.
    if (!exec(db_, "PRAGMA journal_mode=WAL") || !exec(db_, "PRAGMA synchronous=FULL")) {
        failure_ = "not a usable database: " + sqliteError(db_);
        closeDatabase();
        return false;
    }
    return true;
}

bool SettingsStore::loadAll() {
    if (!db_) return false;
    sqlite3_stmt* check = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
              sqlite3_step(check) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!ok || !exec(db_,
                     "CREATE TABLE IF NOT EXISTS settings ("
                     "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)")) {
        failure_ = "integrity check failed: " + sqliteError(db_);
        closeDatabase();
        return false;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM settings", -1, &st, nullptr) != SQLITE_OK) {
        failure_ = "cannot read settings: " + sqliteError(db_);
        closeDatabase();
        return false;
    }
    Map loaded;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(st, 0);
        if (!k) continue;
        std::string key(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        switch (sqlite3_column_int(st, 1)) {
            case kInt: loaded[key].value = static_cast<int>(sqlite3_column_int64(st, 2)); break;
            case kFloat: loaded[key].value = static_cast<float>(sqlite3_column_double(st, 2)); break;
            case kString: {
                const unsigned char* v = sqlite3_column_text(st, 2);
                loaded[key].value = std::string(v ? reinterpret_cast<const char*>(v) : "",
                                                static_cast<size_t>(sqlite3_column_bytes(st, 2)));
                break;
            }
            default: Log::warning("SettingsStore: [" + path_ + "] skipped key of unknown kind: " + key);
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        failure_ = "read failed: " + sqliteError(db_);
        closeDatabase();
        return false;
    }
    values_ = std::move(loaded);
    return true;
}

void SettingsStore::moveAside() {
    std::string why = "cannot be used (" + failure_ + ")";
    closeDatabase();
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    std::string aside = path_ + ".corrupt-" + timestamp();
    std::filesystem::rename(path_, aside, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path_ + suffix, ignored))
            std::filesystem::rename(path_ + suffix, aside + suffix, ignored);
    }
    if (ec) {
        Log::error("SettingsStore: [" + path_ + "] " + why + " and could not be moved aside: " + ec.message());
    } else {
        Log::error("SettingsStore: [" + path_ + "] " + why + "; moved to " + aside + ", starting with defaults");
    }
}

void SettingsStore::closeDatabase() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second.value);
    return v ? *v : defaultValue;
}

float SettingsStore::getFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second.value);
    return v ? *v : defaultValue;
}

const std::string* SettingsStore::findString(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    return std::get_if<std::string>(&it->second.value);
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
    const std::string* s = findString(key);
    return s ? *s : std::string(defaultValue);
}

bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

SettingsStore::Kind SettingsStore::kind(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return Kind::Absent;
    switch (it->second.value.index()) {
        case 0: return Kind::Int;
        case 1: return Kind::Float;
        default: return Kind::String;
    }
}

void SettingsStore::markDirty(Map::value_type& item) {
    if (!item.second.dirty) {
        item.second.dirty = true;
        dirty_.push_back(&item);
    }
}

void SettingsStore::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Entry{}).first;
    it->second.value = value;
    markDirty(*it);
}

void SettingsStore::setFloat(std::string_view key, float value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Entry{}).first;
    it->second.value = value;
    markDirty(*it);
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Entry{}).first;
    if (std::string* s = std::get_if<std::string>(&it->second.value))
        s->assign(value);
    else
        it->second.value = std::string(value);
    markDirty(*it);
}

bool SettingsStore::save() {
    if (dirty_.empty()) return true;
    if (!db_) {
        // Memory-only store: nothing to persist, the values stay as they are.
        for (auto* item : dirty_) item->second.dirty = false;
        dirty_.clear();
        return true;
    }
    sqlite3_stmt* st = nullptr;
    bool ok = exec(db_, "BEGIN IMMEDIATE") &&
              sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?, ?, ?)", -1, &st,
                                 nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < dirty_.size(); ++i) {
        const auto& [key, entry] = *dirty_[i];
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* iv = std::get_if<int>(&entry.value)) {
            sqlite3_bind_int(st, 2, kInt);
            sqlite3_bind_int64(st, 3, *iv);
        } else if (const float* fv = std::get_if<float>(&entry.value)) {
            sqlite3_bind_int(st, 2, kFloat);
            sqlite3_bind_double(st, 3, static_cast<double>(*fv));
        } else {
            const auto& sv = std::get<std::string>(entry.value);
            sqlite3_bind_int(st, 2, kString);
            sqlite3_bind_text(st, 3, sv.data(), static_cast<int>(sv.size()), SQLITE_STATIC);
        }
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    ok = ok && exec(db_, "COMMIT");
    if (!ok) {
        Log::error("SettingsStore: [" + path_ + "] save failed: " + sqliteError(db_));
        exec(db_, "ROLLBACK");
        return false;
    }
    for (auto* item : dirty_) item->second.dirty = false;
    dirty_.clear();
    return true;
}

void SettingsStore::tick(double unscaledTime) {
    if (dirty() && unscaledTime - lastSave_ >= autoSaveInterval) {
        save();
        lastSave_ = unscaledTime;
    }
}

}  // namespace platform
