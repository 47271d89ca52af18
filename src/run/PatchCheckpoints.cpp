#include "run/PatchCheckpoints.h"

#include <cmath>
#include <string>

#include "platform/assets/NodeExtras.h"
#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "run/PathLineDrawer.h"

namespace run {

using platform::Vector3;

Vector3 catmullRomPoint(std::span<const Vector3> pts, float t) {
    const int n = static_cast<int>(pts.size());
    if (n < 4) return Vector3{};
    t = platform::clamp(t, 0.0f, 2.0f);
    const int sections = n - 3;
    // The product is formed in single precision, as the prepared data was made with it.
    const float ts = t * static_cast<float>(sections);
    int i = static_cast<int>(std::floor(ts));
    if (i > n - 4) i = n - 4;
    const float u = ts - static_cast<float>(i);
    const Vector3& a = pts[i];
    const Vector3& b = pts[i + 1];
    const Vector3& c = pts[i + 2];
    const Vector3& d = pts[i + 3];
    return 0.5f * ((-a + 3.0f * b - 3.0f * c + d) * (u * u * u) + (2.0f * a - 5.0f * b + 4.0f * c - d) * (u * u) +
                   (-a + c) * u + 2.0f * b);
}

void CatmullRomCurve::assign(std::span<const Vector3> pts) {
    count_ = static_cast<int>(pts.size());
    sections_.clear();
    for (size_t i = 0; i + 3 < pts.size(); ++i) {
        const Vector3& a = pts[i];
        const Vector3& b = pts[i + 1];
        const Vector3& c = pts[i + 2];
        const Vector3& d = pts[i + 3];
        // The terms as catmullRomPoint forms them, in the same order, so that the sums agree.
        sections_.push_back({-a + 3.0f * b - 3.0f * c + d, 2.0f * a - 5.0f * b + 4.0f * c - d, -a + c, 2.0f * b});
    }
}

float catmullRomLength(std::span<const Vector3> pts) {
    const int m = 20 * static_cast<int>(pts.size());
    Vector3 prev = catmullRomPoint(pts, 0.0f);
    float length = 0.0f;
    for (int i = 1; i <= m; ++i) {
        const Vector3 q = catmullRomPoint(pts, static_cast<float>(i) / static_cast<float>(m));
        length += (q - prev).magnitude();
        prev = q;
    }
    return length;
}

float foldedHeading(const Vector3& v) {
    // 57.3, not 180/pi: every heading of the run is measured with it.
    float h = std::atan2(v.z, v.x) * 57.3f;
    if (h < 0.0f) h += 360.0f;
    if (h > 180.0f) h -= 360.0f;
    return h;
}

bool PatchCheckpoints::usable(std::span<const Vector3> points, float length) {
    if (points.size() < 4 || !std::isfinite(length) || length <= 0.0f) return false;
    bool allOnOneSpot = true;
    for (const Vector3& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        allOnOneSpot = allOnOneSpot && p == points[0];
    }
    // E.g. a path line drawer that was never prepared: its 53 zero points would hold the runner
    // on one spot.
    return !allOnOneSpot;
}

namespace {

// Remembers, on the node itself, that its missing data has been reported.
struct ReportedMissingCheckpoints : platform::Component {};

bool refuse(platform::Node* group, const char* why) {
    if (!group->getComponent<ReportedMissingCheckpoints>()) {
        platform::Log::error("CheckPoints: '" + group->path() + "' " + why);
        group->addComponent<ReportedMissingCheckpoints>();
    }
    return false;
}

// Reads the authoring tool's extras of an imported node into a PatchCheckpoints component,
// so later loads of the same patch copy points instead of parsing them again.
bool readExtrasCheckpoints(platform::Node* group, PatchCheckpoints*& out) {
    out = nullptr;
    const auto* extras = group->getComponent<platform::NodeExtras>();
    if (!extras || !extras->has(PatchCheckpoints::kPointsKey)) return false;
    std::vector<Vector3> points;
    if (!extras->data[PatchCheckpoints::kPointsKey].asVector3List(points)) {
        platform::Log::error("CheckPoints: '" + group->path() + "' has extras \"" +
                             std::string(PatchCheckpoints::kPointsKey) + "\" that are not a list of [x, y, z]");
        points.clear();
    }
    const platform::ExtrasValue& lengthValue = extras->data[PatchCheckpoints::kLengthKey];
    float length = lengthValue.asFloat(0.0f);
    if (!lengthValue.isNumber() && points.size() >= 4) {
        // The length is a pure function of the points; measure it rather than guess.
        length = catmullRomLength(points);
        platform::Log::warning("CheckPoints: '" + group->path() + "' has no \"" +
                               std::string(PatchCheckpoints::kLengthKey) + "\"; measured " + std::to_string(length));
    }
    out = group->addComponent<PatchCheckpoints>(std::move(points), length);
    return true;
}

}  // namespace

bool PatchCheckpoints::find(platform::Node* group, View& out) {
    if (!group) return false;
    if (auto* pc = group->getComponent<PatchCheckpoints>()) {
        if (!usable(pc->Parameterized_CPPositions, pc->fPathLength))
            return refuse(group, "has unusable checkpoint data (needs 4 or more points and a positive length)");
        out = {pc->Parameterized_CPPositions, pc->fPathLength};
        return true;
    }
    if (auto* drawer = group->getComponent<PathLineDrawer>()) {
        if (!usable(drawer->Parameterized_CPPositions, drawer->fPathLength))
            return refuse(group, "has unusable prepared checkpoints (needs 4 or more points and a positive length)");
        out = {drawer->Parameterized_CPPositions, drawer->fPathLength};
        return true;
    }
    PatchCheckpoints* fromExtras = nullptr;
    if (readExtrasCheckpoints(group, fromExtras) && fromExtras) return find(group, out);
    return refuse(group, "carries no prepared checkpoint data");
}

}  // namespace run
