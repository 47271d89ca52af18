#pragma once
// The persistent key-value store behind the game's stored settings.
//
// Every read and write is served from memory; reads never allocate. A key holds exactly one
// value of one type: writing another type replaces it, reading with the wrong type gives the
// caller's default. Persistence is a SQLite database written in one transaction per save, so a
// save is all-or-nothing even if the process dies in the middle of it.
//
// Saves are written by a thread of the store's own: the saving frame only copies the changed
// keys (saveInBackground, and tick's autosaves); `save` also waits until that write is done, as
// quitting, going to the background and the destructor do.
//
// Progress is never thrown away on a transient error. Only a file that SQLite reports as not a
// database or corrupt is moved aside. A file locked by another process is waited for (the busy
// time-out, then a few more tries); one that cannot be opened for writing (read-only folder,
// full disk, I/O error) is read as far as it can be, and its values are kept in memory while the
// saves are retried. A read that fails with an I/O error is tried again a few times at start-up.
// A file that could not be read at all is left as it is and never written while it cannot be
// read, so defaults never overwrite the stored progress; the writer keeps trying, and once it
// reads, the file's values replace what the session made of defaults and saving goes on. A failed
// save is logged once, the write-ahead log is checkpointed and truncated (which frees a full
// disk's space), and the changes stay queued until a later try succeeds.
//
// The log never grows with the saves: it is copied into the file once it holds 64 KiB, and the
// next save starts it again (it keeps at most 64 KiB and one save's worth on the disk).
// Where the disk has room, space for a save of the whole file (64 KiB at least) is held beside it
// ("<file>-reserve") and given back when a write fails, so that the save and the checkpoint that
// a full disk refused can still complete.
//
// Transient keys (see StoreKey) are kept in memory only. A write of the value a key already
// holds changes nothing and marks nothing to save. A key once present stays present for the
// store's life: key handles rely on it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/store/StoreKey.h"

namespace platform {

class SettingsStore {
public:
    // An empty path keeps the store in memory only (tests, tools). `transientKeys` are never
    // saved, and values of theirs found in the file are not loaded.
    explicit SettingsStore(std::string databasePath = {}, int busyTimeoutMs = 2000,
                           std::vector<std::string> transientKeys = {});
    ~SettingsStore();  // writes every change before returning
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

    // Every key with its value (the one of its kind; the others read 0 or empty), in no fixed
    // order: for a copy of the settings, such as a replay's own.
    using Visitor = std::function<void(std::string_view key, Kind kind, int i, float f, std::string_view s)>;
    void forEach(const Visitor& visit) const;

    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // The same through a key handle: no hashing after the first use in this store.
    int getInt(const StoreKey& key, int defaultValue = 0) const;
    float getFloat(const StoreKey& key, float defaultValue = 0.0f) const;
    const std::string* findString(const StoreKey& key) const;
    bool hasKey(const StoreKey& key) const { return find(key) != nullptr; }
    void setInt(const StoreKey& key, int value);
    void setFloat(const StoreKey& key, float value);
    void setString(const StoreKey& key, std::string_view value);

    // Hands every changed key to the writer and returns at once.
    void saveInBackground();
    // Hands over and waits for the write: true when every change so far is in the file (or
    // there is no file to write). On false the changes stay queued and are retried.
    bool save();
    // Keys changed since they were last handed to the writer.
    bool dirty() const { return !dirty_.empty(); }
    // Saves in the background when something changed and at least autoSaveInterval seconds
    // passed since the last save.
    void tick(double unscaledTime);
    double autoSaveInterval = 5.0;
    // Saves handed to the writer so far (autosaves among them), for benchmarks and tests.
    uint64_t handOvers() const { return handOvers_; }

    const std::string& databasePath() const { return path_; }
    // A database file backs the store (it may be read-only or failing for now).
    bool persistent() const { return writer_ != nullptr; }

private:
    using Value = std::variant<int, float, std::string>;
    struct Entry {
        Value value;
        bool dirty = false;
        bool transient = false;  // never handed to the writer
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;
    struct Writer;  // the thread, the connection and the queue, in the .cpp

    void markDirty(Map::value_type& item);
    void handOver();
    // Reports of the writer, and the values of a file read at last; true when those were taken.
    bool takeFromWriter();
    // The key's entry, or null while the key is absent.
    const Map::value_type* find(const StoreKey& key) const;
    // The key's entry, created when absent (`created` tells).
    Map::value_type& slot(const StoreKey& key, bool& created);
    Map::value_type& slot(std::string_view key, bool& created);
    // Named transient at construction, or marked so by a key handle's write.
    bool isTransient(std::string_view key) const;
    // Writes the value unless the entry already holds it.
    template <class T>
    void put(Map::value_type& item, bool created, T value);

    std::string path_;
    uint64_t serial_;    // tells this store apart from others for key handles
    uint64_t made_ = 0;  // keys made since the file was read: an absent key's handle looks again
    std::vector<std::string> transientKeys_;
    Map values_;
    std::vector<Map::value_type*> dirty_;
    double lastSave_ = 0.0;
    uint64_t handOvers_ = 0;
    std::unique_ptr<Writer> writer_;
};

}  // namespace platform
