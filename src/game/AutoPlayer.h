#pragma once
// A player bot for soak tests, content checks and the demo. It plans a short horizon (about 1.7
// s) over the three lanes: with a forecast of the runner under the controller's own rules
// (RunForecast), it runs on without a key until the forecast meets an obstacle or a gap, then
// tries the obstacle's own answer (jump, slide, a lane) and the other keys in the second before
// it, latest first, and follows up only keys that get the runner past that fault, up to four
// presses. It looks with room to spare around every obstacle first, then without, keeps the
// plan it follows while that still holds, and presses the plan's keys in their frames through
// the same input state a person uses. It replans every fifth of a second, and whenever the
// runner is not where the forecast said. It reads the scene but never changes game state.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/RunForecast.h"
#include "platform/input/Input.h"

namespace platform {
class Node;
}
namespace run {
class ControllerScript;
}

namespace game {

class AutoPlayer : public platform::InputSource {
public:
    // `inner` (optional) is polled first, so scripted input and the bot can be combined.
    explicit AutoPlayer(platform::InputSource* inner = nullptr);
    ~AutoPlayer() override;
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;
    void poll(platform::Engine& engine, platform::InputState& state) override;

    // What lies around the runner (nearest obstacles, the ground), for the log when a run ends.
    static std::string describe(platform::Engine& engine);

    // Seconds of running into a run (counted from each scene load) after which the bot presses
    // nothing more, so the run soon ends; negative: never.
    double givesUpAfter = -1;
    // Plays with one finger instead of keys, as on a phone: each key of the plan is a swipe
    // that is recognised in the frame before the key's (the swipe reader runs after the
    // runner's input step), from the middle of the screen, a fifth of its width long.
    bool touch = false;
    int swipes = 0;

    // Decisions taken so far, for tests and the demo's log.
    int jumps = 0, slides = 0, dodges = 0;
    // Plans made; plans that found room to spare only without the margin; plans that found no
    // way through at all (the bot then follows the plan that lasts longest).
    int plans = 0, plansWithoutMargin = 0, plansWithoutAnswer = 0;
    // Plans that found a way only through the shield's one hit.
    int plansOnShield = 0;
    // Forecast frames the searches counted, all plans (each a frame forecast, or one whose
    // outcome the search knew).
    uint64_t searched = 0;
    // Of those, frames the search knew the outcome of without forecasting them.
    uint64_t knownFrames = 0;
    // Takes the search's shortcuts: a run from a state met before goes as that one went, the
    // keys tried in a frame share its fixed steps, and a plan kept whole takes where the runner
    // should be from the search's first run. Off, every frame counted is forecast (and the
    // forecast keeps nothing between steps), as a check for tests: the plans must come out the
    // same.
    bool shortcuts = true;
    // Replans because the runner was not where the forecast put it (the forecast is the
    // controller's own rules, so this stays near zero at a steady frame rate).
    int offCourse = 0;
    double worstOffCourse = 0;

    // How a plan came out.
    enum class PlanStatus : uint8_t { WithMargin, WithoutMargin, NoAnswer };

    // A key the bot pressed, with what it saw then.
    struct Decision {
        double time = 0;
        BotKey key = BotKey::None;
        int lane = 0;     // the runner's target lane before the key
        float speed = 0;  // walk speed
        PlanStatus status = PlanStatus::WithMargin;
        float nextAhead = 0;   // x distance to the nearest obstacle ahead in the runner's lane (-1: none)
        std::string nextName;  // its name
    };
    // The last few decisions, oldest first.
    std::vector<Decision> recentDecisions() const;
    // The latest plan that found no way through: when, and what it met first.
    double lastNoAnswerTime = -1;
    std::string lastNoAnswer;

    // Settings of the search.
    static constexpr float kHorizonSeconds = 100.0f / 60;
    static constexpr float kReplanSeconds = 0.2f;
    static constexpr float kMargin = 2.0f;
    static constexpr int kBudget = 4;             // key presses per plan
    static constexpr int kMaxExpansions = 20000;  // forecast frames per plan
    static constexpr int kFramesPerPoll = 3000;

    // The most forecast frames (counted as `searched` counts them) that the bot's planning may
    // take in one poll outside classic mode, so that no frame waits long on it (0: no bound). A
    // search that needs more is made again, whole, over the next polls (a share of the bound in
    // each) while the runner follows the plan it has; its plan is taken if its keys in the
    // frames gone by are the ones pressed, else the bot plans afresh. Classic mode searches
    // whole in the frame, to play as the game first shipped.
    int framesPerPoll = kFramesPerPoll;
    // The most frames one poll's planning counted; the most one plan's searches counted; plans
    // spread over polls, and of those the ones that came too late to be taken.
    int mostFramesInAPoll = 0;
    int mostFramesInAPlan = 0;
    int plansSpread = 0, plansTooLate = 0;
    // Polls that went on with a search spread over polls.
    int slices = 0;

private:
    struct Plan {
        std::vector<std::pair<int, BotKey>> keys;  // frame offset from the plan's start, key
        int survives = 0;                          // frames forecast without a fault
        int failKind = 0;                          // RunForecast::Outcome of the fault
        int failObstacle = -1;
    };

    void makePlan(platform::Engine& engine, uint64_t frame);
    // makePlan's parts: the capture, the searches (found_ / longest_, ok_), and the plan taken
    // from them (searched from the state of frame `frame`).
    bool beginPlan(platform::Engine& engine, uint64_t frame);
    void search();
    void endPlan(platform::Engine& engine, uint64_t frame);
    // The search spread over polls: one poll's share (true: the search is done), the worker's
    // wait for the next share (false: give up), the worker's loop, and a search given up.
    struct Worker;
    bool slice();
    bool nextSlice();
    void workerLoop();
    void cancelSearch();
    // Finds keys from frame `f` on (state `s` at its start) that keep the runner out of harm
    // to the end of the horizon, with at most `budget` presses.
    // `mustPass`: the fault the key before was meant to get past; a run that meets a fault
    // no later than that is given up.
    bool solve(int f, const RunnerState& s, int budget, float margin, bool followPrevious, int mustPass, Plan& current,
               Plan& longest);
    // The record of a run without keys from `start` at frame `f`, or a free one taken for it
    // (its generation not yet this plan's), or null when the table is too full there.
    struct Rollout {
        uint64_t hash = 0;
        uint32_t generation = 0;  // the plan it belongs to
        int f = 0;
        float margin = 0;
        RunnerState start;
        int fault = -1;  // the frame of the fault, -1: none to the end of the horizon
        int frames = 0;  // forecast frames it took
    };
    Rollout* recall(int f, const RunnerState& start, float margin);
    bool onCourse(const platform::Vector3& actual, int lane, uint64_t frame) const;
    void record(BotKey key, double now, const RunnerState& s);
    void pressed(BotKey key, platform::Engine& engine, const run::ControllerScript& c);
    void swipe(platform::Engine& engine, platform::InputState& state, const run::ControllerScript& c, uint64_t frame);

    // The finger's gesture under way for the key at frame `at`: down, drawn out at `drawAt`,
    // lifted in the frame after.
    struct Gesture {
        bool active = false;
        uint64_t at = 0;
        uint64_t drawAt = 0;
        BotKey key = BotKey::None;
        platform::Vector2 from;
    } gesture_;

    platform::InputSource* inner_;
    RunForecast forecast_;
    int expansions_ = 0;  // forecast frames in the present search
    // Frames counted by this plan's searches and by this poll's, whether the searches were cut
    // short (over the poll's share with no worker, or given up), and whether they came through.
    int planFrames_ = 0;
    int pollFrames_ = 0;
    bool cut_ = false;
    bool ok_ = false;
    bool bounded_ = true;  // outside classic mode
    bool inWorker_ = false;
    bool searching_ = false;  // a search spread over polls is under way
    bool cancelled_ = false;
    bool replanNow_ = false;
    uint64_t searchFrame_ = 0;  // the frame it searches from
    std::unique_ptr<Worker> worker_;
    // Counts `n` frames of the search. Over the poll's share, the worker waits for the next one;
    // a search in the poll itself is cut short.
    bool spend(int n) {
        if (bounded_ && framesPerPoll > 0 && pollFrames_ + n > framesPerPoll) {
            if (!inWorker_ || !nextSlice()) {
                cut_ = true;
                return false;
            }
        }
        planFrames_ += n;
        pollFrames_ += n;
        expansions_ += n;
        return true;
    }
    // The runner, looked up again when a scene has loaded (a handle, so a runner that goes
    // reads empty rather than dangling; no listener that would outlive the bot).
    bool held_ = false;
    uint64_t sceneLoads_ = 0;
    platform::NodeHandle player_;
    double running_ = 0;  // seconds of running since the scene loaded
    PlanStatus status_ = PlanStatus::WithMargin;

    // The plan being followed, in absolute frames, and where the runner should be meanwhile.
    uint64_t planFrame_ = 0;
    std::vector<std::pair<uint64_t, BotKey>> schedule_;
    std::vector<std::pair<int, BotKey>> previous_;
    Plan found_, longest_;
    // The search in frames at the present frame rate: the horizon, how far before a fault keys
    // are tried and how many frames apart; the forecast states of each search depth.
    int horizon_ = 100, window_ = 60, stride_ = 2;
    std::vector<RunnerState> states_[kBudget + 1];   // its keys still to come, from the new plan's start
    std::vector<RunnerState> stepped_[kBudget + 1];  // the same after each frame's fixed steps
    // How the run that left each of those states went on (without keys) to its end: a run that
    // comes to the same state in the same frame goes on alike, so it ends there too. Good for
    // the searches of one plan with one margin (their `epoch`).
    struct Passage {
        uint32_t epoch = 0;
        uint32_t d = 0, x = 0;  // the bits of the state's distance and x, for a first look
        int16_t fault = -1;     // the frame of the fault
        int16_t obstacle = -1;
        uint8_t outcome = 0;
    };
    std::vector<Passage> passages_;  // by frame, then depth
    Passage& passage(int frame, int depth) {
        return passages_[static_cast<size_t>(frame) * (kBudget + 1) + static_cast<size_t>(depth)];
    }
    uint32_t passageEpoch_ = 0;
    // The last frame of the search's first run when it went through (-1: it did not).
    int throughTo_ = -1;
    // A run of this search met in frame `g` a state left by an earlier one, which went on to a
    // fault; null when none did.
    const Passage* met(int g, const RunnerState& t) const;
    // Passages of earlier searches go (a new plan, or another margin).
    void newPassages();
    std::vector<platform::Vector3> expected_;  // runner position at the start of each frame
    std::vector<int> expectedLane_;
    // Runs without keys made in this plan (the searches with and without the earlier plan's
    // keys, and the passes over the moves, meet many of the same), by their start.
    std::vector<Rollout> rollouts_ = std::vector<Rollout>(1024);
    uint32_t generation_ = 0;

    std::array<Decision, 12> decisions_{};
    size_t decisionCount_ = 0;
};

}  // namespace game
