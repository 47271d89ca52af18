#pragma once
// A stored-settings key named once, as a constant of static storage, for the keys a game reads
// and writes every frame.
//
// Reading or writing through a key does not hash its name: the first use in a store remembers
// where the value lives (or that it is absent, until the store makes a key), and later uses go
// straight there. That stays valid because a store never
// removes a key it holds; a key used with another store (tests, a second engine) looks the value
// up once more there. Keys are used on the main thread only, like the store itself.
//
// A transient key lives in memory for the process: a store never writes it to its file, and a
// store told of it at construction drops a value left in the file by an older build. It is read,
// written and traced like any other key.
#include <cstdint>
#include <string_view>

namespace platform {

enum class KeyLife : uint8_t { Persistent, Transient };

class StoreKey {
public:
    constexpr explicit StoreKey(std::string_view name, KeyLife life = KeyLife::Persistent) : name_(name), life_(life) {}
    // One constant per key: a copy would only repeat the look-up.
    StoreKey(const StoreKey&) = delete;
    StoreKey& operator=(const StoreKey&) = delete;

    constexpr std::string_view name() const { return name_; }
    constexpr bool transient() const { return life_ == KeyLife::Transient; }

private:
    friend class SettingsStore;
    std::string_view name_;
    KeyLife life_;
    // Where the value lives in the store whose serial is `store_` (0: not looked up yet); null
    // when it was absent while that store held `keys_` keys made so far (a new key asks again).
    mutable uint64_t store_ = 0;
    mutable void* slot_ = nullptr;
    mutable uint64_t keys_ = 0;
};

}  // namespace platform
