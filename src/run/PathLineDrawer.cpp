/*
 * Turns the checkpoint nodes under a track piece into evenly spaced control points for a
 * Catmull-Rom curve. The children are sorted by name, flattened to the ground plane and given an
 * extra control point at each end; a fine walk along that curve then picks the new points, which
 * get end points of their own. The result reaches the script's fields only after every check has
 * passed. The preview is a separate route that reads the children by number and changes nothing.
 */
#include "run/PathLineDrawer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "run/PatchCheckpoints.h"

namespace run {

using platform::Node;
using platform::Vector3;

namespace {

Node* firstChildNamed(const Node* parent, const std::string& name) {
    for (size_t i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->name() == name) return parent->child(i);
    return nullptr;
}

}  // namespace

PathLineDrawer::PathLineDrawer() : Parameterized_CPPositions(kPreparedCount, Vector3{}), fPathLength(3000.0f) {}

bool PathLineDrawer::SetCPValues() { return SetCurrentPatchCPs(); }

bool PathLineDrawer::SetCurrentPatchCPs() {
    Node* group = node();
    std::vector<Node*> cps;
    for (size_t i = 0; i < group->childCount(); ++i) cps.push_back(group->child(i));
    // Child order in the scene does not matter: the names alone decide the order of the path.
    SortCPsbyName(cps, 0, static_cast<int>(cps.size()));

    std::vector<Vector3> positions;
    for (size_t i = 0; i < cps.size(); ++i) {
        // Checkpoints are found by name, so a repeated name always gives the first child so named.
        if (i > 0 && cps[i]->name() == cps[i - 1]->name())
            platform::Log::warning("PathLineDrawer: '" + group->path() + "' has two checkpoints named '" +
                                   cps[i]->name() + "'");
        positions.push_back(firstChildNamed(group, cps[i]->name())->position());
    }

    // Filled as a local first, so a failed preparation cannot leave new points beside an old
    // length.
    Prepared prepared;
    if (!prepare(positions, prepared)) {
        platform::Log::error("PathLineDrawer: '" + group->path() +
                             "' needs two or more checkpoints along a path "
                             "of some length; prepared data left as it was");
        return false;
    }
    Parameterized_CPPositions = std::move(prepared.points);
    fPathLength = prepared.length;
    return true;
}

bool PathLineDrawer::prepare(std::span<const Vector3> checkpoints, Prepared& out) {
    if (checkpoints.size() < 2) return false;
    std::vector<Vector3> flat;
    flat.reserve(checkpoints.size());
    for (const Vector3& p : checkpoints) flat.emplace_back(p.x, 0.0f, p.z);
    for (const Vector3& p : flat)
        if (!std::isfinite(p.x) || !std::isfinite(p.z)) return false;

    const std::vector<Vector3> withEnds = PathControlPointGenerator(flat);
    const float rawLength = PathLength(withEnds);
    // Finite coordinates can still overflow to an infinite length, and checkpoints that all
    // coincide give zero; neither can be divided into slots.
    if (!std::isfinite(rawLength) || rawLength <= 0.0f) return false;

    std::vector<Vector3> points = ParameterizeCPs(withEnds);
    // Measured again on the resampled points, so the stored length belongs to the curve that is
    // stored with it.
    const float length = PathLength(points);
    if (!PatchCheckpoints::usable(points, length)) return false;
    out.points = std::move(points);
    out.length = length;
    return true;
}

// Sorts the half-open range from startIndex to endIndex in place, after clamping it to the list.
// The sort is stable, so equal names keep their child order.
std::vector<Node*>& PathLineDrawer::SortCPsbyName(std::vector<Node*>& CPs, int startIndex, int endIndex) {
    startIndex = std::max(startIndex, 0);
    endIndex = std::min(endIndex, static_cast<int>(CPs.size()));
    if (startIndex < endIndex)
        std::stable_sort(CPs.begin() + startIndex, CPs.begin() + endIndex,
                         [](const Node* a, const Node* b) { return a->name() < b->name(); });
    return CPs;
}

// Adds the outer control point that a Catmull-Rom curve needs at each end; the path must hold at
// least two points. An open path is extended by mirroring its end segments: x = 0 and 100 become
// -100, 0, 100, 200.
std::vector<Vector3> PathLineDrawer::PathControlPointGenerator(const std::vector<Vector3>& path) {
    const size_t k = path.size();
    std::vector<Vector3> q(k + 2);
    std::copy(path.begin(), path.end(), q.begin() + 1);
    if (path.front() == path.back()) {
        // A closed loop: the ends lead into each other.
        q[0] = path[k - 2];
        q[k + 1] = path[1];
    } else {
        q[0] = path[0] + (path[0] - path[1]);
        q[k + 1] = path[k - 1] + (path[k - 1] - path[k - 2]);
    }
    return q;
}

std::vector<Vector3> PathLineDrawer::ParameterizeCPs(const std::vector<Vector3>& pts) {
    constexpr int kSlots = 50;
    const size_t k = pts.size() - 2;  // checkpoints between the two end control points
    // A curve 3000 units long gives a spacing of 60.
    const float spacing = PathLength(pts) / static_cast<float>(kSlots);

    std::vector<Vector3> r(kSlots + 1);
    r[0] = pts[1];
    Vector3 prev = pts[1];
    float acc = 0.0f;
    int j = 1;
    // A fine walk along the curve; every time it has covered `spacing`, the point is kept.
    for (float t = 0.0f; t <= 1.0f; t += 0.000001f) {
        const Vector3 q = Interp(pts, t);
        acc += (q - prev).magnitude();
        // The count restarts from zero at the kept point, so any overshoot is not carried into the
        // next slot.
        if (acc >= spacing) {
            // The fine walk measures a little more than the coarse length; a crossing past the
            // last slot is dropped so the format stays at 53 points.
            if (j <= kSlots) r[j] = q;
            ++j;
            acc = 0.0f;
        }
        prev = q;
    }
    // Here j is the next slot to fill. If the walk stops at j = 48, 47 points were kept and slots
    // 48 and 49 take the last checkpoint.
    if (j < kSlots) {
        platform::Log::warning("PathLineDrawer: the walk along the curve filled " + std::to_string(j - 1) + " of " +
                               std::to_string(kSlots - 1) + " points; the rest sit on the last checkpoint");
        for (int s = j; s < kSlots; ++s) r[s] = pts[k];
    }
    // Set outright, so the path ends exactly on the last checkpoint whatever the walk measured.
    r[kSlots] = pts[k];
    return PathControlPointGenerator(r);
}

float PathLineDrawer::PathLength(const std::vector<Vector3>& pathPoints) { return catmullRomLength(pathPoints); }

Vector3 PathLineDrawer::Interp(const std::vector<Vector3>& pts, float t) { return catmullRomPoint(pts, t); }

// The zero padding makes text order agree with number order from 1 to 99, which the sort by name
// relies on.
std::string PathLineDrawer::checkpointName(int k) { return (k <= 9 ? "CP_0" : "CP_") + std::to_string(k); }

std::vector<Vector3> PathLineDrawer::previewPositions() const {
    std::vector<Vector3> out;
    const Node* group = node();
    if (!group || !firstChildNamed(group, "CP_01")) return out;
    for (size_t k = 1; k <= group->childCount(); ++k) {
        const Node* cp = firstChildNamed(group, checkpointName(static_cast<int>(k)));
        if (!cp) break;  // a gap in the numbering ends the preview
        out.push_back(cp->position());
    }
    return out;
}

}  // namespace run
