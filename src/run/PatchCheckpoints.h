#pragma once
// Prepared checkpoint data of one track piece, and the curve maths shared by the run (the
// checkpoint path) and the authoring side (the path line drawer).
//
// The data sits on the piece's "CheckPoints" node. It comes from one of three places, looked up
// in this order by PatchCheckpoints::find:
//   1. a PatchCheckpoints component (set by a scene builder or a test in plain C++);
//   2. a PathLineDrawer component (prepared at authoring time);
//   3. the node's glTF extras (NodeExtras), written by tools/prepare_track under the names of
//      the two fields:
//        { "Parameterized_CPPositions": [[x, y, z], ... 53 entries], "fPathLength": L }
//      The extras are read once and kept as a PatchCheckpoints component on the node; a missing
//      length is measured from the points.
// Data with fewer than 4 points, a length that is not a positive finite number, or points that
// all lie on one spot is refused (logged once per node): the run divides by the length, the
// spline needs 4 points and a curve of one point goes nowhere.
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class Node;
}

namespace run {

// Uniform Catmull-Rom spline (tension 1/2) through pts[1] at t = 0 and pts[n-2] at t = 1; t is
// clamped to [0, 2], so (1, 2] continues the last section. Fewer than 4 points give (0, 0, 0).
platform::Vector3 catmullRomPoint(std::span<const platform::Vector3> pts, float t);
// The same curve with each section's polynomial worked out once, for code that samples one
// curve many times (the player bot's forecast): point(t) is catmullRomPoint(pts, t) to the bit.
class CatmullRomCurve {
public:
    void assign(std::span<const platform::Vector3> pts);
    platform::Vector3 point(float t) const {
        if (count_ < 4) return {};
        t = platform::clamp(t, 0.0f, 2.0f);
        const float ts = t * static_cast<float>(count_ - 3);
        int i = static_cast<int>(ts);  // ts >= 0: truncation is floor()
        if (i > count_ - 4) i = count_ - 4;
        const float u = ts - static_cast<float>(i);
        const Section& s = sections_[static_cast<size_t>(i)];
        return 0.5f * (s.cubic * (u * u * u) + s.square * (u * u) + s.linear * u + s.constant);
    }

private:
    struct Section {
        platform::Vector3 cubic, square, linear, constant;
    };
    std::vector<Section> sections_;
    int count_ = 0;
};
// Length of that curve, measured with 20 straight pieces per entry of `pts`.
float catmullRomLength(std::span<const platform::Vector3> pts);
// Heading in degrees of a direction in the x-z plane, 0 along +x, folded into (-180, 180].
// Uses the run's 57.3 degrees per radian.
float foldedHeading(const platform::Vector3& v);

class PatchCheckpoints : public platform::Component {
public:
    PatchCheckpoints() = default;
    PatchCheckpoints(std::vector<platform::Vector3> points, float length)
        : Parameterized_CPPositions(std::move(points)), fPathLength(length) {}

    std::vector<platform::Vector3> Parameterized_CPPositions;
    float fPathLength = 3000.0f;

    // Keys of the glTF extras written by the authoring tool.
    static constexpr std::string_view kPointsKey = "Parameterized_CPPositions";
    static constexpr std::string_view kLengthKey = "fPathLength";

    // True when the data can drive the run.
    static bool usable(std::span<const platform::Vector3> points, float length);

    // Prepared data of a "CheckPoints" node, or null (logged once per node) when it has none
    // that is usable.
    struct View {
        std::span<const platform::Vector3> points;
        float length = 0;
    };
    static bool find(platform::Node* group, View& out);
};

}  // namespace run
