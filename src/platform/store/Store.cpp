/*
 * Forwards static calls to whichever settings store is current, looking it up again on each call,
 * so a newly installed store takes effect from the next call. Values are not carried over when the
 * current store changes.
 */
#include "platform/store/Store.h"

#include "platform/store/SettingsStore.h"

namespace platform {
namespace {
SettingsStore* installed = nullptr;
}

SettingsStore& Store::instance() {
    if (installed) return *installed;
    // Built on the first call that finds nothing installed, then kept until the process exits, so
    // values written here reappear whenever the installed store is taken away.
    static SettingsStore fallback;
    return fallback;
}

// The pointer is borrowed: the caller keeps ownership and must install null or another store
// before destroying this one, or later calls would use a dangling pointer.
void Store::install(SettingsStore* store) { installed = store; }

int Store::getInt(std::string_view key, int defaultValue) { return instance().getInt(key, defaultValue); }
float Store::getFloat(std::string_view key, float defaultValue) { return instance().getFloat(key, defaultValue); }
std::string Store::getString(std::string_view key, std::string_view defaultValue) {
    return instance().getString(key, defaultValue);
}
bool Store::hasKey(std::string_view key) { return instance().hasKey(key); }
void Store::setInt(std::string_view key, int value) { instance().setInt(key, value); }
void Store::setFloat(std::string_view key, float value) { instance().setFloat(key, value); }
void Store::setString(std::string_view key, std::string_view value) { instance().setString(key, value); }
int Store::getInt(const StoreKey& key, int defaultValue) { return instance().getInt(key, defaultValue); }
float Store::getFloat(const StoreKey& key, float defaultValue) { return instance().getFloat(key, defaultValue); }
std::string Store::getString(const StoreKey& key, std::string_view defaultValue) {
    // Null means absent or of another type, and both give the default. The result is a copy
    // because the pointer only holds until the key is written again.
    const std::string* s = instance().findString(key);
    return s ? *s : std::string(defaultValue);
}
bool Store::hasKey(const StoreKey& key) { return instance().hasKey(key); }
void Store::setInt(const StoreKey& key, int value) { instance().setInt(key, value); }
void Store::setFloat(const StoreKey& key, float value) { instance().setFloat(key, value); }
void Store::setString(const StoreKey& key, std::string_view value) { instance().setString(key, value); }
// Scripts save whenever they like; the frame must not wait for the disk.
bool Store::save() {
    instance().saveInBackground();
    // True says only that the changes were handed over; a write that fails later is not reported
    // here.
    return true;
}

}  // namespace platform
