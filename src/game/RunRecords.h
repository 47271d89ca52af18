#pragma once
// The session's run records: every run of the game scene is recorded from its first frame to the
// scene's end and written beside the settings (the last run, the best run, and the best daily run
// of each day); a record asked for plays in the game scene instead of a new run, with its own copy
// of the settings, so it credits nothing and is not recorded again.
//
// The game scene's builder calls gameSceneBuilding() before it draws anything: that is where a
// record takes the random generator and the settings, and a replay puts them back. The clock and
// the held input are taken when the scene has loaded, as the run's first frame finds them.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/RunRecord.h"
#include "platform/core/Time.h"
#include "platform/headless/InputRecord.h"
#include "platform/scene/EngineSystem.h"

namespace platform {
class Engine;
class SettingsStore;
class InputSource;
}  // namespace platform

namespace game {

// The replay banner's buttons: faster (two frames of the record per frame) and leave.
inline constexpr const char* kReplayFasterButton = "ReplayFaster";
inline constexpr const char* kReplayLeaveButton = "ReplayLeave";

class RunRecords final : public platform::EngineSystem {
public:
    explicit RunRecords(platform::Engine& engine);
    ~RunRecords() override;

    // Null when the engine has none (tests that build scenes on their own record nothing).
    static RunRecords* of(platform::Engine& engine);

    // Records every run from now on into `folder`; `baseStep` is the frame step that costs nothing.
    void enableRecording(std::filesystem::path folder, double baseStep);
    const std::filesystem::path& folder() const { return folder_; }
    static constexpr const char* kLastFile = "last.rec";
    static constexpr const char* kBestFile = "best.rec";
    static std::string dailyFile(int day);
    std::filesystem::path lastFile() const { return folder_ / kLastFile; }
    std::filesystem::path bestFile() const { return folder_ / kBestFile; }
    std::filesystem::path dailyBestFile(int day) const { return folder_ / dailyFile(day); }

    // The next game scene is the daily run of `day` (UTC days since 1970-01-01).
    void startDailyNext(int day) { dailyNext_ = day; }
    // The daily run now going, if one is.
    std::optional<int> dailyDay() const;

    // The next game scene plays `record`. The engine's own input source keeps being polled (so a
    // window's keys and close still arrive) but reaches nothing of the run: Escape or Back leaves
    // the replay, and the replay's input source takes the pointer for its own buttons.
    void playNext(RunRecord record);
    // The same once the menu is up (a session started to play a record: the client comes first).
    void playAtMenu(RunRecord record) { atMenu_ = std::move(record); }
    bool replaying() const { return playing_ != nullptr; }
    const RunRecord* replayed() const { return playing_ ? &playing_->record : nullptr; }
    platform::InputPlayback* playback() { return playing_ ? &playing_->playback : nullptr; }
    // Two frames of the record per frame of the window.
    bool doubleSpeed() const { return doubleSpeed_; }
    void setDoubleSpeed(bool on) { doubleSpeed_ = on; }
    // Ends a replay at the end of this frame (and goes to the main menu when asked to).
    void leaveReplay();
    // In-game replays go back to the main menu when they end, with the session's clock going on;
    // the headless replay runner stops instead, with the record's clock.
    void setReturnToMenu(bool on) { returnToMenu_ = on; }
    // Whether a replay shows its banner (not in the headless replay runner: its trace is the run's).
    void setShowBanner(bool on) { showBanner_ = on; }
    bool showBanner() const { return showBanner_ && replaying(); }
    // The step of the next frame: the record's during a replay, else `measured`.
    double stepFor(double measured) const;
    // The score the last replay ended on, as its own settings had it.
    int lastReplayScore() const { return replayScore_; }
    int framesPerStep() const { return playing_ && doubleSpeed_ ? 2 : 1; }

    // The builder's first call (see above).
    void gameSceneBuilding();
    // Writes a run still going (the session ends) and gives a replay's settings back.
    void finish();

    // The ghost of today's best daily attempt, while a daily run goes: where the runner was at
    // this frame of that run (between its samples), and what it was doing.
    enum : uint8_t { kGhostRun = 0, kGhostJump = 1, kGhostSlide = 2, kGhostDown = 3 };
    struct GhostPose {
        float x, y, z;
        uint8_t pose;
    };
    std::optional<GhostPose> ghostNow() const;
    bool hasGhost() const { return ghostRun_ && !ghostRun_->ghost.empty(); }
    // The best distance so far, for the marker across the road (0 before any record).
    int bestDistance() const;

    void frameUpdate(float dt) override;
    void endOfFrame(float dt) override;

private:
    struct Playing {
        RunRecord record;
        platform::InputPlayback playback;
    };
    class ReplayInput;
    void sceneLoaded(const std::string& name);
    void beginRecording();
    void endRecording();
    void beginReplay();
    void endReplay();
    void sampleGhost();

    platform::Engine& engine_;
    std::filesystem::path folder_;
    double baseStep_ = 1.0 / 60.0;
    bool enabled_ = false;

    std::optional<int> dailyNext_;
    std::optional<int> dailyNow_;
    std::optional<RunRecord> recording_;  // the run now going
    platform::InputRecorder recorder_;
    platform::Random::State sessionRandom_{};
    bool restoreSessionRandom_ = false;

    std::optional<RunRecord> pending_;  // to play at the next game scene
    std::optional<RunRecord> atMenu_;   // to play once the menu loads
    std::unique_ptr<Playing> playing_;
    std::unique_ptr<platform::SettingsStore> sessionStore_;  // set aside during a replay
    std::unique_ptr<ReplayInput> replayInput_;
    platform::InputSource* sessionInput_ = nullptr;
    platform::TimeState sessionClock_;
    double sessionAccumulator_ = 0;
    bool doubleSpeed_ = false;
    bool leaving_ = false;
    bool returnToMenu_ = true;
    bool showBanner_ = true;
    int replayScore_ = 0;

    std::optional<RunRecord> ghostRun_;  // today's best daily attempt, while a daily run goes
    uint64_t runFrame_ = 0;
    int best_ = -1;  // cached best distance; -1 not read yet
};

// The leaderboard of a day's daily runs.
std::string dailyBoard(int day);

// The record that --replay FILE or --replay-code CODE names.
std::optional<RunRecord> recordToPlay(const std::string& file, const std::string& code, std::string& error);

// The UTC day of a Unix time, and the daily run's seed for a day: the same for every player.
int utcDay(int64_t unixSeconds);
uint64_t dailySeed(int day);
// Today, from the wall clock: read in the menu when the daily run is chosen, never in a run.
int utcToday();
// "2027-01-04" for a day.
std::string dayText(int day);

}  // namespace game
