#pragma once
// The game's one way into the stored settings: static calls on the store the engine runs with.
// Without an engine-installed store, calls go to a process-wide in-memory store.
#include <string>
#include <string_view>

#include "platform/store/StoreKey.h"

namespace platform {

class SettingsStore;

class Store {
public:
    static int getInt(std::string_view key, int defaultValue = 0);
    static float getFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string getString(std::string_view key, std::string_view defaultValue = {});
    static bool hasKey(std::string_view key);
    static void setInt(std::string_view key, int value);
    static void setFloat(std::string_view key, float value);
    static void setString(std::string_view key, std::string_view value);
    // The same through a key handle (StoreKey.h): no hashing of the name after the first use.
    static int getInt(const StoreKey& key, int defaultValue = 0);
    static float getFloat(const StoreKey& key, float defaultValue = 0.0f);
    static std::string getString(const StoreKey& key, std::string_view defaultValue = {});
    static bool hasKey(const StoreKey& key);
    static void setInt(const StoreKey& key, int value);
    static void setFloat(const StoreKey& key, float value);
    static void setString(const StoreKey& key, std::string_view value);
    // Hands the changes to the store's writer; the file is written off the main thread.
    static bool save();

    static SettingsStore& instance();
    // Installs the store behind the facade (null restores the in-memory fallback).
    static void install(SettingsStore* store);
};

}  // namespace platform
