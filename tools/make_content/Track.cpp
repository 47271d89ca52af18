// Track pieces: a road of three lanes along a centre line z(x) with a height profile h(x), gaps
// for pits, kerbs and walls, and scenery on both sides. Walkable surfaces are boxes on the
// ground layer; the road's look is one merged mesh per piece.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Content.h"
#include "MeshBuilder.h"
#include "platform/assets/GltfWriter.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Material.h"
#include "run/PatchCheckpoints.h"
#include "run/PathLineDrawer.h"
#include "run/RunLayers.h"

namespace content {
namespace {

constexpr float kLength = 3000;
constexpr float kHalfWidth = 26;  // lanes at 0 and ±16 (the runner) / ±15 (the elements)
constexpr float kThickness = 6;
constexpr float kSegment = 40;

struct Pit {
    float from, to;
};

struct PieceSpec {
    std::string name;
    std::function<float(float)> z;  // centre line
    std::function<float(float)> h;  // ground height
    std::vector<Pit> pits;
    uint64_t seed;
};

float bump(float x, float a, float b) {
    // 0 before a, 1 after b, smooth between.
    if (x <= a) return 0;
    if (x >= b) return 1;
    float t = (x - a) / (b - a);
    return t * t * (3 - 2 * t);
}

// A raised stretch: up on [a, a+ramp], level, down on [b-ramp, b].
std::function<float(float)> plateau(float a, float b, float ramp, float height) {
    return [=](float x) { return height * (bump(x, a, a + ramp) - bump(x, b - ramp, b)); };
}

std::function<float(float)> flat() {
    return [](float) { return 0.0f; };
}

// Bends that leave and rejoin the centre line with straight ends, so the curve also runs on
// straight a little past the piece's end (elements of a late group are laid there).
std::function<float(float)> arc(float amplitude) {
    return [=](float x) { return amplitude * (bump(x, 250, 1500) - bump(x, 1500, 2750)); };
}

std::function<float(float)> sCurve(float amplitude) {
    return [=](float x) { return amplitude * (bump(x, 250, 1000) - 2 * bump(x, 1000, 2000) + bump(x, 2000, 2750)); };
}

const Color kAsphalt{0.22f, 0.23f, 0.27f};
const Color kLaneLine{0.95f, 0.92f, 0.75f};
const Color kKerbRed{0.85f, 0.2f, 0.18f};
const Color kKerbWhite{0.95f, 0.95f, 0.95f};
const Color kWall{0.55f, 0.57f, 0.62f};
const Color kGrass{0.36f, 0.62f, 0.3f};
const Color kPitDark{0.05f, 0.05f, 0.08f};
const Color kHazard{0.98f, 0.78f, 0.1f};

Quaternion segmentRotation(const Vector3& a, const Vector3& b) {
    Vector3 d = b - a;
    float heading = std::atan2(d.z, d.x) * platform::kRad2Deg;
    float climb = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * platform::kRad2Deg;
    // Local +x along the road: yaw -heading, then roll up by the climb.
    return Quaternion::euler({0, -heading, climb});
}

void writePiece(const PieceSpec& s, const std::filesystem::path& file) {
    platform::GltfWriter w;
    int root = w.addNode(s.name);
    auto white = w.addMaterial(std::make_shared<platform::Material>("VertexColour"));

    MeshBuilder road("Road");
    MeshBuilder scenery("Scenery");
    int ground = w.addNode("Ground", root);
    int walls = w.addNode("Walls", root);
    int colliderCount = 0;

    auto point = [&](float x) { return Vector3(x, s.h(x), s.z(x)); };
    for (float x = 0; x < kLength - 1e-3f; x += kSegment) {
        float x1 = std::min(x + kSegment, kLength);
        // Cut the segment around pits.
        std::vector<std::pair<float, float>> spans{{x, x1}};
        for (auto& p : s.pits) {
            std::vector<std::pair<float, float>> next;
            for (auto [a, b] : spans) {
                if (b <= p.from || a >= p.to) {
                    next.push_back({a, b});
                    continue;
                }
                if (a < p.from) next.push_back({a, p.from});
                if (b > p.to) next.push_back({p.to, b});
            }
            spans = next;
        }
        for (auto [a, b] : spans) {
            if (b - a < 0.5f) continue;
            Vector3 pa = point(a), pb = point(b);
            Quaternion r = segmentRotation(pa, pb);
            float len = Vector3::distance(pa, pb) + 1.0f;  // a little overlap hides seams
            Vector3 up = r * Vector3::up();
            Vector3 mid = (pa + pb) * 0.5f - up * (kThickness * 0.5f);
            // Collider.
            int seg = w.addNode("Ground_" + std::to_string(colliderCount++), ground);
            w.setTransform(seg, mid, r);
            w.addBoxCollider(seg, {{0, 0, 0}, {len, kThickness, kHalfWidth * 2}, false});
            w.setLayer(seg, run::RunLayers::kGround);
            // Look: asphalt, lane lines, kerbs.
            road.box(mid, {len, kThickness, kHalfWidth * 2}, kAsphalt, r);
            Vector3 top = (pa + pb) * 0.5f + up * 0.05f;
            for (float lane : {-8.0f, 8.0f}) {
                for (float dash = -len * 0.5f + 4; dash < len * 0.5f - 4; dash += 20) {
                    Vector3 c = top + r * Vector3(dash + 5, 0, lane);
                    road.quad(c + r * Vector3(-5, 0, -0.4f), c + r * Vector3(-5, 0, 0.4f), c + r * Vector3(5, 0, 0.4f),
                              c + r * Vector3(5, 0, -0.4f), kLaneLine);
                }
            }
            int stripe = static_cast<int>(a / kSegment);
            for (float side : {-1.0f, 1.0f}) {
                Vector3 kerb = top + r * Vector3(0, 0.6f, side * (kHalfWidth - 0.8f));
                road.box(kerb, {len, 1.2f, 1.6f}, stripe % 2 ? kKerbRed : kKerbWhite, r);
                // Low wall beyond the kerb.
                Vector3 wallCentre = top + r * Vector3(0, 2.5f, side * (kHalfWidth + 1.5f));
                road.box(wallCentre, {len, 5.0f, 2.0f}, kWall, r);
                int wall = w.addNode("Wall_" + std::to_string(colliderCount++), walls);
                w.setTransform(wall, wallCentre, r);
                w.addBoxCollider(wall, {{0, 0, 0}, {len, 5.0f, 2.0f}, false});
                w.setLayer(wall, run::RunLayers::kDefault);
            }
        }
    }
    // Pits: a dark shaft and hazard stripes on both lips, so a gap reads as a gap.
    for (auto& p : s.pits) {
        Vector3 c = point((p.from + p.to) * 0.5f);
        road.box(c + Vector3(0, -60, 0), {p.to - p.from, 100, kHalfWidth * 2}, kPitDark);
        for (float lip : {p.from - 2.0f, p.to + 2.0f})
            for (float z = -kHalfWidth + 2; z < kHalfWidth; z += 8)
                road.box(point(lip) + Vector3(0, 0.12f, z), {3.0f, 0.1f, 4}, kHazard);
    }

    // Scenery, deterministic per piece.
    platform::Random rng(s.seed);
    for (float side : {-1.0f, 1.0f}) {
        for (float x = 20; x < kLength; x += 30 + rng.range(0.0f, 40.0f)) {
            Vector3 edge = point(x);
            edge.y = 0;
            float off = side * (kHalfWidth + 14 + rng.range(0.0f, 70.0f));
            Vector3 at = edge + Vector3(0, 0, off);
            scenery.quad(at + Vector3(-20, -0.2f, -15), at + Vector3(-20, -0.2f, 15), at + Vector3(20, -0.2f, 15),
                         at + Vector3(20, -0.2f, -15), kGrass);
            int kind = rng.range(0, 10);
            if (kind < 4) {
                // Building with window rows.
                float h = rng.range(30.0f, 110.0f), wdt = rng.range(24.0f, 40.0f);
                Color c{rng.range(0.55f, 0.95f), rng.range(0.45f, 0.85f), rng.range(0.45f, 0.8f)};
                Vector3 b = at + Vector3(0, 0, side * 25);
                scenery.box(b + Vector3(0, h * 0.5f, 0), {wdt, h, wdt}, c);
                // Window rows on the side facing the road.
                float face = -side * (wdt * 0.5f + 0.1f), hw = wdt * 0.4f;
                for (float y = 8; y < h - 4; y += 10) {
                    Vector3 a = b + Vector3(-hw, y - 1.5f, face), c = b + Vector3(hw, y + 1.5f, face);
                    if (side < 0)
                        scenery.quad(a, {c.x, a.y, a.z}, c, {a.x, c.y, a.z}, Color{0.2f, 0.3f, 0.45f});
                    else
                        scenery.quad(a, {a.x, c.y, a.z}, c, {c.x, a.y, a.z}, Color{0.2f, 0.3f, 0.45f});
                }
                scenery.box(b + Vector3(0, h + 1, 0), {wdt + 2, 2, wdt + 2}, c * 0.7f);
            } else if (kind < 8) {
                // Tree: trunk and two cones.
                float h = rng.range(14.0f, 26.0f);
                scenery.prism(at, 1.2f, h * 0.4f, 5, Color{0.45f, 0.3f, 0.18f});
                Color leaf{0.18f, rng.range(0.45f, 0.65f), 0.22f};
                scenery.cone(at + Vector3(0, h * 0.3f, 0), h * 0.35f, h * 0.5f, 7, leaf);
                scenery.cone(at + Vector3(0, h * 0.6f, 0), h * 0.25f, h * 0.4f, 7, leaf * 1.1f);
            } else {
                // Street lamp at the wall.
                Vector3 base = edge + Vector3(0, s.h(x), side * (kHalfWidth + 4));
                scenery.prism(base, 0.6f, 22, 6, Color{0.3f, 0.3f, 0.35f});
                scenery.box(base + Vector3(0, 22, -side * 4), {3, 1.2f, 9}, Color{0.3f, 0.3f, 0.35f});
                scenery.box(base + Vector3(0, 21.2f, -side * 7), {2.4f, 0.6f, 2.4f}, Color{1.0f, 0.95f, 0.7f});
            }
        }
        // Fence posts along the wall every 60 units.
        for (float x = 0; x < kLength; x += 60) {
            Vector3 base = point(x) + Vector3(0, 0, side * (kHalfWidth + 7));
            scenery.box(base + Vector3(0, 4, 0), {1, 8, 1}, Color{0.9f, 0.9f, 0.85f});
            scenery.box(base + Vector3(30, 6.5f, 0), {60, 0.8f, 0.5f}, Color{0.9f, 0.9f, 0.85f});
        }
    }

    int look = w.addNode("Look", root);
    w.setRenderer(look, w.addMesh(road.finish()), {white});
    int view = w.addNode("Scenery", root);
    w.setRenderer(view, w.addMesh(scenery.finish()), {white});

    // Checkpoints along the centre line every 100 units, and their prepared curve.
    int cps = w.addNode("CheckPoints", root);
    std::vector<Vector3> points;
    for (int k = 0; k <= 30; ++k) {
        float x = k * kLength / 30;
        Vector3 p(x, 0, s.z(x));
        points.push_back(p);
        int cp = w.addNode(run::PathLineDrawer::checkpointName(k + 1), cps);
        w.setTransform(cp, p);
    }
    run::PathLineDrawer::Prepared prepared;
    if (!run::PathLineDrawer::prepare(points, prepared)) {
        platform::Log::error("make_content: cannot prepare checkpoints of " + s.name);
        return;
    }
    platform::ExtrasValue extras = platform::ExtrasValue::object();
    extras.set(std::string(run::PatchCheckpoints::kPointsKey), platform::ExtrasValue::vector3List(prepared.points));
    extras.set(std::string(run::PatchCheckpoints::kLengthKey), prepared.length);
    w.setExtras(cps, extras);
    w.save(file);
}

}  // namespace

int writeTrackPieces(const std::filesystem::path& dir) {
    std::vector<PieceSpec> pieces = {
        {"Patch_Straight", flat(), flat(), {}, 11},
        {"Patch_CurveLeft", arc(110), flat(), {}, 12},
        {"Patch_CurveRight", arc(-110), flat(), {}, 13},
        {"Patch_SCurve", sCurve(90), flat(), {}, 14},
        {"Patch_Pits", flat(), flat(), {{800, 860}, {1500, 1560}, {2300, 2365}}, 15},
        {"Patch_Ramps", flat(), plateau(700, 1700, 220, 18), {}, 16},
        {"Patch_CurvePits", arc(80), flat(), {{1100, 1160}, {2000, 2060}}, 17},
        {"Patch_Bridge", flat(), plateau(500, 2300, 240, 16), {{1380, 1440}}, 18},
    };
    std::filesystem::create_directories(dir);
    int n = 0;
    for (auto& p : pieces) {
        writePiece(p, dir / (p.name + ".glb"));
        ++n;
    }
    return n;
}

}  // namespace content
