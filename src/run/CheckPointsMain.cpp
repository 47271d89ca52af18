/*
 * Turns the runner's distance along the track into a point, a direction and an angle on the
 * current patch's curve, and evaluates the current and next curves on request. setChildGroups()
 * picks the point groups, SetCurrentPatchCPs() and then SetNextPatchCPs() load them shifted into
 * place, and SetNextMidPointandRotation() reads the curve, asking the patch stream for a new patch
 * once the end is passed. The path lengths are static and so shared between instances.
 */
#include "run/CheckPointsMain.h"

#include <cmath>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "run/ControllerScript.h"
#include "run/ElementsGenerator.h"
#include "run/InGameScript.h"
#include "run/PatchCheckpoints.h"
#include "run/PatchesRandomizer.h"
#include "run/RunnerMotion.h"

namespace run {

using platform::Node;
using platform::Vector2;
using platform::Vector3;

namespace {

// Stand-in for a patch without prepared data: the straight centre line from patch-local x = 0
// to x = 3000, so the run goes on along the track instead of standing on one point.
const std::vector<Vector3>& straightPatch() {
    static const std::vector<Vector3> pts = [] {
        std::vector<Vector3> v;
        // The x values run from -60 to 3060 in steps of 60: one control point beyond each end,
        // which a Catmull-Rom curve needs to reach 0 and 3000 themselves.
        for (int k = 0; k < 53; ++k) v.emplace_back(static_cast<float>(k - 1) * 60.0f, 0.0f, 0.0f);
        return v;
    }();
    return pts;
}
constexpr float kStraightPatchLength = 3000.0f;

Node* lastCheckPointsChild(Node* patch) {
    if (!patch) return nullptr;
    Node* found = nullptr;
    for (size_t i = 0; i < patch->childCount(); ++i) {
        Node* c = patch->child(i);
        if (c->name().find("CheckPoints") != std::string::npos) found = c;
    }
    return found;
}

}  // namespace

CheckPointsMain::CheckPointsMain() {
    executionOrder = kExecutionOrder;
    defaultPathLength = 3000.0f;
    PatchNumber = 0;
}

void CheckPointsMain::start() {
    WaypointAngle = 0.0f;
    // The static lengths outlive an instance, so values left by an earlier one are replaced here.
    fPathLength = defaultPathLength;
    fNextPathLength = defaultPathLength;
    CurrentPercent = 0.0f;
    Node* own = node();
    hInGameScript = own->getComponent<InGameScript>();
    hControllerScript = own->getComponent<ControllerScript>();
    hPatchesRandomizer = own->getComponent<PatchesRandomizer>();
    hElementsGenerator = own->getComponent<ElementsGenerator>();
    if (!hPatchesRandomizer) platform::Log::error("CheckPointsMain: no PatchesRandomizer on '" + own->name() + "'");
}

void CheckPointsMain::setChildGroups() {
    if (!hPatchesRandomizer) return;
    // A patch without a "CheckPoints" child keeps the previous group, whose points load again.
    if (Node* g = lastCheckPointsChild(hPatchesRandomizer->getCurrentPatch())) goCPsGroup = g;
    if (Node* g = lastCheckPointsChild(hPatchesRandomizer->getNextPatch())) goNextCPsGroup = g;
}

bool CheckPointsMain::loadGroup(Node* group, std::vector<Vector3>& out, float& length, float shift) {
    PatchCheckpoints::View data;
    const bool found = PatchCheckpoints::find(group, data);
    if (!found) {
        // Only a null group is logged, and once per instance; a group without prepared data gets
        // the straight path without a message here.
        if (!group && !bReportedNoGroup_) {
            platform::Log::error("CheckPointsMain: patch has no \"CheckPoints\" node; using a straight path");
            bReportedNoGroup_ = true;
        }
        data.points = straightPatch();
        data.length = kStraightPatchLength;
    }
    // Assign element-wise so the vectors keep their storage from patch to patch.
    out.resize(data.points.size());
    for (size_t i = 0; i < data.points.size(); ++i) {
        const Vector3& p = data.points[i];
        out[i] = Vector3(p.x + shift, p.y, p.z);
    }
    length = data.length;
    return found;
}

void CheckPointsMain::SetCurrentPatchCPs() {
    CurrentAngle = 90.0f;
    tCPsGroup = goCPsGroup;
    // The shift uses PatchNumber before it is raised, SetNextPatchCPs() uses it afterwards, so the
    // order of the two calls matters: the first load puts the current patch at 0 and the next one
    // at 3000.
    loadGroup(tCPsGroup, CPPositions, fPathLength, static_cast<float>(PatchNumber) * defaultPathLength);
    PatchNumber += 1;
}

void CheckPointsMain::SetNextPatchCPs() {
    tNextCPsGroup = goNextCPsGroup;
    loadGroup(tNextCPsGroup, NextCPPositions, fNextPathLength, static_cast<float>(PatchNumber) * defaultPathLength);
}

float CheckPointsMain::SetNextMidPointandRotation(float CurrentDistanceOnPath, float CurrentForwardSpeed) {
    float d = CurrentDistanceOnPath;
    const float v = CurrentForwardSpeed;
    CurrentPercent = motion::pathPercent(d, v, fPathLength);
    if (CurrentPercent >= 1.0f) {
        // Read before the new patch is loaded: SetCurrentPatchCPs() overwrites fPathLength, while
        // the carry-over needs the length of the curve just finished.
        const float finished = fPathLength;
        if (hPatchesRandomizer) hPatchesRandomizer->createNewPatch();
        d = motion::carryOver(d, v, finished);
        if (hControllerScript) hControllerScript->setCurrentDistanceOnPath(d);
        SetCurrentPatchCPs();
        SetNextPatchCPs();
        CurrentPercent = motion::pathPercent(d, v, fPathLength);
    }
    const Vector3 p = Interp(CPPositions, CurrentPercent);
    Current_MidPoint = Vector2(p.x, p.z);
    CurrentDir = tangent(CPPositions, CurrentPercent);
    CurrentAngle = motion::headingOf(CurrentDir);
    // The distance given to the controller at a patch change lacks this step's advance; the
    // returned one includes it.
    return d + v;
}

Vector3 CheckPointsMain::getCurrentWSPointBasedOnPercent(float Percent_Val) {
    WaypointAngle = PosAngleofVector(tangent(CPPositions, Percent_Val));
    // Brings the angle to about -180..180, so 315 becomes -45. The request for a point on the next
    // patch writes the same field, so getWaypointAngle() has to be read before another point is
    // asked for.
    if (WaypointAngle > 180.0f) WaypointAngle -= 360.0f;
    return Interp(CPPositions, Percent_Val);
}

Vector3 CheckPointsMain::getNextWSPointBasedOnPercent(float Percent_Val) {
    WaypointAngle = PosAngleofVector(tangent(NextCPPositions, Percent_Val));
    if (WaypointAngle > 180.0f) WaypointAngle -= 360.0f;
    return Interp(NextCPPositions, Percent_Val);
}

Vector3 CheckPointsMain::Interp(const std::vector<Vector3>& pts, float t) { return catmullRomPoint(pts, t); }

float CheckPointsMain::PosAngleofVector(const Vector3& v) {
    // A direction of (1, 0, -1) gives about -45 here and 315 after the wrap; a zero vector gives
    // 0.
    float h = std::atan2(v.z, v.x) * 57.3f;
    if (h < 0.0f) h += 360.0f;
    return h;
}

Vector3 CheckPointsMain::tangent(const std::vector<Vector3>& pts, float p) {
    // The difference of two points 0.002 apart in the curve parameter, so its length is not 1. At
    // p = 0 or 1 one of them lies just outside 0..1, which Interp() has to accept.
    return Interp(pts, p + 0.001f) - Interp(pts, p - 0.001f);
}

}  // namespace run
