#pragma once
// The runner's rules of motion, in one place for the runner itself (ControllerScript) and for the
// bot's forecast of it (game/RunForecast): forward speed and its easing, the path and its piece
// switch, lane changes, the ground, jumps and dives, and the input step's jump, slide and lane
// requests. A rule changed here changes in both.
//
// The rules work on a small state (RunnerMotion) and leave everything else to a World the caller
// passes: where the path goes, what ground lies under a point, and what a moment shows or sounds
// like (a clip, a sound, a sensor's size). The controller's World is the scene; the forecast's is
// its copy of the path and a cache of the ground. The World's hooks are called at the moments the
// controller has always met them, in the same order, so the runner moves exactly as before.
//
// Header-only and allocation-free: the bot steps it thousands of times a frame.
#include <cmath>
#include <cstdint>

#include "platform/core/Math.h"
#include "run/RunTuning.h"
#include "run/SwipeControls.h"

namespace run {

// The state the rules change, with the controller's names.
struct RunnerMotion {
    float fCurrentWalkSpeed = 0;
    float fCurrentForwardSpeed = 0.5f;  // distance per fixed step
    float fForwardAccleration = 0;
    float fJumpForwardFactor = 0;
    float fCurrentStrafePosition = 0;  // sideways, in lanes (-1 .. 1)
    float fHorizontalDistance = 0;     // sideways, in world units
    int iLanePosition = 0;             // the lane asked for
    int iLastLanePosition = 0;
    float fCurrentUpwardVelocity = 0;
    float fCurrentHeight = 0;
    float fContactPointY = 0;
    bool bInAir = false;
    bool bJumpFlag = false;  // a jump starts at the end of the next fixed step
    bool bInJump = false;
    bool bInDuck = false;
    bool bDiveFlag = false;
    bool bExecuteLand = false;
    bool JumpAnimationFirstTime = true;
    bool bDirectionQueueFlag = false;  // a request that waits for the air or a slide to end
    SwipeDirection directionQueue = SwipeDirection::Null;

    bool isInAir() const { return bInAir || bJumpFlag || bInJump || bDiveFlag; }
};

// The numbers the rules move by, with the controller's names.
struct RunnerTuning {
    float fStartingWalkSpeed = 150;
    float fEndingWalkSpeed = 230;
    float fCurrentWalkAccleration = 0.5f;  // walk speed gained per second
    float fJumpPush = RunTuning::kJumpPush;
    float fSpeedMultiplier = 5;  // lanes per second
};

// What the input step is asked for (a swipe or a key).
enum class RunnerAction : uint8_t { Jump, Duck, Left, Right };

namespace motion {

// Height of the ground the runner stands on above its contact point, and the contact height
// that means "no ground".
constexpr float kStandHeight = 0.6f;
constexpr float kNoGround = -10000;

// --- the path ---

// The curve parameter a step of `v` from `d` reaches on a curve of `length`; at 1 or more the
// step passes the end and goes on along the next piece's curve from carryOver().
inline float pathPercent(float d, float v, float length) { return (d + v) / length; }
inline float carryOver(float d, float v, float length) { return std::fabs(d + v - length); }

// A direction's heading about y in degrees, folded into (-180, 180].
inline float headingOf(const platform::Vector3& v) {
    float h = std::atan2(v.z, v.x) * 57.3f;
    if (h < 0) h += 360;
    if (h > 180) h -= 360;
    return h;
}

// `v` turned by `degrees` in its plane.
inline platform::Vector2 rotated(platform::Vector2 v, float degrees) {
    const float r = degrees / 57.3f;
    return {v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r)};
}

// The point `side` world units to the side of the path's midpoint, across its direction.
inline platform::Vector2 besidePath(const platform::Vector2& mid, const platform::Vector3& dir, float side) {
    const platform::Vector2 n = rotated({dir.x, dir.z}, 90).normalized();
    return mid + n * side;
}

// --- one fixed step ---

// The forward speed eases toward the walk speed (with a jump's bonus), slower in the air.
inline void easeForwardSpeed(RunnerMotion& m, float dt) {
    m.fForwardAccleration = m.bInAir ? 1.0f : 2.0f;
    m.fJumpForwardFactor = (1 / m.fCurrentWalkSpeed) * RunTuning::kJumpForwardBonus + 1;
    float target = m.fCurrentWalkSpeed * dt;
    if (m.bInJump) target *= m.fJumpForwardFactor;
    m.fCurrentForwardSpeed = platform::Lerp(m.fCurrentForwardSpeed, target, dt * m.fForwardAccleration);
}

// Moves the sideways position toward lane `toward` (-1, 0, 1) by `step`; true when it arrives.
inline bool strafeToward(float& s, int toward, float step) {
    if (toward == -1) {
        if (s > -1) {
            s -= step;
            if (s <= -1) return s = -1, true;
        }
    } else if (toward == 1) {
        if (s < 1) {
            s += step;
            if (s >= 1) return s = 1, true;
        }
    } else if (toward == 0) {
        if (s > 0) {
            s -= step;
            if (s <= 0) return s = 0, true;
        } else if (s < 0) {
            s += step;
            if (s >= 0) return s = 0, true;
        }
    }
    return false;
}

// The fixed step of the runner's motion, as the controller's fixed update runs it: forward
// speed, along the path, across to lane `toward`, onto the ground or through the air, then the
// landing, the jump's start and the walk speed's ramp. False when the World stops it (the
// forecast stops where the runner would fall or run beyond what it knows).
//
// World hooks, in the order they may be called:
//   bool forwardSpeed(float& v)          the forward speed, when the World sets it (a pit fall, death)
//   bool advance(float v, Vector2& mid, Vector3& dir)   along the path; false stops
//   void arrivedInLane()
//   bool ground(Vector2 at, float& y)    ground under the point at lane height
//   float standingY()                    the runner's height now
//   bool fallsOff(Vector2 at, int toward)   leaving the ground without a jump; false stops
//   bool inPit()                         a dive sinks slowly into a pit
//   void diveLanded(), jumpLanded()
//   bool airborne(float y, bool overGround)   false stops
//   void grounded(float contactY)
//   void place(Vector3 at), moved(), landed(), jumpStarts()
template <class World>
bool fixedStep(RunnerMotion& m, const RunnerTuning& t, float dt, int toward, World& w) {
    float v;
    if (w.forwardSpeed(v))
        m.fCurrentForwardSpeed = v;
    else
        easeForwardSpeed(m, dt);

    platform::Vector2 mid;
    platform::Vector3 dir;
    if (!w.advance(m.fCurrentForwardSpeed, mid, dir)) return false;
    if (strafeToward(m.fCurrentStrafePosition, toward, t.fSpeedMultiplier * dt)) w.arrivedInLane();
    m.fHorizontalDistance = platform::clamp(-RunTuning::kLaneSpacing * m.fCurrentStrafePosition, -20.0f, 20.0f);
    const platform::Vector2 at = besidePath(mid, dir, m.fHorizontalDistance);

    float groundY = 0;
    const bool onGround = w.ground(at, groundY);
    if (onGround) {
        m.fContactPointY = groundY;
    } else {
        m.fContactPointY = kNoGround;
        if (!m.bInAir) {
            if (!m.bInJump && !w.fallsOff(at, toward)) return false;
            m.bInAir = true;
            m.fCurrentUpwardVelocity = 0;
            m.fCurrentHeight = w.standingY();
        }
    }

    float y;
    if (m.bInAir) {
        if (m.bDiveFlag) {
            m.fCurrentUpwardVelocity += -2000 * dt;
            m.fCurrentUpwardVelocity = platform::clamp(m.fCurrentUpwardVelocity, -185.0f, 185.0f);
            if (w.inPit())
                m.fCurrentHeight += -40 * dt;
            else
                m.fCurrentHeight += m.fCurrentUpwardVelocity * dt;
            if (m.fCurrentHeight <= m.fContactPointY) {
                m.bInJump = false;
                m.fCurrentHeight = m.fContactPointY;
                m.bInAir = false;
                m.bInDuck = true;  // a dive lands in a slide
                w.diveLanded();
                m.bDiveFlag = false;
            }
        } else {
            m.fCurrentUpwardVelocity += -RunTuning::kJumpGravity * dt;
            m.fCurrentUpwardVelocity = platform::clamp(m.fCurrentUpwardVelocity, -t.fJumpPush, t.fJumpPush);
            m.fCurrentHeight += m.fCurrentUpwardVelocity * (dt / RunTuning::kJumpHeightScale);
            if (m.fCurrentHeight < m.fContactPointY) {
                m.fCurrentHeight = m.fContactPointY;
                m.bInAir = false;
                m.bInJump = false;
                w.jumpLanded();
            }
        }
        y = m.fCurrentHeight;
        if (!w.airborne(y, onGround)) return false;
    } else {
        y = m.fContactPointY + kStandHeight;
        w.grounded(m.fContactPointY);
    }
    w.place(platform::Vector3(at.x, y, at.y));
    w.moved();

    if (!m.bInAir && m.bExecuteLand) {
        w.landed();
        m.bExecuteLand = false;
        m.JumpAnimationFirstTime = true;
    }
    if (m.bInAir && m.JumpAnimationFirstTime && m.bInJump) {
        m.JumpAnimationFirstTime = false;
        m.bInDuck = false;
        w.jumpStarts();
    }
    if (m.bJumpFlag) {
        m.bExecuteLand = true;
        m.bInJump = true;
        m.bInAir = true;
        m.bJumpFlag = false;
        m.fCurrentUpwardVelocity = t.fJumpPush;
        m.fCurrentHeight = w.standingY();
    }
    // No clamp: the last increment may pass the end speed by less than one increment.
    if (m.fCurrentWalkSpeed < t.fEndingWalkSpeed) m.fCurrentWalkSpeed += t.fCurrentWalkAccleration * dt;
    return true;
}

// --- the input step ---
//
// World hooks: void duck(), dive(), strafe(int direction), slideEnds(), runAgain();
// bool slidePlaying().

// A request that had to wait: a jump once on the ground, a slide once the last one ended.
template <class World>
void takeQueued(RunnerMotion& m, World& w) {
    if (!m.bDirectionQueueFlag) return;
    if (!m.bInAir && m.directionQueue == SwipeDirection::Jump) {
        m.bJumpFlag = true;
        m.bDirectionQueueFlag = false;
    } else if (m.directionQueue == SwipeDirection::Duck && !m.bInDuck) {
        m.bInDuck = true;
        w.duck();
        m.bDirectionQueueFlag = false;
    }
}

// A slide whose clip has ended ends; true when the input step stops there (a dive under way).
// Otherwise the run takes over again (runAgain).
template <class World>
bool endSlide(RunnerMotion& m, World& w) {
    if (!m.bInDuck || w.slidePlaying()) return false;
    m.bInDuck = false;
    w.slideEnds();
    if (m.bDiveFlag) return true;
    w.runAgain();
    return false;
}

template <class World>
void act(RunnerMotion& m, RunnerAction a, World& w) {
    auto queue = [&m](SwipeDirection d) {
        m.bDirectionQueueFlag = true;
        m.directionQueue = d;
    };
    switch (a) {
        case RunnerAction::Jump:
            if (!m.bInAir)
                m.bJumpFlag = true;
            else
                queue(SwipeDirection::Jump);
            break;
        case RunnerAction::Duck:
            if (m.bInDuck) {
                queue(SwipeDirection::Duck);
            } else if (!m.bInAir) {
                m.bInDuck = true;
                w.duck();
            } else {
                m.bDiveFlag = true;
                w.dive();
            }
            break;
        case RunnerAction::Left:
        case RunnerAction::Right: {
            const int d = a == RunnerAction::Left ? -1 : 1;
            if (m.iLanePosition == d) break;
            m.iLastLanePosition = m.iLanePosition;
            m.iLanePosition += d;
            w.strafe(d);
            break;
        }
    }
}

}  // namespace motion
}  // namespace run
