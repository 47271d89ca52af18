#pragma once
// A run's record: everything that decides a run, so that it plays again exactly. The engine's
// state at the run's first frame (the random generator, the clock, what input was held), the
// stored settings the run starts from, and the input log (each frame's step and input changes,
// platform/headless/InputRecord.h); with how the run ended, for the menus, and the runner's path for
// a ghost.
//
// File: "RUNAWAYREC" and a format byte, the build's version in the clear (so another build's
// record is refused by name), a CRC-32 of the rest, then the body deflated.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Random.h"
#include "platform/headless/InputRecord.h"
#include "platform/store/SettingsStore.h"

namespace game {

// The build's version: a record plays only in the build that made it.
const char* buildVersion();

struct RunRecord {
    enum class Kind : uint8_t { Normal = 0, Daily = 1 };
    struct Setting {
        std::string key;
        platform::SettingsStore::Kind kind = platform::SettingsStore::Kind::Int;
        int i = 0;
        float f = 0;
        std::string s;
    };
    // A sample of the runner every kGhostEvery frames: world position and what it was doing.
    struct GhostSample {
        float x = 0, y = 0, z = 0;
        uint8_t pose = 0;  // GhostPose
    };
    static constexpr uint32_t kGhostEvery = 6;

    std::string version = buildVersion();
    Kind kind = Kind::Normal;
    int day = 0;  // a daily run's UTC day (days since 1970-01-01)

    platform::Random::State random{};
    // The clock as the run's first frame found it.
    double time = 0, unscaledTime = 0, fixedTime = 0, fixedAccumulator = 0;
    uint64_t frameCount = 0;
    float fixedDeltaTime = 0.02f, timeScale = 1, maximumDeltaTime = 1.0f / 3.0f;
    platform::InputStart input;
    std::vector<Setting> settings;
    // What the desktop plug-in's ads decide by: seconds since its last interstitial (-1: another
    // plug-in, whose ads no record can replay).
    double adsQuietFor = -1;

    double baseStep = 1.0 / 60.0;
    uint64_t frames = 0;
    std::string inputLog;

    // How it ended.
    int score = 0;
    int diamonds = 0;
    std::vector<GhostSample> ghost;

    // The file's bytes.
    std::string encode() const;
    // Nothing, with what is wrong in `error`: not a record, damaged, or another build's.
    static std::optional<RunRecord> decode(std::string_view bytes, std::string& error);

    // Takes the settings a run may read from `store` (not the reporter's, the device's or the
    // leaderboards', nor long texts).
    void takeSettings(const platform::SettingsStore& store);
    void putSettings(platform::SettingsStore& store) const;
};

// Written whole or not at all: a temporary file beside it, flushed, then renamed over it.
bool writeRecordFile(const std::filesystem::path& file, const RunRecord& record, std::string& error);
std::optional<RunRecord> readRecordFile(const std::filesystem::path& file, std::string& error);

}  // namespace game

namespace game {

// A record as a short text to send to a friend: "RUNAWAY-" and the Base64 of the record's file
// (its body deflated) followed by a CRC-32 of it, so a mistyped or cut code is refused.
std::string shareCode(const RunRecord& record);
std::optional<RunRecord> fromShareCode(std::string_view code, std::string& error);

}  // namespace game
