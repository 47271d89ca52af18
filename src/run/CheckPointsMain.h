#pragma once
// The checkpoint path: turns a distance along the track into a point and a heading.
//
// Holds the prepared control points of the current patch (the one the runner is on) and of the
// next one, shifted to where those patches stand (patch k at world x = 3000 * k), and evaluates
// their Catmull-Rom curve: for the runner once per fixed step, and for the element generator
// when it places elements. When the runner passes the end of the current curve, the patch stream
// moves on by one patch and the overshoot is carried onto the next curve.
//
// Sits on "Player" with ControllerScript, PatchesRandomizer, ElementsGenerator and InGameScript.
// It must start before the patch stream, which loads the first two patches through it; its
// executionOrder is set for that (see kExecutionOrder).
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Script.h"

namespace platform {
class Node;
}

namespace run {

class InGameScript;
class ControllerScript;
class PatchesRandomizer;
class ElementsGenerator;

class CheckPointsMain : public platform::Script {
public:
    // The checkpoint path, the patch stream and the element generator start in this order.
    static constexpr int kExecutionOrder = -30;

    CheckPointsMain();

    static inline float fPathLength = 3000.0f;       // current patch's curve length (whole class)
    static inline float fNextPathLength = 3000.0f;   // next patch's curve length (whole class)
    float defaultPathLength = 3000.0f;               // spacing of patches along world x
    float CurrentAngle = 0.0f;                       // heading at the runner, degrees
    platform::Vector3 CurrentDir;                    // direction at the runner, not normalised
    platform::Vector2 Current_MidPoint;              // (world x, world z) at the runner
    std::vector<platform::Vector3> CPPositions;      // current patch's points, shifted into place
    std::vector<platform::Vector3> NextCPPositions;  // next patch's points, shifted into place
    float WaypointAngle = 0.0f;                      // heading at the point last asked for
    float CurrentPercent = 0.0f;                     // runner's curve parameter on the current patch
    // Raw: pieces of the pool and scripts on "Player": they go with the game scene, never during a run.
    platform::Node* goCPsGroup = nullptr;      // "CheckPoints" node of the current patch
    platform::Node* goNextCPsGroup = nullptr;  // "CheckPoints" node of the next patch
    platform::Node* tCPsGroup = nullptr;
    platform::Node* tNextCPsGroup = nullptr;
    InGameScript* hInGameScript = nullptr;
    ControllerScript* hControllerScript = nullptr;
    PatchesRandomizer* hPatchesRandomizer = nullptr;
    ElementsGenerator* hElementsGenerator = nullptr;
    int PatchNumber = 0;  // current patches loaded so far

    void start() override;

    void setChildGroups();
    void SetCurrentPatchCPs();
    void SetNextPatchCPs();
    // Advances the runner by CurrentForwardSpeed; returns its new distance on the current curve.
    float SetNextMidPointandRotation(float CurrentDistanceOnPath, float CurrentForwardSpeed);

    float getCurrentAngle() const { return CurrentAngle; }
    platform::Vector3 getCurrentDirection() const { return CurrentDir; }
    platform::Vector2 getCurrentMidPoint() const { return Current_MidPoint; }
    platform::Vector3 getCurrentWSPointBasedOnPercent(float Percent_Val);
    platform::Vector3 getNextWSPointBasedOnPercent(float Percent_Val);
    float getWaypointAngle() const { return WaypointAngle; }

private:
    static platform::Vector3 Interp(const std::vector<platform::Vector3>& pts, float t);
    static float PosAngleofVector(const platform::Vector3& v);
    static platform::Vector3 tangent(const std::vector<platform::Vector3>& pts, float p);
    // Loads a group's prepared points shifted by `shift` along x; false when it has none.
    bool loadGroup(platform::Node* group, std::vector<platform::Vector3>& out, float& length, float shift);
    bool bReportedNoGroup_ = false;
};

}  // namespace run
