// Track pieces: a road of three lanes along a centre line z(x) with a height profile h(x), gaps
// for pits, kerbs and walls, and scenery on both sides. Walkable surfaces are boxes on the
// ground layer; the road's look is one merged mesh per piece, its top one textured strip
// (asphalt and lane lines) that follows the centre line.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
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
constexpr float kHalfWidth = kRoadHalfWidth;  // lanes at 0 and ±16 (the runner) / ±15 (the elements)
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
const Color kKerbRed{0.85f, 0.2f, 0.18f};
const Color kKerbWhite{0.95f, 0.95f, 0.95f};
const Color kWall{0.55f, 0.57f, 0.62f};
const Color kGrass{0.36f, 0.62f, 0.3f};
// A colour darker or lighter by `f`, as opaque as before.
Color shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

const Color kMeadow{0.45f, 0.66f, 0.32f};
const Color kHill{0.3f, 0.5f, 0.27f};
const Color kRock{0.52f, 0.5f, 0.46f};

// Pit floors: a grating of walkable slats this far down (below the reach of the road's casts:
// the runner's reaches 100 below its height, the element generator's to -100), slats 8 along
// the road in every 20 (wider than a step at full speed, and the slots between wider than a
// step plus the pit check's reach, so a runner coming down lands on one and runs off it).
constexpr float kPitFloorY = -130;
constexpr float kSlatWidth = 8;
constexpr float kSlatPitch = 20;
constexpr float kSlatThickness = 4;
constexpr float kSlatHalfSpan = 44;  // across the road: every lane, with room for drift
constexpr float kPitFloorLead = 10;
// A runner coming down from a jump's height falls to the floor in about 1.3 s, carried forward
// by up to 290 units a second.
constexpr float kPitFloorRunOn = 420;

// Terrain: strips beside the road out to the fog, at these offsets from the centre line.
constexpr float kTerrainOffsets[] = {30, 45, 80, 150, 260, 420, 650, 950, 1350, 1850, 2500};
constexpr float kTerrainStep = 100;
const Color kPitDark{0.05f, 0.05f, 0.08f};
const Color kHazard{0.98f, 0.78f, 0.1f};

Quaternion segmentRotation(const Vector3& a, const Vector3& b) {
    Vector3 d = b - a;
    float heading = std::atan2(d.z, d.x) * platform::kRad2Deg;
    float climb = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * platform::kRad2Deg;
    // Local +x along the road: yaw -heading, then roll up by the climb.
    return Quaternion::euler({0, -heading, climb});
}

// Height of the land at `offset` beside the road: flat by the walls, rolling hills beyond, the
// far hills higher. Every piece has the same profile at its two ends (so pieces join in any
// order); in between a piece's own hills rise and fall.
float terrainHeight(float x, float offset, float side, uint64_t seed) {
    const float far = bump(offset, 60, 900);
    const float common =
        far * (18 + 70 * bump(offset, 400, 2000)) * (0.8f + 0.2f * std::cos(side * 1.3f + offset * 0.004f));
    const float phase = static_cast<float>(seed % 97) * 0.37f;
    const float own = std::sin(platform::kPi * x / kLength) * far *
                      (40 * std::sin(x * 0.0031f + phase + side) * std::cos(offset * 0.0053f - phase) +
                       22 * std::sin(x * 0.0077f - phase * 1.7f + offset * 0.011f));
    return std::max(-0.3f, common + own) - 0.3f;
}

Color terrainColour(float height, float offset) {
    if (offset < 50) return kMeadow;
    if (height > 70) return kRock;
    return height > 25 ? kHill : kGrass;
}

// Ground to the horizon: strips of flat-shaded quads on both sides of the road, following its
// centre line, from just beyond the walls out past the fog's end.
void addTerrain(const PieceSpec& s, MeshBuilder& m) {
    for (float side : {-1.0f, 1.0f}) {
        for (float x = 0; x < kLength - 1e-3f; x += kTerrainStep) {
            const float x1 = x + kTerrainStep;
            const size_t n = std::size(kTerrainOffsets);
            for (size_t i = 0; i + 1 < n; ++i) {
                const float o0 = kTerrainOffsets[i], o1 = kTerrainOffsets[i + 1];
                auto P = [&](float px, float o) {
                    return Vector3(px, terrainHeight(px, o, side, s.seed), s.z(px) + side * o);
                };
                const Vector3 a = P(x, o0), b = P(x1, o0), c = P(x1, o1), d = P(x, o1);
                const Color col = terrainColour((a.y + b.y + c.y + d.y) * 0.25f, o0);
                // Two triangles, each facing up (the order flips with the side).
                if (side > 0) {
                    m.triangle(a, d, c, col);
                    m.triangle(a, c, b, shade(col, 0.94f));
                } else {
                    m.triangle(a, b, c, col);
                    m.triangle(a, c, d, shade(col, 0.94f));
                }
            }
        }
    }
}

// The road's top between x0 and x1: a strip across the whole width at both ends, square to the
// centre line there, so strips of neighbouring spans meet edge to edge also on curves. The
// texture runs on with x (one image per kRoadTextureLength).
void addRoadSurface(const PieceSpec& s, float x0, float x1, MeshBuilder& m) {
    auto edges = [&](float x, Vector3& left, Vector3& right) {
        const float d = 0.5f;
        const float dz = (s.z(x + d) - s.z(x - d)) / (2 * d);
        const Vector3 across = Vector3(-dz, 0, 1).normalized() * kHalfWidth;
        const Vector3 c(x, s.h(x) + 0.02f, s.z(x));
        left = c - across;
        right = c + across;
    };
    Vector3 l0, r0, l1, r1;
    edges(x0, l0, r0);
    edges(x1, l1, r1);
    const float u0 = x0 / kRoadTextureLength, u1 = x1 / kRoadTextureLength;
    // Counter-clockwise seen from above: left edge (v 0) at -z, right edge (v 1) at +z.
    m.texturedQuad({l0, r0, r1, l1}, {Vector2{u0, 0}, Vector2{u0, 1}, Vector2{u1, 1}, Vector2{u1, 0}});
}

void writePiece(const PieceSpec& s, const std::filesystem::path& file) {
    platform::GltfWriter w;
    int root = w.addNode(s.name);
    auto white = w.addMaterial(std::make_shared<platform::Material>("VertexColour"));
    auto asphalt = std::make_shared<platform::Material>("Road");
    asphalt->setTexture(kRoadTextureFile);
    auto roadTop = w.addMaterial(asphalt);

    MeshBuilder road("Road");
    MeshBuilder surface("RoadSurface");
    MeshBuilder scenery("Scenery");
    int ground = w.addNode("Ground", root);
    int pitFloor = s.pits.empty() ? -1 : w.addNode(run::RunLayers::kPitFloorGroup, root);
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
            // Look: the slab's sides (its top is the textured surface), kerbs, walls.
            road.box(mid, {len, kThickness, kHalfWidth * 2}, kAsphalt, r, false);
            addRoadSurface(s, a, b, surface);
            Vector3 top = (pa + pb) * 0.5f + up * 0.05f;
            int stripe = static_cast<int>(a / kSegment);
            for (float side : {-1.0f, 1.0f}) {
                Vector3 kerb = top + r * Vector3(0, 0.6f, side * (kHalfWidth - 0.8f));
                road.box(kerb, {len, 1.2f, 1.6f}, stripe % 2 ? kKerbRed : kKerbWhite, r);
                // Low wall beyond the kerb.
                Vector3 wallCentre = top + r * Vector3(0, 2.5f, side * (kHalfWidth + 1.5f));
                road.box(wallCentre, {len, 5.0f, 2.0f}, kWall, r);
            }
        }
    }
    // Pits: a dark shaft with hazard stripes on both lips, so a gap reads as a gap. Its floor is
    // a grating of walkable slats far below the road, out of reach of a runner's downward cast
    // on the road but found by one coming down into the gap from any height: it lands on a slat,
    // runs off it into the next slot and starts a pit fall there. The grating runs on under the
    // road beyond the gap as far as a falling runner can carry forward.
    for (auto& p : s.pits) {
        const float from = p.from, to = p.to;
        const Vector3 a = point(from), b = point(to);
        auto wall = [&](const Vector3& p0, const Vector3& p1, float side) {
            // A vertical wall between two points on one side of the shaft, facing inwards.
            Vector3 lo0 = p0 + Vector3(0, kPitFloorY - p0.y, side * kHalfWidth);
            Vector3 lo1 = p1 + Vector3(0, kPitFloorY - p1.y, side * kHalfWidth);
            Vector3 hi0 = p0 + Vector3(0, -0.1f, side * kHalfWidth), hi1 = p1 + Vector3(0, -0.1f, side * kHalfWidth);
            if (side > 0)
                road.quad(lo0, hi0, hi1, lo1, kPitDark);
            else
                road.quad(lo0, lo1, hi1, hi0, kPitDark);
        };
        for (float x = from; x < to - 1e-3f; x += kSegment) {
            const float x1 = std::min(x + kSegment, to);
            wall(point(x), point(x1), 1);
            wall(point(x), point(x1), -1);
        }
        // The lips' faces and the floor.
        for (auto [at, facing] : {std::pair{a, 1.0f}, std::pair{b, -1.0f}}) {
            Vector3 l0 = at + Vector3(0, kPitFloorY - at.y, -kHalfWidth),
                    l1 = at + Vector3(0, kPitFloorY - at.y, kHalfWidth);
            Vector3 h0 = at + Vector3(0, -0.1f, -kHalfWidth), h1 = at + Vector3(0, -0.1f, kHalfWidth);
            // The near lip faces on into the gap (+x), the far one back.
            if (facing > 0)
                road.quad(l0, h0, h1, l1, shade(kPitDark, 1.4f));
            else
                road.quad(l0, l1, h1, h0, shade(kPitDark, 1.4f));
        }
        for (float lip : {from - 2.0f, to + 2.0f})
            for (float z = -kHalfWidth + 2; z < kHalfWidth; z += 8)
                road.box(point(lip) + Vector3(0, 0.12f, z), {3.0f, 0.1f, 4}, kHazard);
        for (float x = from - kPitFloorLead; x < to + kPitFloorRunOn; x += kSlatPitch) {
            Vector3 c = point(x + kSlatWidth * 0.5f);
            Vector3 d = point(x + kSlatWidth) - point(x);
            float heading = std::atan2(d.z, d.x) * platform::kRad2Deg;
            Quaternion r = Quaternion::euler({0, -heading, 0});
            Vector3 centre(c.x, kPitFloorY - kSlatThickness * 0.5f, c.z);
            int slat = w.addNode("PitFloor_" + std::to_string(colliderCount++), pitFloor);
            w.setTransform(slat, centre, r);
            w.addBoxCollider(slat, {{0, 0, 0}, {kSlatWidth, kSlatThickness, kSlatHalfSpan * 2}, false});
            w.setLayer(slat, run::RunLayers::kGround);
            if (x > from - kSlatPitch && x < to)
                road.box(centre, {kSlatWidth, kSlatThickness, kHalfWidth * 2}, shade(kPitDark, 2.0f), r);
        }
    }

    // Scenery, deterministic per piece.
    platform::Random rng(s.seed);
    for (float side : {-1.0f, 1.0f}) {
        for (float x = 20; x < kLength; x += 30 + rng.range(0.0f, 40.0f)) {
            Vector3 edge = point(x);
            edge.y = 0;
            float off = side * (kHalfWidth + 14 + rng.range(0.0f, 70.0f));
            Vector3 at = edge + Vector3(0, 0, off);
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

    addTerrain(s, scenery);

    int look = w.addNode("Look", root);
    w.setRenderer(look, w.addMesh(road.finish()), {white});
    int top = w.addNode("Surface", root);
    w.setRenderer(top, w.addMesh(surface.finish()), {roadTop});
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
        {"Patch_Ramps", flat(), plateau(500, 2500, 500, 18), {}, 16},
        {"Patch_CurvePits", arc(80), flat(), {{1100, 1160}, {2000, 2060}}, 17},
        {"Patch_Bridge", flat(), plateau(400, 2400, 450, 16), {{1380, 1440}}, 18},
    };
    std::filesystem::create_directories(dir);
    if (!writeRoadTexture(dir / kRoadTextureFile)) platform::Log::error("make_content: cannot write the road texture");
    int n = 0;
    for (auto& p : pieces) {
        writePiece(p, dir / (p.name + ".glb"));
        ++n;
    }
    return n;
}

}  // namespace content
