#pragma once
// A forecast of the runner for the player bot: the controller's own rules of motion (forward
// speed and its easing, the path and its piece switch, lane changes, jumps, dives, slides, the
// ground under the runner; run/RunnerMotion.h, the very rules the controller moves by) run
// ahead from the state the runner stands in now, frame by frame with the engine's fixed steps,
// and the two sensors' boxes tested against the obstacles that lie ahead. It reads the scene and
// never changes it: what the bot learns here it can only act on through the keys.
//
// The forecast of a frame follows the engine's order: the frame's fixed steps (each moves the
// runner, then the sensors are tested), then the input step, where the key pressed in that
// frame acts. Jumps start at the end of the next fixed step, slides at once and last as long as
// the runner's slide clip.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/OrientedBox.h"
#include "platform/physics/VerticalCastMap.h"
#include "platform/scene/NodeHandle.h"
#include "run/PatchCheckpoints.h"
#include "run/RunnerMotion.h"

namespace platform {
class BoxCollider;
class Engine;
class Node;
}  // namespace platform

namespace run {
class ControllerScript;
class CheckPointsMain;
}  // namespace run

namespace game {

// A key the bot can press in a frame (one per frame: the input step acts on the first key).
enum class BotKey : uint8_t { None, Jump, Slide, Left, Right };

const char* botKeyName(BotKey k);

// The runner's state as the controller keeps it (its motion), plus where the forecast stands and
// what it makes of the runner's clips.
struct RunnerState : run::RunnerMotion {
    int patch = 0;  // 0: the current piece, 1: the next one; 2: beyond (not forecast)
    float d = 0;    // distance on that piece's curve
    bool frontHalved = false;
    int slideFrames = 0;  // frames until the slide clip ends (while bInDuck)
    int slideAge = 0;     // frames since it began (it fades in over 0.1 s)
    float lastGroundY = 0;
    double acc = 0;  // the engine's fixed-step accumulator
    platform::Vector3 pos;
    // The path's direction in x and z at the last fixed step: the runner's turn, which the
    // sensors take (worked out only where an obstacle is near).
    float dirX = 1, dirZ = 0;
    // A shield that takes the next front hit or pit fall (1), and the obstacle it took (its
    // index, which the sensors then pass through; -1: none).
    int32_t shield = 0;
    int32_t absorbed = -1;

    bool queuedJump() const { return bDirectionQueueFlag && directionQueue == run::SwipeDirection::Jump; }
};

// An obstacle's box, as it stands.
struct ObstacleBox {
    platform::OrientedBox box;
    platform::Aabb bounds;
    BotKey answer = BotKey::Left;  // the obstacle's own answer: jump, slide or a lane (dodge)
    platform::Node* node = nullptr;
};

class RunForecast {
public:
    // Reads the runner, its path and the obstacles ahead from the scene at the start of a frame
    // (before its fixed steps). False when there is no runner to forecast.
    bool capture(platform::Engine& engine, float reach);

    const RunnerState& now() const { return now_; }
    // The runner has a shield now. The captured state leaves it out (RunnerState::shield is 0):
    // the bot plans to keep the shield and counts on it only where nothing else gets through.
    bool shielded() const { return shielded_; }
    const std::vector<ObstacleBox>& obstacles() const { return obstacles_; }

    // Why a forecast frame ended badly.
    enum class Outcome : uint8_t { Fine, FrontHit, SideHit, Pit, Beyond };

    // Forecasts one frame: its fixed steps, then the input step with `key`. `margin` grows every
    // obstacle's box by that much in x and z (and half of it in y), for room to spare. Gives the
    // first bad outcome, and in `hit` the obstacle met (or -1).
    Outcome frame(RunnerState& s, BotKey key, float margin, int* hit = nullptr);
    // The same in two parts: the frame's fixed steps, then (when they went well) its input
    // step. What the steps leave does not depend on the key, so keys tried in one frame can
    // share them.
    Outcome steps(RunnerState& s, float margin, int* hit = nullptr);
    void input(RunnerState& s, BotKey key);

    // Frame time the forecast assumes for every frame ahead (the present frame's).
    float frameSeconds() const { return dt_; }
    float stepSeconds() const { return step_; }

    // Number of ground casts made so far (the ground is cached by place along the track).
    uint64_t casts() const { return casts_; }

    // Keeps the steps taken along the path, casts through a copy of the ground boxes and turns
    // the sensors only near an obstacle; off, every step is worked out afresh, as a check (for
    // tests) that these change no outcome.
    bool keepsSteps = true;

    // Half sizes of bounds that hold a box of these half sizes turned any way about y (a little
    // more, for rounding): the sensors' reach at any turn.
    static platform::Vector3 reachAtAnyTurn(const platform::Vector3& half);

private:
    // The forecast's scene for the motion rules: the captured path, the ground cache, the clips
    // as frame counts.
    struct World;
    // Moves along the path; sets the midpoint and direction there. False beyond the next piece.
    bool advance(RunnerState& s, platform::Vector2& mid, platform::Vector3& dir);
    bool ground(const RunnerState& s, const platform::Vector3& at, float& y);
    Outcome fixedStep(RunnerState& s, float margin, int* hit);
    Outcome touches(const RunnerState& s, float margin, int* hit) const;
    // The sensors turned as the runner is (sensors_, extents_).
    void turnSensors(const RunnerState& s, int frontKind) const;
    void inputStep(RunnerState& s, BotKey key);

    RunnerState now_;
    bool shielded_ = false;
    run::CatmullRomCurve pts_[2];
    std::vector<platform::Vector3> points_[2];  // the curves' points, to see whether a capture changed them
    float length_[2] = {3000, 3000};
    float covered_ = 0;
    float step_ = 0.02f, dt_ = 1.0f / 60;
    int slideClipFrames_ = 43;
    int fadeFrames_ = 6;  // a 0.1-s cross-fade
    float frontHalf_[3] = {3, 6, 3}, sidesHalf_[3] = {4, 2.5f, 4};
    platform::Vector3 frontOffset_{7, 5, 0}, sidesOffset_{0, 5, 0};
    run::RunnerTuning tuning_;
    std::vector<ObstacleBox> obstacles_;  // sorted by the near end of their bounds in x
    std::vector<float> farthest_;         // the far end in x of the farthest of each one and those before it
    // Their bounds grown by the margin last asked for (searches ask for one at a time).
    mutable std::vector<platform::Aabb> grown_;
    mutable float grownBy_ = NAN;
    // Stretches of x, kBand long from band0_, that some obstacle reaches into, so that a step
    // far from all of them looks no further.
    static constexpr float kBand = 16;
    float band0_ = 0;
    std::vector<uint8_t> bands_;
    // How far before and beyond the runner in x the sensors can reach, at any turn.
    float sensorsBehind_ = 0, sensorsAhead_ = 0;
    // The sensors (front, front halved, sides) at the turn last worked out, centred on the
    // origin, and the half size of their bounds (the fronts once asked for at that turn).
    mutable platform::OrientedBox sensors_[3];
    mutable platform::Vector3 extents_[3];
    // The sensors' axes and extents by the path's direction they were turned for (runs along
    // the same stretch of a curve take the same turns); good while the sensors' sizes are.
    struct Turn {
        uint64_t dir = 0;
        uint32_t epoch = 0;
        platform::Vector3 axis[3];
        platform::Vector3 extents[3];
    };
    static constexpr size_t kTurns = 64;
    mutable std::vector<Turn> turns_ = std::vector<Turn>(kTurns);
    uint32_t turnEpoch_ = 1;
    float turnSizes_[6] = {};
    // Half sizes of bounds that hold each sensor at any turn about y (a little more, for
    // rounding), for the first look at the obstacles near.
    platform::Vector3 reach_[3];

    // Steps along the path by where they start: runs of the search that press no jump move
    // at the same speeds, so most steps of a plan were taken before (in it or an earlier one).
    struct PathStep {
        uint32_t d = 0, v = 0;  // the bits of the distance and speed at the start
        int32_t patch = -1;     // and the piece; -1: empty
        uint32_t epoch = 0;     // the curves it was taken on
        float dOut = 0;
        int32_t patchOut = 0;  // 2: beyond the next piece
        float midX = 0, midZ = 0, dirX = 0, dirZ = 0;
    };
    static constexpr size_t kPathSteps = 8192;
    std::vector<PathStep> pathSteps_ = std::vector<PathStep>(kPathSteps);
    uint32_t epoch_ = 1;  // counts the changes of the curves

    // Ground under a spot, by whole units along the track and eighths of a lane.
    struct GroundCell {
        int64_t key = INT64_MIN;
        float y = 0;
        bool hit = false;
    };
    static constexpr int kGroundRing = 2048, kStrafeCells = 17;
    GroundCell& cell(int strafeCell, int64_t unit) {
        const size_t slot =
            static_cast<size_t>(unit & (kGroundRing - 1)) * kStrafeCells + static_cast<size_t>(strafeCell);
        return groundCache_[slot];
    }
    bool castTop(const platform::Vector3& at, float& y);
    platform::VerticalCastMap groundMap_;
    bool mapped_ = false;
    float mapFrom_ = 0, mapTo_ = 0;  // the stretch of x it covers
    std::vector<GroundCell> groundCache_ = std::vector<GroundCell>(kGroundRing * kStrafeCells);
    platform::Engine* engine_ = nullptr;
    uint64_t casts_ = 0;

    // The runner, its sensors and the obstacle pool, held between captures (every frame the bot
    // plans) and looked up again only when a scene has loaded: a search of the game scene by
    // name costs more than the rest of a capture.
    void lookUp(platform::Engine& engine);
    uint64_t sceneLoads_ = 0;
    bool held_ = false;
    platform::NodeHandle player_, front_, sides_, pool_;
    // The pool's obstacles with their boxes and answers, which do not change during a run (the
    // pool is filled once the generator starts, after the scene loads; its count tells).
    struct PoolObstacle {
        platform::Node* node;
        platform::BoxCollider* box;
        BotKey answer;
    };
    void listObstacles(platform::Node* pool);
    std::vector<PoolObstacle> poolObstacles_;
    size_t poolCount_ = 0;
    bool listed_ = false;
};

}  // namespace game
