#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/core/Log.h"

namespace platform {
namespace {

constexpr int kInt = 0;
constexpr int kFloat = 1;
constexpr int kString = 2;
// Attempts at opening a file that another process holds locked, each waiting the busy time-out.
constexpr int kBusyAttempts = 3;
// Reads that fail with an I/O error are tried again at start-up this many times, after waits
// that double from the first; a flaky device then rarely leaves a session without its values.
constexpr int kReadRetries = 5;
constexpr auto kFirstReadWait = std::chrono::milliseconds(10);
// A failed save is tried again this long after, or at the next save, whichever comes first.
constexpr auto kRetryDelay = std::chrono::seconds(2);
// Room held beside the file for the save and the checkpoint that a full disk would refuse: the
// file's size and some slack (a save that rewrites every page, and the pages the file grows by
// when the log is copied into it), 64 KiB at least. It is taken only where it leaves at least
// as much free again.
constexpr off_t kReserveBytes = 64 * 1024;
constexpr off_t kReserveSlack = 32 * 1024;
// The log is copied into the file once it holds this many pages (64 KiB), right after the save
// that took it there; the next save then starts it again from its beginning.
constexpr int kCheckpointPages = 16;

// UTC time as eight digits, a dash and six digits: 15 characters, well within the buffer. It holds
// no character that a file name cannot take.
std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

int primary(int rc) { return rc & 0xff; }
bool isBusy(int rc) { return primary(rc) == SQLITE_BUSY || primary(rc) == SQLITE_LOCKED; }
// The only answers that make a file worth moving aside.
bool isCorrupt(int rc) { return primary(rc) == SQLITE_NOTADB || primary(rc) == SQLITE_CORRUPT; }
bool isIoError(int rc) { return primary(rc) == SQLITE_IOERR; }

// "file:" URI text for a path: the characters that URIs give a meaning are escaped.
std::string fileUri(const std::string& path) {
    // The loop reads unsigned bytes, so that the shift below cannot give a negative index for
    // bytes from 0x80 up. As an example, '#' is 0x23, so its halves 2 and 3 give "%23"; left as it
    // is, it would end the path and start a fragment.
    std::string out = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            static const char* hex = "0123456789ABCDEF";
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

// --- the writer: connection, queue and thread ---

struct SettingsStore::Writer {
    // Changed keys on their way to the file; the slots keep their memory from save to save, and
    // start with room for the keys a game writes, so that a key saved for the first time in a
    // session takes no allocation in the saving frame.
    struct Batch {
        struct Item {
            std::string key;
            Value value;
        };
        // The 65th different key in one batch, or a key longer than 48 characters, still works but
        // allocates.
        static constexpr size_t kRoom = 64, kKeyRoom = 48;
        std::vector<Item> items;
        // Only the first count items are live. Emptying a batch just sets this to 0, which leaves
        // the old strings in their slots for reuse.
        size_t count = 0;

        Batch() : items(kRoom) {
            for (Item& item : items) item.key.reserve(kKeyRoom);
        }

        void put(std::string_view key, const Value& value) {
            for (size_t i = 0; i < count; ++i) {
                if (items[i].key == key) {
                    items[i].value = value;
                    return;
                }
            }
            if (count == items.size()) items.emplace_back();
            Item& item = items[count++];
            item.key.assign(key);
            if (const std::string* s = std::get_if<std::string>(&value)) {
                if (std::string* old = std::get_if<std::string>(&item.value)) {
                    old->assign(*s);
                    return;
                }
            }
            item.value = value;
        }
        void erase(std::string_view key) {
            for (size_t i = 0; i < count; ++i) {
                if (items[i].key == key) {
                    std::swap(items[i], items[--count]);
                    return;
                }
            }
        }
    };

    Writer(std::string path, int busyTimeoutMs) : path(std::move(path)), busyTimeoutMs(busyTimeoutMs) {}
    ~Writer() {
        {
            // The extra request makes the loop run one more pass before it ends, so whatever is
            // still pending or kept from a failure gets a last try. Setting stop under the lock
            // means the thread cannot miss it between testing its condition and going to sleep.
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            ++requested;
        }
        wake.notify_one();
        if (thread.joinable()) thread.join();
        // Only after the join, because until then the thread may be using the connection.
        closeDatabase();
    }

    // --- start-up, on the constructing thread ---

    // False when no file can back the store at all (memory only).
    bool open(Map& values);
    int openAndLoad(Map& values);
    // The writer thread's next try at a file that could not be read at start-up.
    void readLate();
    int openDatabase(bool readOnly, bool immutable);
    int loadAll(bool writable, Map& values);
    int checkSchema(bool writable, bool& hasTable);
    void moveAside();
    void closeDatabase() {
        if (insert) sqlite3_finalize(insert);
        insert = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
        writable = false;
    }
    int fail(int rc, std::string what) {
        why = std::move(what);
        return rc;
    }
    std::string errorText() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    void start() {
        if (writable) {
            checkpoint();  // whatever opening wrote (a new table, a migration, an old log)
            holdReserve();
        }
        thread = std::thread([this] { loop(); });
    }
    std::string reservePath() const { return path + "-reserve"; }
    // Takes or grows the reserve where the disk has room for it.
    void holdReserve();
    bool giveBackReserve();
    // Copies the log into the file. Truncating gives the log's space back to the disk; without,
    // the next save writes over the log's start, which costs less than growing a new file.
    bool checkpoint(bool truncate = true) {
        const int mode = truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
        int logFrames = -1, copied = -1;
        const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, mode, &logFrames, &copied);
        return rc == SQLITE_OK && copied == logFrames;
    }

    // --- the writer thread ---

    void loop();
    bool writeBatch(Batch& batch);
    int writeTransaction(const Batch& batch);
    bool ensureWritable();
    // Queues a message for the store's own thread to log in saveInBackground. The flag lets that
    // thread see on each tick whether there is anything to fetch without taking the mutex.
    void report(LogLevel level, std::string text) {
        std::lock_guard<std::mutex> lock(mutex);
        reports.emplace_back(level, std::move(text));
        hasReports.store(true, std::memory_order_release);
    }

    std::string path;
    int busyTimeoutMs;
    std::string why;  // what the last failure was

    // The writer thread's own once it runs.
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    bool writable = false;
    bool writesAllowed = true;  // false while the file could not be read
    bool failing = false;
    off_t reserveHeld = 0;  // bytes
    int logPages = 0;       // in the log after the last commit
    Batch working;

    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake, done;
    Batch pending;
    uint64_t requested = 0, handled = 0;
    bool lastOk = true, stop = false;
    std::vector<std::pair<LogLevel, std::string>> reports;
    std::atomic<bool> hasReports{false};  // reports or a late read for the store to take
    // A file read at last: its values wait for the store (lateRead), which then drops this
    // session's changes of those keys, made on defaults, from what is queued (lateTaken).
    Map late;
    std::vector<std::string> lateKeys;
    bool lateRead = false, lateTaken = false;
};

int SettingsStore::Writer::openDatabase(bool readOnly, bool immutable) {
    closeDatabase();
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!readOnly && !parent.empty()) std::filesystem::create_directories(parent, ec);
    const int flags = readOnly ? SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0)
                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const std::string name = immutable ? fileUri(path) + "?immutable=1" : path;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        rc = fail(rc, "open failed: " + errorText());
        closeDatabase();
        return rc;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    if (readOnly) return SQLITE_OK;
    // WAL with full sync: a committed save survives a crash or power loss, an interrupted one
    // leaves the previous save intact. The log is kept small (see loop).
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA journal_size_limit=65536"}) {
        rc = sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            rc = fail(rc, errorText());
            closeDatabase();
            return rc;
        }
    }
    // Instead of SQLite's own checkpoint inside the commit: the writer checkpoints after the
    // save has been answered.
    sqlite3_wal_hook(
        db,
        [](void* self, sqlite3*, const char*, int pages) {
            static_cast<Writer*>(self)->logPages = pages;
            return SQLITE_OK;
        },
        this);
    return SQLITE_OK;
}

void SettingsStore::Writer::holdReserve() {
    // As much as a save of every page of the file takes in the log, and the checkpoint's growth.
    struct stat st {};
    const off_t fileSize = ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
    const off_t wanted = std::max(kReserveBytes, (fileSize + kReserveSlack + 4095) / 4096 * 4096);
    if (reserveHeld >= wanted) return;
    const std::string file = reservePath();
    if (::stat(file.c_str(), &st) == 0 && st.st_size >= wanted) {
        reserveHeld = st.st_size;
        return;
    }
    const off_t held = ::stat(file.c_str(), &st) == 0 ? st.st_size : 0;
    struct statvfs fs {};
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &fs) != 0) return;
    // Taken only where as much again stays free.
    const unsigned long long free = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    if (free < static_cast<unsigned long long>(wanted - held) + static_cast<unsigned long long>(wanted)) return;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    const bool ok = ::posix_fallocate(fd, 0, wanted) == 0;
    ::close(fd);
    if (ok) {
        reserveHeld = wanted;
    } else if (held == 0) {
        ::unlink(file.c_str());
    }
}

bool SettingsStore::Writer::giveBackReserve() {
    const bool had = ::unlink(reservePath().c_str()) == 0;
    reserveHeld = 0;
    return had;
}

// SQLITE_OK with `hasTable` telling whether there is a table to read. A table of another shape
// is another program's file (SQLITE_NOTADB); one without its primary key (an old or hand-edited
// file) is migrated when the file is writable and read newest-row-last otherwise.
int SettingsStore::Writer::checkSchema(bool writableOpen, bool& hasTable) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(settings)", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot read the schema: " + errorText());
    bool key = false, kind = false, value = false, keyIsPrimary = false, otherPrimary = false;
    int columns = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++columns;
        // In table_info rows, column 1 is the column's name and column 5 its place in the primary
        // key, counted from 1, or 0 when it is not part of it.
        const unsigned char* n = sqlite3_column_text(st, 1);
        const std::string name = n ? reinterpret_cast<const char*>(n) : "";
        const int pk = sqlite3_column_int(st, 5);
        if (name == "key") {
            key = true;
            keyIsPrimary = pk == 1;
        } else if (pk != 0) {
            // Catches a compound key: with PRIMARY KEY (key, kind), key has place 1 and kind place
            // 2. One key could then have several rows, so such a table is migrated too.
            otherPrimary = true;
        }
        kind = kind || name == "kind";
        value = value || name == "value";
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(rc, "cannot read the schema: " + errorText());
    hasTable = columns > 0;
    if (!hasTable) {
        // An empty database opened read-only is no error: there are simply no values to load.
        if (!writableOpen) return SQLITE_OK;
        rc = sqlite3_exec(db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "cannot create the table: " + errorText());
        hasTable = true;
        return SQLITE_OK;
    }
    // Reported as not a database, so that open moves the file aside instead of writing into a
    // table it does not know.
    if (!key || !kind || !value) return fail(SQLITE_NOTADB, "the settings table has another shape");
    if ((keyIsPrimary && !otherPrimary) || !writableOpen) return SQLITE_OK;
    // Without the key as primary key every save added rows instead of replacing them; keep the
    // newest row of each key.
    rc = sqlite3_exec(db,
                      "BEGIN IMMEDIATE;"
                      "DROP TABLE IF EXISTS settings_migrated;"
                      "CREATE TABLE settings_migrated (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                      "INSERT OR REPLACE INTO settings_migrated (key, kind, value) SELECT key, kind, value FROM "
                      "settings WHERE key IS NOT NULL AND kind IS NOT NULL ORDER BY rowid;"
                      "DROP TABLE settings;"
                      "ALTER TABLE settings_migrated RENAME TO settings;"
                      "COMMIT;",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        rc = fail(rc, "cannot migrate the settings table: " + errorText());
        // When a statement in the list fails, the ones after it do not run, so the transaction may
        // still be open. Rolling back brings the old table back untouched, and the error text was
        // taken before this call could replace it.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }
    Log::warning("SettingsStore: [" + path + "] the settings table had no primary key; migrated, newest value per key");
    return SQLITE_OK;
}

// Checks the file, then its schema, then reads the rows. The values go into a local map that
// replaces the caller's only at the very end, so a read that fails halfway leaves values as it
// was.
int SettingsStore::Writer::loadAll(bool writableOpen, Map& values) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    // quick_check answers with at least one row; having none means the check itself could not run,
    // perhaps because the file is locked or is not a database. The code is kept as it came so that
    // open can tell these cases apart.
    if (rc != SQLITE_ROW) {
        rc = fail(rc, "integrity check failed: " + errorText());
        sqlite3_finalize(check);
        return rc;
    }
    const unsigned char* verdict = sqlite3_column_text(check, 0);
    const std::string text = verdict ? reinterpret_cast<const char*>(verdict) : "";
    sqlite3_finalize(check);
    // The query succeeded but its text lists damage, so the code is set to SQLITE_CORRUPT by hand
    // to have the file moved aside.
    if (text != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + text);

    bool hasTable = false;
    rc = checkSchema(writableOpen, hasTable);
    if (rc != SQLITE_OK) return rc;
    Map loaded;
    if (hasTable) {
        sqlite3_stmt* st = nullptr;
        // In row order, so that where a key has several rows the newest wins.
        rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM settings ORDER BY rowid", -1, &st, nullptr);
        if (rc != SQLITE_OK)
            return fail(primary(rc) == SQLITE_ERROR ? SQLITE_NOTADB : rc, "cannot read: " + errorText());
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* k = sqlite3_column_text(st, 0);
            if (!k) continue;
            // The length comes from SQLite rather than from a terminating zero, so a key with a
            // zero byte inside is read whole.
            std::string key(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            switch (sqlite3_column_int(st, 1)) {
                case kInt: {
                    const sqlite3_int64 v = sqlite3_column_int64(st, 2);
                    // SQLite integers have 64 bits: a stored 3000000000 is loaded as 2147483647.
                    // The entry is not marked dirty, so the file keeps its number until the key is
                    // set again.
                    if (v > INT_MAX || v < INT_MIN) {
                        Log::warning("SettingsStore: [" + path + "] " + key + " held " + std::to_string(v) +
                                     ", beyond the integer range; clamped");
                    }
                    loaded[key].value = static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
                    break;
                }
                case kFloat: loaded[key].value = static_cast<float>(sqlite3_column_double(st, 2)); break;
                case kString: {
                    const unsigned char* v = sqlite3_column_text(st, 2);
                    loaded[key].value = std::string(v ? reinterpret_cast<const char*>(v) : "",
                                                    static_cast<size_t>(sqlite3_column_bytes(st, 2)));
                    break;
                }
                default: Log::warning("SettingsStore: [" + path + "] skipped key of unknown kind: " + key);
            }
        }
        // Taken before the statement is finalized, while the message still belongs to the failed
        // step.
        const std::string readError = errorText();
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return fail(rc, "read failed: " + readError);
    }
    values = std::move(loaded);
    return SQLITE_OK;
}

// Renames the unusable file so that a new one can be created under the old path. The connection is
// closed first, so that SQLite no longer holds the files being renamed.
void SettingsStore::Writer::moveAside() {
    const std::string what = "cannot be used (" + why + ")";
    closeDatabase();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::string aside = path + ".corrupt-" + timestamp();
    std::filesystem::rename(path, aside, ec);
    // The log and shared-memory files belong to the database under its name. They follow it, so
    // that the moved copy stays complete and the new database does not meet an old log.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path + suffix, ignored))
            std::filesystem::rename(path + suffix, aside + suffix, ignored);
    }
    if (ec) {
        Log::error("SettingsStore: [" + path + "] " + what + " and could not be moved aside: " + ec.message());
    } else {
        Log::error("SettingsStore: [" + path + "] " + what + "; moved to " + aside + ", starting with defaults");
    }
}

int SettingsStore::Writer::openAndLoad(Map& values) {
    int rc = SQLITE_OK;
    auto wait = kFirstReadWait;
    for (int busy = 0, io = 0;;) {
        rc = openDatabase(false, false);
        if (rc == SQLITE_OK) rc = loadAll(true, values);
        if (isBusy(rc) && ++busy < kBusyAttempts) {
            closeDatabase();
        } else if (isIoError(rc) && ++io <= kReadRetries) {
            closeDatabase();
            std::this_thread::sleep_for(wait);
            wait *= 2;
        } else {
            return rc;
        }
    }
}

bool SettingsStore::Writer::open(Map& values) {
    int rc = openAndLoad(values);
    if (rc == SQLITE_OK) {
        writable = true;
        return true;
    }
    if (isCorrupt(rc)) {
        moveAside();
        rc = openDatabase(false, false);
        if (rc == SQLITE_OK) rc = loadAll(true, values);
        if (rc == SQLITE_OK) {
            writable = true;
            return true;
        }
    }
    closeDatabase();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        Log::error("SettingsStore: [" + path + "] cannot be created (" + why + "); settings will not be saved");
        return false;
    }
    // The file stays as it is. Read what can be read: read-only, and failing that as an
    // unchanging file (a read-only folder without the log's shared-memory file).
    const std::string openWhy = why;
    int readRc = rc;
    if (!isBusy(rc)) {
        for (bool immutable : {false, true}) {
            readRc = openDatabase(true, immutable);
            if (readRc == SQLITE_OK) readRc = loadAll(false, values);
            closeDatabase();
            if (readRc == SQLITE_OK) break;
            values.clear();
        }
    }
    if (readRc == SQLITE_OK) {
        Log::error("SettingsStore: [" + path + "] cannot be written (" + openWhy +
                   "); its values were read, changes are kept in memory and saving is retried");
    } else {
        writesAllowed = false;
        Log::error("SettingsStore: [" + path + "] cannot be read (" + openWhy +
                   "); the file is left as it is, this session's settings stay in memory and reading is retried");
    }
    failing = true;
    return true;
}

void SettingsStore::Writer::loop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        auto ready = [&] { return stop || requested != handled || (lateTaken && !writesAllowed); };
        if (working.count == 0 && writesAllowed)
            wake.wait(lock, ready);
        else
            wake.wait_for(lock, kRetryDelay, ready);
        if (stop && requested == handled) break;
        if (lateTaken && !writesAllowed) {
            // The store has the file's values now; what this session changed of them before
            // goes, the rest (and every change from now on) is saved.
            for (const std::string& key : lateKeys) working.erase(key);
            lateKeys.clear();
            writesAllowed = true;
        }
        if (!writesAllowed && !lateRead && !stop) {
            lock.unlock();
            readLate();
            lock.lock();
        }
        for (size_t i = 0; i < pending.count; ++i) working.put(pending.items[i].key, pending.items[i].value);
        pending.count = 0;
        const uint64_t taken = requested;
        bool ok = true, wrote = false;
        if (working.count > 0) {
            lock.unlock();
            ok = wrote = writeBatch(working);
            lock.lock();
            if (ok) working.count = 0;
        }
        handled = taken;
        lastOk = ok;
        done.notify_all();
        if (wrote && logPages >= kCheckpointPages) {
            // The log holds a few kilobytes of settings: copy it into the file, so that the
            // next save starts the log again and it never grows with the saves into the disk's
            // last free bytes (what is left of it beyond 64 KiB is cut off then). After the
            // save has been answered, so that a waiting quit does not wait for this.
            lock.unlock();
            if (!checkpoint(false) && giveBackReserve()) checkpoint();
            holdReserve();
            lock.lock();
        }
        if (stop && !ok) break;  // shutting down: no endless retries
    }
}

// Reuses the open connection, or opens one after a failure. The schema is checked again, which
// creates or migrates the table if needed, but values are not loaded, as the store's map already
// holds this session's state.
bool SettingsStore::Writer::ensureWritable() {
    if (db && writable) return true;
    int rc = openDatabase(false, false);
    bool hasTable = false;
    if (rc == SQLITE_OK) rc = checkSchema(true, hasTable);
    if (rc != SQLITE_OK) {
        closeDatabase();
        return false;
    }
    writable = true;
    return true;
}

// Writes the whole batch or nothing. BEGIN IMMEDIATE takes the write lock at the start, so a lock
// held by another process shows up here and not halfway through the rows.
int SettingsStore::Writer::writeTransaction(const Batch& batch) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, errorText());
    // Prepared once per connection and kept between saves; closeDatabase finalizes it, so a new
    // connection prepares its own.
    if (!insert) {
        rc = sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?, ?, ?)", -1, &insert,
                                nullptr);
    }
    for (size_t i = 0; rc == SQLITE_OK && i < batch.count; ++i) {
        const auto& [key, value] = batch.items[i];
        // A statement that has been stepped must be reset before it takes new bindings.
        sqlite3_reset(insert);
        // SQLITE_STATIC makes SQLite use the text in place without copying it. That holds because
        // the batch is not changed before the step below, and each round binds all three
        // parameters anew.
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* iv = std::get_if<int>(&value)) {
            sqlite3_bind_int(insert, 2, kInt);
            sqlite3_bind_int64(insert, 3, *iv);
        } else if (const float* fv = std::get_if<float>(&value)) {
            sqlite3_bind_int(insert, 2, kFloat);
            sqlite3_bind_double(insert, 3, static_cast<double>(*fv));
        } else {
            const auto& sv = std::get<std::string>(value);
            sqlite3_bind_int(insert, 2, kString);
            sqlite3_bind_text(insert, 3, sv.data(), static_cast<int>(sv.size()), SQLITE_STATIC);
        }
        rc = sqlite3_step(insert);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    // Ends the last insert, including one that failed, before the transaction is closed.
    if (insert) sqlite3_reset(insert);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The message must be read before ROLLBACK, which replaces the connection's last error.
        rc = fail(rc, errorText());
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
}

void SettingsStore::Writer::readLate() {
    Map values;
    const int rc = openAndLoad(values);
    if (rc != SQLITE_OK) {
        closeDatabase();
        return;
    }
    writable = true;
    report(LogLevel::Warning, "SettingsStore: [" + path + "] read at last; its values replace this session's");
    std::lock_guard<std::mutex> lock(mutex);
    lateKeys.clear();
    for (const auto& item : values) lateKeys.push_back(item.first);
    late = std::move(values);
    lateRead = true;
    hasReports.store(true, std::memory_order_release);
}

bool SettingsStore::Writer::writeBatch(Batch& batch) {
    if (!writesAllowed) return false;  // said at start-up
    bool ok = ensureWritable();
    const int rc = ok ? writeTransaction(batch) : SQLITE_OK;
    if (rc != SQLITE_OK) {
        // A failed save leaves what it wrote of the log on the disk. On a full disk, give the
        // reserve back so that the checkpoint can grow the file, empty the log, and try once more.
        if (!isBusy(rc)) giveBackReserve();
        checkpoint();
        ok = writeTransaction(batch) == SQLITE_OK;
        if (!ok) {
            const std::string failure = why;
            checkpoint();     // leave no more of the log on the disk than the last save did
            closeDatabase();  // the next try opens afresh
            why = failure;
        }
    }
    if (ok && failing) {
        report(LogLevel::Info, "SettingsStore: [" + path + "] saved again");
    } else if (!ok && !failing) {
        report(LogLevel::Error,
               "SettingsStore: [" + path + "] save failed (" + why + "); the changes are kept and saving is retried");
    }
    failing = !ok;
    return ok;
}

// --- the store ---

namespace {
std::atomic<uint64_t> nextSerial{1};
}

SettingsStore::SettingsStore(std::string databasePath, int busyTimeoutMs, std::vector<std::string> transientKeys)
    : path_(std::move(databasePath)), serial_(nextSerial.fetch_add(1)), transientKeys_(std::move(transientKeys)) {
    // Buckets for the keys a game keeps, so that new keys do not rehash the table during play.
    values_.reserve(128);
    dirty_.reserve(64);
    if (path_.empty()) return;
    auto writer = std::make_unique<Writer>(path_, busyTimeoutMs);
    const bool opened = writer->open(values_);
    // Signals an older build saved are not this process's; no key handle can point at them yet.
    for (const std::string& key : transientKeys_) values_.erase(key);
    if (!opened) return;
    writer_ = std::move(writer);
    writer_->start();
}

SettingsStore::~SettingsStore() {
    // In memory-only mode there is nothing to write and no thread to stop.
    if (!writer_) return;
    if (!save()) Log::error("SettingsStore: [" + path_ + "] closing with changes that could not be saved");
    writer_.reset();
}

// Copies the dirty entries to the writer under one short lock and wakes it. The flags are cleared
// at the hand-over, not after the write: from here the writer's batch is what keeps a change until
// it is saved.
void SettingsStore::handOver() {
    if (dirty_.empty()) return;
    ++handOvers_;
    if (!writer_) {
        // Memory-only store: nothing to persist, the values stay as they are.
        for (auto* item : dirty_) item->second.dirty = false;
        dirty_.clear();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(writer_->mutex);
        for (auto* item : dirty_) {
            writer_->pending.put(item->first, item->second.value);
            item->second.dirty = false;
        }
        ++writer_->requested;
    }
    dirty_.clear();
    writer_->wake.notify_one();
}

void SettingsStore::saveInBackground() {
    takeFromWriter();
    handOver();
    takeFromWriter();
}

bool SettingsStore::takeFromWriter() {
    if (!writer_ || !writer_->hasReports.load(std::memory_order_acquire)) return false;
    std::vector<std::pair<LogLevel, std::string>> reports;
    bool took = false;
    {
        std::lock_guard<std::mutex> lock(writer_->mutex);
        reports.swap(writer_->reports);
        writer_->hasReports.store(false, std::memory_order_relaxed);
        if (writer_->lateRead && !writer_->lateTaken) {
            // The file's values win over what this session made of defaults.
            for (auto& [key, entry] : writer_->late) {
                if (isTransient(key)) continue;  // an older build's signal, not this process's
                auto it = values_.find(key);
                if (it == values_.end()) {
                    it = values_.emplace(key, Entry{}).first;
                    ++made_;
                } else if (it->second.dirty) {
                    it->second.dirty = false;
                    std::erase(dirty_, &*it);
                }
                it->second.value = std::move(entry.value);
                writer_->pending.erase(key);
            }
            writer_->late.clear();
            writer_->lateTaken = took = true;
        }
    }
    if (took) writer_->wake.notify_one();
    for (auto& [level, text] : reports) Log::write(level, text);
    return took;
}

bool SettingsStore::save() {
    saveInBackground();
    if (!writer_) return true;
    bool ok;
    {
        std::unique_lock<std::mutex> lock(writer_->mutex);
        // Ask again even with nothing new, so that changes queued after a failure are retried now.
        const uint64_t asked = ++writer_->requested;
        writer_->wake.notify_one();
        writer_->done.wait(lock, [&] { return writer_->handled >= asked; });
        ok = writer_->lastOk;
    }
    // Says what the write had to say; a file read at last is taken and the save asked again.
    if (!ok && takeFromWriter()) return save();
    saveInBackground();
    return ok;
}

void SettingsStore::tick(double unscaledTime) {
    // With lastSave_ at 10 and an interval of 5, changes made at 11 and 14 go out together on the
    // first tick at 15 or later.
    if (dirty() && unscaledTime - lastSave_ >= autoSaveInterval) {
        saveInBackground();
        lastSave_ = unscaledTime;
    } else if (writer_ && writer_->hasReports.load(std::memory_order_relaxed)) {
        saveInBackground();
    }
}

// --- values ---

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second.value);
    // No conversion between types: asking for an int where a float is stored gives the default.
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
    // The index follows the order of the types in Value, so that order and these cases must change
    // together.
    switch (it->second.value.index()) {
        case 0: return Kind::Int;
        case 1: return Kind::Float;
        default: return Kind::String;
    }
}

void SettingsStore::forEach(const Visitor& visit) const {
    for (const auto& [key, entry] : values_) {
        if (const int* i = std::get_if<int>(&entry.value))
            visit(key, Kind::Int, *i, 0.0f, {});
        else if (const float* f = std::get_if<float>(&entry.value))
            visit(key, Kind::Float, 0, *f, {});
        else
            visit(key, Kind::String, 0, 0.0f, std::get<std::string>(entry.value));
    }
}

void SettingsStore::markDirty(Map::value_type& item) {
    if (!item.second.dirty && !item.second.transient) {
        item.second.dirty = true;
        dirty_.push_back(&item);
    }
}

namespace {
// Bitwise for floats, so that a NaN written again counts as unchanged too.
bool holds(const std::variant<int, float, std::string>& v, int value) {
    const int* i = std::get_if<int>(&v);
    return i && *i == value;
}
bool holds(const std::variant<int, float, std::string>& v, float value) {
    const float* f = std::get_if<float>(&v);
    return f && std::memcmp(f, &value, sizeof value) == 0;
}
bool holds(const std::variant<int, float, std::string>& v, std::string_view value) {
    const std::string* s = std::get_if<std::string>(&v);
    return s && *s == value;
}
}  // namespace

template <class T>
void SettingsStore::put(Map::value_type& item, bool created, T value) {
    if (!created && holds(item.second.value, value)) return;
    if constexpr (std::is_same_v<T, std::string_view>) {
        if (std::string* s = std::get_if<std::string>(&item.second.value))
            s->assign(value);  // keeps the string's memory
        else
            item.second.value = std::string(value);
    } else {
        item.second.value = value;
    }
    markDirty(item);
}

SettingsStore::Map::value_type& SettingsStore::slot(std::string_view key, bool& created) {
    auto it = values_.find(key);
    created = it == values_.end();
    if (!created) return *it;
    it = values_.emplace(std::string(key), Entry{}).first;
    ++made_;
    it->second.transient = isTransient(key);
    return *it;
}

bool SettingsStore::isTransient(std::string_view key) const {
    for (const std::string& t : transientKeys_)
        if (t == key) return true;
    auto it = values_.find(key);
    return it != values_.end() && it->second.transient;
}

void SettingsStore::setInt(std::string_view key, int value) {
    bool created;
    Map::value_type& item = slot(key, created);
    put(item, created, value);
}
void SettingsStore::setFloat(std::string_view key, float value) {
    bool created;
    Map::value_type& item = slot(key, created);
    put(item, created, value);
}
void SettingsStore::setString(std::string_view key, std::string_view value) {
    bool created;
    Map::value_type& item = slot(key, created);
    put(item, created, value);
}

// --- through key handles ---

const SettingsStore::Map::value_type* SettingsStore::find(const StoreKey& key) const {
    if (key.store_ == serial_ && (key.slot_ || key.keys_ == made_))
        return static_cast<const Map::value_type*>(key.slot_);
    auto it = values_.find(key.name());
    key.store_ = serial_;
    key.keys_ = made_;
    key.slot_ = it == values_.end() ? nullptr : const_cast<Map::value_type*>(&*it);
    return static_cast<const Map::value_type*>(key.slot_);
}

SettingsStore::Map::value_type& SettingsStore::slot(const StoreKey& key, bool& created) {
    Map::value_type* item = const_cast<Map::value_type*>(find(key));
    created = false;
    if (!item) {
        item = &slot(key.name(), created);
        key.store_ = serial_;
        key.slot_ = item;
    }
    if (key.transient()) item->second.transient = true;
    return *item;
}

int SettingsStore::getInt(const StoreKey& key, int defaultValue) const {
    const Map::value_type* item = find(key);
    const int* v = item ? std::get_if<int>(&item->second.value) : nullptr;
    return v ? *v : defaultValue;
}

float SettingsStore::getFloat(const StoreKey& key, float defaultValue) const {
    const Map::value_type* item = find(key);
    const float* v = item ? std::get_if<float>(&item->second.value) : nullptr;
    return v ? *v : defaultValue;
}

const std::string* SettingsStore::findString(const StoreKey& key) const {
    const Map::value_type* item = find(key);
    return item ? std::get_if<std::string>(&item->second.value) : nullptr;
}

void SettingsStore::setInt(const StoreKey& key, int value) {
    bool created;
    Map::value_type& item = slot(key, created);
    put(item, created, value);
}
void SettingsStore::setFloat(const StoreKey& key, float value) {
    bool created;
    Map::value_type& item = slot(key, created);
    put(item, created, value);
}
void SettingsStore::setString(const StoreKey& key, std::string_view value) {
    bool created;
    Map::value_type& item = slot(key, created);
    put(item, created, value);
}

}  // namespace platform
