/*
 * Turns runs of the game scene into record files and plays such a record back in place of a run.
 * Both work in two stages: gameSceneBuilding() deals with the random state and the settings, then
 * the scene-loaded listener deals with the clock and the input. frameUpdate() counts frames and
 * samples the ghost, endOfFrame() ends a replay that is done or left, and a later scene load or
 * finish() closes what is still going. A replay borrows the engine's generator, store, input
 * source and clock; endReplay() hands them back, the clock only when the menu follows.
 */
#include "game/RunRecords.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "frontend/ClientCalls.h"
#include "game/Scenes.h"
#include "platform/core/Log.h"
#include "platform/nativebridge/DesktopPlugin.h"
#include "platform/nativebridge/JavaBridge.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiRect.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "session/StatusKeys.h"

namespace game {
namespace {

// Counts the day of the run itself, so six earlier days are kept beside it.
constexpr int kDailyKeptDays = 7;

// A missing file and an unreadable one both give -1, which is below a score of 0; only the
// unreadable one is logged.
int recordedScore(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return -1;
    std::string error;
    auto r = readRecordFile(file, error);
    if (!r) {
        platform::Log::warning("Run records: " + error + "; it is ignored");
        return -1;
    }
    return r->score;
}

bool save(const std::filesystem::path& file, const RunRecord& record) {
    std::string error;
    if (writeRecordFile(file, record, error)) return true;
    platform::Log::error("Run records: " + error);
    return false;
}

}  // namespace

// The window's input during a replay: polled into a state of its own, with its pause
// notifications muted, for the replay's own keys and buttons; the run gets the record's.
class RunRecords::ReplayInput final : public platform::InputSource {
public:
    ReplayInput(RunRecords& owner, platform::InputSource* session) : owner_(owner), session_(session) {}
    void poll(platform::Engine& engine, platform::InputState& state) override {
        // The window's pause notices are muted for the whole replay (the phone's background
        // sends them outside any poll too); the record's own go through.
        if (session_) {
            own_.beginFrame();
            session_->poll(engine, own_);
            using platform::Key;
            // leaveReplay() only sets a flag that endOfFrame() acts on, so this source is not
            // swapped out in the middle of its own poll.
            for (Key k : {Key::Escape, Key::GamepadB, Key::Backspace})
                if (own_.keysPressed.test(static_cast<size_t>(k))) owner_.leaveReplay();
            if (own_.keysPressed.test(static_cast<size_t>(Key::F))) owner_.setDoubleSpeed(!owner_.doubleSpeed());
            if (own_.pointerDown) press(engine, own_.pointerPosition);
        }
        // Null once endReplay() has dropped playing_; this object itself lives on until the next
        // replay replaces it.
        if (auto* p = owner_.playback()) {
            engine.setApplicationPauseMuted(false);
            p->poll(engine, state);
            engine.setApplicationPauseMuted(true);
        }
    }

private:
    // The banner's buttons, hit-tested where the last frame drew them.
    void press(platform::Engine& engine, platform::Vector2 at) {
        // A button that is missing, inactive or without a UiRect counts as not hit.
        auto hit = [&](const char* name) {
            platform::Node* n = engine.find(name);
            auto* rect = n && n->activeInHierarchy() ? n->getComponent<platform::UiRect>() : nullptr;
            return rect && rect->screenRect().contains(at);
        };
        if (hit(kReplayFasterButton)) owner_.setDoubleSpeed(!owner_.doubleSpeed());
        if (hit(kReplayLeaveButton)) owner_.leaveReplay();
    }
    RunRecords& owner_;
    platform::InputSource* session_;
    platform::InputState own_;
};

RunRecords::RunRecords(platform::Engine& engine) : engine_(engine) {
    // The listener holds this object's address, so the object has to be there whenever the engine
    // loads a scene.
    engine.scenes().addSceneLoadedListener([this](const std::string& name) { sceneLoaded(name); });
}

// Defined here because the header only declares ReplayInput and SettingsStore, and the unique_ptr
// members need the complete types to delete them.
RunRecords::~RunRecords() = default;

RunRecords* RunRecords::of(platform::Engine& engine) { return engine.findSystem<RunRecords>(); }

void RunRecords::enableRecording(std::filesystem::path folder, double baseStep) {
    folder_ = std::move(folder);
    baseStep_ = baseStep;
    enabled_ = true;
    // Drops the cached best, so that bestDistance() reads it again from the new folder.
    best_ = -1;
}

// Day 0 gives "daily-1970-01-01.rec". The clean-up in endRecording() finds old files by this
// prefix and suffix, so the three must change together.
std::string RunRecords::dailyFile(int day) { return "daily-" + dayText(day) + ".rec"; }

std::optional<int> RunRecords::dailyDay() const { return dailyNow_; }

void RunRecords::playNext(RunRecord record) {
    std::string error;
    // A trial decode whose result is dropped: beginReplay() decodes the same data again and uses
    // the result unchecked. A record that fails here never becomes pending_.
    if (!platform::InputPlayback::decode(record.inputLog, record.frames, record.baseStep, record.input, error)) {
        platform::Log::error("Run records: cannot play the record: " + error);
        return;
    }
    pending_ = std::move(record);
}

void RunRecords::leaveReplay() {
    if (playing_) leaving_ = true;
}

double RunRecords::stepFor(double measured) const { return playing_ ? playing_->playback.nextStep() : measured; }

int RunRecords::bestDistance() const {
    if (!enabled_) return 0;
    // Read on first use, then cached. No readable best file gives -1, which is clamped to 0, so
    // the cache counts as filled and the file is not tried again at each call.
    if (best_ < 0) const_cast<RunRecords*>(this)->best_ = std::max(0, recordedScore(bestFile()));
    return best_;
}

// --- the game scene's start ---

void RunRecords::gameSceneBuilding() {
    // The game scene can follow itself with no other scene between; the earlier run is closed
    // first, while the store still holds its score.
    if (recorder_.recording()) endRecording();
    runFrame_ = 0;
    ghostRun_.reset();
    dailyNow_.reset();
    // A pending replay goes before recording and before a daily run; dailyNext_ stays set for the
    // game scene after it.
    if (pending_) {
        beginReplay();
        return;
    }
    if (!enabled_) return;
    RunRecord r;
    if (dailyNext_) {
        // Today's track, whatever the session drew before; the session's draws go on after it.
        sessionRandom_ = engine_.random().state();
        restoreSessionRandom_ = true;
        engine_.random().setSeed(dailySeed(*dailyNext_));
        r.kind = RunRecord::Kind::Daily;
        r.day = *dailyNext_;
        dailyNow_ = dailyNext_;
        // Used up by this scene: the next one is a daily run only if startDailyNext() is called
        // again.
        dailyNext_.reset();
        std::error_code ec;
        // Checked first so that the day's first attempt, which has no file yet, passes without a
        // warning.
        if (std::filesystem::exists(dailyBestFile(r.day), ec)) {
            std::string error;
            if (auto best = readRecordFile(dailyBestFile(r.day), error))
                ghostRun_ = std::move(best);
            else
                platform::Log::warning("Run records: " + error + "; no ghost today");
        }
    }
    // Taken after the daily seeding, so a replay gets the same track from this state alone and
    // needs no seed.
    r.random = engine_.random().state();
    r.takeSettings(engine_.store());
    recording_ = std::move(r);
}

void RunRecords::sceneLoaded(const std::string& name) {
    if (name == kGameScene) {
        // No frames played means that the builder has prepared the replay but its clock and input
        // are not in place yet.
        if (playing_ && playing_->playback.framesPlayed() == 0)
            beginReplay();
        else if (recording_ && !recorder_.recording())
            beginRecording();
        return;
    }
    if (name == kMenuScene && atMenu_) {
        // The record must be pending before the scene is asked for, as gameSceneBuilding() looks
        // for it there.
        playNext(std::move(*atMenu_));
        atMenu_.reset();
        engine_.scenes().loadScene(kGameScene);
    }
    if (recorder_.recording()) endRecording();
    if (playing_) {
        // Only a replay cut short is reported here; endReplay() compares the scores of one that
        // played to its end.
        if (!playing_->playback.finished())
            platform::Log::warning("Run records: the replay left the run before its end: it did not play as recorded");
        endReplay();
    }
    // After a replay the flag is already cleared by endReplay(), so this serves the daily run,
    // whose seeding must not decide the session's later draws.
    if (restoreSessionRandom_) {
        engine_.random().setState(sessionRandom_);
        restoreSessionRandom_ = false;
    }
    dailyNow_.reset();
    ghostRun_.reset();
}

void RunRecords::beginRecording() {
    RunRecord& r = *recording_;
    const platform::TimeState& t = engine_.time();
    r.time = t.time;
    r.unscaledTime = t.unscaledTime;
    r.fixedTime = t.fixedTime;
    r.fixedAccumulator = engine_.fixedAccumulator();
    r.frameCount = t.frameCount;
    r.fixedDeltaTime = t.fixedDeltaTime;
    r.timeScale = t.timeScale;
    r.maximumDeltaTime = t.maximumDeltaTime;
    // The cast gives null with another plug-in, and the record then keeps its own default for this
    // value.
    if (auto* ads = dynamic_cast<platform::DesktopPlugin*>(platform::JavaBridge::current()))
        r.adsQuietFor = ads->secondsSinceInterstitial();
    // The recorder has to begin before start() is read, and it becomes the engine's observer only
    // once the record's header is complete.
    recorder_.begin(engine_.input(), baseStep_);
    r.input = recorder_.start();
    r.baseStep = baseStep_;
    engine_.setInputObserver(&recorder_);
}

void RunRecords::endRecording() {
    recorder_.stop();
    // Detaches only if the observer is still this recorder, so one set by someone else stays.
    if (engine_.inputObserver() == &recorder_) engine_.setInputObserver(nullptr);
    if (!recording_) return;
    RunRecord r = std::move(*recording_);
    recording_.reset();
    r.frames = recorder_.frames();
    r.inputLog = recorder_.bytes();
    // The result is read from the engine's current store, so this must run before another run
    // resets these keys.
    r.score = engine_.store().getInt(session::key::levelScore, 0);
    r.diamonds = engine_.store().getInt(session::key::levelCurrency, 0);
    if (r.frames == 0) return;
    save(lastFile(), r);
    // The second test lets a first run of 0 be saved: with no file bestDistance() gives 0, and 0 >
    // 0 fails, but recordedScore() gives -1.
    if (r.score > bestDistance() || recordedScore(bestFile()) < 0) {
        // The cache follows the file: if the write fails, the old best stands.
        if (save(bestFile(), r)) best_ = r.score;
    }
    if (r.kind == RunRecord::Kind::Daily) {
        // The day's own board on the leaderboard (the desktop's keeps each board's ten best).
        frontend::ClientCalls::ReportLeaderboard(dailyBoard(r.day), std::to_string(r.score));
        if (r.score > recordedScore(dailyBestFile(r.day))) save(dailyBestFile(r.day), r);
        // Older days' bests go after a week.
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty loop instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
            const std::string n = entry.path().filename().string();
            if (!n.starts_with("daily-") || !n.ends_with(".rec")) continue;
            bool old = true;
            // A file stays if its name matches one of the kept days: for day 100 those are 94 to
            // 100.
            for (int d = r.day - kDailyKeptDays + 1; d <= r.day; ++d) old = old && n != dailyFile(d);
            if (old) std::filesystem::remove(entry.path(), ec);
        }
    }
}

// --- replays ---

void RunRecords::beginReplay() {
    // Called twice for each replay. The first call, from the builder, moves pending_ into
    // playing_; the second, from sceneLoaded(), finds pending_ empty and goes on below.
    if (pending_) {
        // At the builder: the generator and the settings as the run found them.
        std::string error;
        auto playback = platform::InputPlayback::decode(pending_->inputLog, pending_->frames, pending_->baseStep,
                                                        pending_->input, error);
        playing_ = std::make_unique<Playing>(Playing{std::move(*pending_), std::move(*playback)});
        pending_.reset();
        leaving_ = false;
        doubleSpeed_ = false;
        sessionRandom_ = engine_.random().state();
        restoreSessionRandom_ = true;
        engine_.random().setState(playing_->record.random);
        // The swap must come before putSettings(), or the record's settings would overwrite the
        // player's. From here the run reads and writes the temporary store.
        sessionStore_ = engine_.swapStore(std::make_unique<platform::SettingsStore>());
        playing_->record.putSettings(engine_.store());
        if (playing_->record.kind == RunRecord::Kind::Daily) dailyNow_ = playing_->record.day;
        return;
    }
    // At the scene's load: the clock, and what was held, as the run's first frame found them.
    const RunRecord& r = playing_->record;
    platform::TimeState& t = engine_.time();
    sessionClock_ = t;
    sessionAccumulator_ = engine_.fixedAccumulator();
    t.time = r.time;
    t.unscaledTime = r.unscaledTime;
    t.fixedTime = r.fixedTime;
    t.frameCount = r.frameCount;
    t.fixedDeltaTime = r.fixedDeltaTime;
    t.timeScale = r.timeScale;
    t.maximumDeltaTime = r.maximumDeltaTime;
    engine_.setFixedAccumulator(r.fixedAccumulator);
    r.input.applyTo(engine_.input());
    // A negative value leaves the plug-in's timer as it is.
    if (auto* ads = dynamic_cast<platform::DesktopPlugin*>(platform::JavaBridge::current()); ads && r.adsQuietFor >= 0)
        ads->setSecondsSinceInterstitial(r.adsQuietFor);
    // Kept before the replacement, since ReplayInput still polls it and endReplay() puts it back.
    sessionInput_ = engine_.inputSource();
    replayInput_ = std::make_unique<ReplayInput>(*this, sessionInput_);
    engine_.setInputSource(replayInput_.get());
    engine_.setApplicationPauseMuted(true);
}

void RunRecords::endReplay() {
    if (!playing_) return;
    const RunRecord& r = playing_->record;
    // Must be read before the stores are swapped back, as the replay's score exists only in its
    // own store.
    const int score = engine_.store().getInt(session::key::levelScore, 0);
    replayScore_ = score;
    if (playing_->playback.finished() && score != r.score)
        platform::Log::warning("Run records: the replay ended on " + std::to_string(score) + ", the run on " +
                               std::to_string(r.score) + ": it did not play as recorded");
    if (sessionStore_) engine_.swapStore(std::move(sessionStore_));
    if (engine_.inputSource() == replayInput_.get()) engine_.setInputSource(sessionInput_);
    engine_.setApplicationPauseMuted(false);
    if (restoreSessionRandom_) {
        engine_.random().setState(sessionRandom_);
        restoreSessionRandom_ = false;
    }
    if (returnToMenu_) {
        // The session's clock goes on from where it stood, by the time the replay took.
        platform::TimeState& t = engine_.time();
        // Only the counters move on; step sizes and time scale return as they were. If the session
        // stood at 100 s and the replay ran from 12 s to 72 s, the session goes on at 160 s.
        platform::TimeState back = sessionClock_;
        back.time += t.time - r.time;
        back.unscaledTime += t.unscaledTime - r.unscaledTime;
        back.fixedTime += t.fixedTime - r.fixedTime;
        back.frameCount += t.frameCount - r.frameCount;
        t = back;
        engine_.setFixedAccumulator(sessionAccumulator_);
        engine_.scenes().loadScene(kMenuScene);
    }
    // r points into playing_, so this comes after its last use.
    playing_.reset();
    dailyNow_.reset();
    leaving_ = false;
    doubleSpeed_ = false;
}

void RunRecords::finish() {
    if (recorder_.recording()) endRecording();
    if (playing_) {
        // Keeps endReplay() from loading the menu while the session is closing.
        returnToMenu_ = false;
        endReplay();
    }
}

std::optional<RunRecord> recordToPlay(const std::string& file, const std::string& code, std::string& error) {
    // The file wins if both are given, though parseRunnerOptions() refuses that pair.
    if (!file.empty()) return readRecordFile(file, error);
    return fromShareCode(code, error);
}

void RunRecords::frameUpdate(float) {
    if (!recorder_.recording() && !playing_) return;
    // A daily run keeps where its runner was: the ghost of the day's next attempts.
    if (recorder_.recording() && recording_ && recording_->kind == RunRecord::Kind::Daily &&
        runFrame_ % RunRecord::kGhostEvery == 0)
        sampleGhost();
    // Counted after the sample, so sample 0 belongs to frame 0 and sample n to frame n *
    // kGhostEvery, which is how ghostNow() looks them up.
    ++runFrame_;
}

void RunRecords::sampleGhost() {
    platform::Node* player = engine_.find("Player");
    auto* runner = player ? player->getComponent<run::ControllerScript>() : nullptr;
    auto* session = player ? player->getComponent<run::InGameScript>() : nullptr;
    if (!runner) return;
    const platform::Vector3 p = player->position();
    uint8_t pose = kGhostRun;
    // The first match wins: a runner out of energy is down even while sliding or in the air.
    if (session && session->isEnergyZero())
        pose = kGhostDown;
    else if (runner->bInDuck)
        pose = kGhostSlide;
    else if (runner->bInAir)
        pose = kGhostJump;
    recording_->ghost.push_back({p.x, p.y, p.z, pose});
}

// Without returnToMenu_ a replay is not ended here but by finish() or a scene change. Leaving
// before the first frame waits until one has played.
void RunRecords::endOfFrame(float) {
    // Before the scene switch of this frame: the menu that follows finds the session's settings.
    if (returnToMenu_ && playing_ && playing_->playback.framesPlayed() > 0 &&
        (leaving_ || playing_->playback.finished()))
        endReplay();
}

std::optional<RunRecords::GhostPose> RunRecords::ghostNow() const {
    if (!ghostRun_ || ghostRun_->ghost.empty() || !dailyNow_) return std::nullopt;
    const auto& g = ghostRun_->ghost;
    const uint64_t every = RunRecord::kGhostEvery;
    // With a sample every 4 frames, frame 10 lies between samples 2 and 3 at t = 0.5. The position
    // is blended, while the pose is held from the earlier sample.
    const size_t i = static_cast<size_t>(runFrame_ / every);
    if (i + 1 >= g.size()) return std::nullopt;  // its run ended here
    const float t = static_cast<float>(runFrame_ % every) / static_cast<float>(every);
    const auto& a = g[i];
    const auto& b = g[i + 1];
    return GhostPose{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.pose};
}

std::string dailyBoard(int day) { return "daily-" + dayText(day); }

// --- the daily run's day ---

int utcDay(int64_t unixSeconds) {
    // Floor division: a second before the epoch is day -1.
    return static_cast<int>(unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400));
}

uint64_t dailySeed(int day) {
    // The day through a fixed mix, so neighbouring days draw unrelated tracks.
    uint64_t z = static_cast<uint64_t>(static_cast<int64_t>(day)) + 0x52554E4157415931ull;
    // Each step can be undone in 64 bits (the multipliers are odd and unsigned overflow wraps), so
    // two different days never get the same seed. Changing a constant changes every day's track.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int utcToday() {
    using namespace std::chrono;
    return utcDay(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

// Zero-padded, so for four-digit years the names sort by date. File names and leaderboard names
// are both built from this text.
std::string dayText(int day) {
    const std::chrono::sys_days d{std::chrono::days{day}};
    const std::chrono::year_month_day ymd{d};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

}  // namespace game
