#include "platform/physics/VerticalCastMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "PhysicsTestUtil.h"

using namespace physics_test;

namespace {

constexpr uint32_t kGround = 1u << 9;

class VerticalCastMapTest : public PhysicsFixture {
protected:
    std::mt19937 random{5};
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }

    // A road like a track piece's: slabs 40 apart and 41 long along a bend and a rise, turned
    // with the road, with gaps; then boxes of every other sort around it: turned and tilted far,
    // pass-through, on another layer, longer than the broad phase's sorted lists hold, slats deep
    // below the road, twins met at one distance, one whose position is not a number.
    void buildWorld(float x0) {
        auto centre = [x0](float x) {
            return Vector3(x0 + x, x > 800 && x < 1600 ? 0.01f * (x - 800) : 0.0f, 8.0f * std::sin(x * 0.0075f));
        };
        slabs.clear();
        for (int i = 0; i < 60; ++i) {
            if (i % 13 == 7 || i % 17 == 3) continue;  // gaps
            const Vector3 a = centre(40.0f * i), b = centre(40.0f * i + 40), d = b - a;
            const float heading = std::atan2(d.z, d.x) * kRad2Deg;
            const float climb = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRad2Deg;
            const Quaternion r = Quaternion::euler({0, -heading, climb});
            Node* slab = box("Slab", {}, {Vector3::distance(a, b) + 1.0f, 6, 48}, false, 9);
            slab->setRotation(r);
            slab->setPosition((a + b) * 0.5f - r * Vector3::up() * 3.0f);
            slabs.push_back(slab);
        }
        for (int i = 0; i < 80; ++i) {
            const Vector3 at(x0 + uniform(-100, 2500), uniform(-40, 40), uniform(-60, 60));
            const Vector3 size(uniform(0.5f, i % 10 == 0 ? 200.0f : 30.0f), uniform(0.5f, 10), uniform(0.5f, 40));
            Node* n = box("Other", at, size, i % 7 == 0, i % 6 == 0 ? 10 : 9);
            n->setLocalEulerAngles({uniform(-80, 80), uniform(-180, 180), uniform(-80, 80)});
        }
        for (int i = 0; i < 40; ++i) box("Deep", {x0 + 280 + 20.0f * i, -132, 0}, {8, 4, 88}, false, 9);
        box("Twin", {x0 + 300, 20, 0}, {10, 2, 10}, false, 9);
        for (int i = 0; i < 40; ++i) box("Deep", {x0 + 280 + 20.0f * i, -132, 0}, {8, 4, 88}, false, 9);
        box("Twin", {x0 + 300, 20, 0}, {10, 2, 10}, false, 9);
        box("Lost", {NAN, 0, 0}, {10, 2, 10}, false, 9);
        step();
    }
    std::vector<Node*> slabs;

    // Where vertical casts are worth asking: random spots, every box's x ends and the floats
    // next to them (where a slab's side decides).
    std::vector<float> spots(float x0) {
        std::vector<float> xs;
        for (int i = 0; i < 3000; ++i) xs.push_back(x0 + uniform(-200, 2700));
        RaycastHit hit;
        for (float x = x0 - 150; x < x0 + 2650; x += 7.3f)
            if (world().lineCast({x, 200, 0}, {x, -200, 0}, hit, kGround)) {
                const Aabb b = hit.collider->worldBounds();
                for (float e : {b.min.x, b.max.x})
                    for (float d : {-1.0f, 0.0f, 1.0f}) xs.push_back(e + d * std::fabs(e) * 1.2e-7f);
            }
        return xs;
    }

    void expectSameAsWorld(VerticalCastMap& map, const Vector3& from, const Vector3& to, const char* what) {
        RaycastHit a, b;
        const bool m = map.lineCast(from, to, a);
        const bool w = world().lineCast(from, to, b, kGround);
        ASSERT_EQ(m, w) << what << " at " << from.x << ", " << from.z;
        EXPECT_EQ(a.point, b.point) << what;
        EXPECT_EQ(a.normal, b.normal) << what;
        EXPECT_EQ(a.distance, b.distance) << what;
        EXPECT_EQ(a.collider, b.collider) << what;
        EXPECT_EQ(a.node, b.node) << what;
    }
};

TEST_F(VerticalCastMapTest, CastsAnswerAsTheWorldToTheLastBit) {
    for (float x0 : {0.0f, 57000.0f}) {
        buildWorld(x0);
        // A map of every height, and one of the heights of casts from 100 above 0 to 100 below
        // (the deep slats left out; casts beyond those heights go to the world).
        for (float reach : {INFINITY, 100.0f}) {
            VerticalCastMap map;
            map.build(world(), kGround, x0, x0 + 2400, -reach, reach);
            ASSERT_TRUE(map.current());
            int met = 0;
            for (float x : spots(x0))
                for (float z : {0.0f, 15.0f, -15.0f, uniform(-60, 60), 24.0f}) {
                    const float y = z == 0 ? 0.0f : uniform(-30, 30);
                    expectSameAsWorld(map, {x, y + 100, z}, {x, y - 100, z}, "down");
                    expectSameAsWorld(map, {x, y - 100, z}, {x, y + 100, z}, "up");
                    expectSameAsWorld(map, {x, 0, z}, {x, -140, z}, "to the slats");
                    RaycastHit hit;
                    met += map.lineCast({x, 100, z}, {x, -100, z}, hit);
                }
            EXPECT_GT(met, 5000);  // not only misses agree
            // Segments it does not hold go to the world: slanted, too short, off its stretch.
            for (int i = 0; i < 500; ++i) {
                const Vector3 p(x0 + uniform(-400, 2800), 50, uniform(-50, 50));
                expectSameAsWorld(map, p, p + Vector3(uniform(-5, 5), -100, uniform(-5, 5)), "slanted");
                expectSameAsWorld(map, p, p + Vector3(0, -1e-7f, 0), "no length");
                expectSameAsWorld(map, p, Vector3(p.x, -100, p.z), "vertical");
            }
        }
    }
}

TEST_F(VerticalCastMapTest, AnyChangeOnItsLayersHandsTheCastsBackToTheWorld) {
    buildWorld(0);
    ASSERT_GT(slabs.size(), 20u);
    Node* far = box("Far", {5000, 0, 0}, {10, 10, 10}, false, 9);  // off the stretch
    Node* other = box("OtherLayer", {1000, 50, 0}, {100, 2, 100}, false, 3);
    step();
    struct Change {
        const char* name;
        std::function<void()> apply;
        bool keepsMap;
    };
    const Change changes[] = {
        {"a box of another layer moved",
         [&] {
             other->setPosition({1100, 50, 0});
         },
         true},
        {"a slab moved", [&] { slabs[3]->setPosition(slabs[3]->position() + Vector3(5, 1, 0)); }, false},
        {"a slab made pass-through", [&] { collider(slabs[4])->setTrigger(true); }, false},
        {"a slab made solid again", [&] { collider(slabs[4])->setTrigger(false); }, false},
        {"a slab switched off", [&] { collider(slabs[5])->setEnabled(false); }, false},
        {"a slab's node made inactive", [&] { slabs[6]->setActive(false); }, false},
        {"a slab moved to another layer", [&] { collider(slabs[7])->setLayer(3); }, false},
        {"a box moved onto the layer", [&] { collider(other)->setLayer(9); }, false},
        {"a slab resized",
         [&] {
             collider(slabs[8])->setSize({10, 30, 10});
         },
         false},
        {"a box added",
         [&] {
             box("New", {700, 10, 0}, {50, 2, 50}, false, 9);
         },
         false},
        {"a slab destroyed", [&] { engine.destroyNow(slabs[9]); }, false},
        {"a box far off moved",
         [&] {
             far->setPosition({5001, 0, 0});
         },
         false},
    };
    for (const Change& c : changes) {
        VerticalCastMap map;
        map.build(world(), kGround, 0, 2400);
        c.apply();
        EXPECT_EQ(map.current(), c.keepsMap) << c.name;
        for (int i = 0; i < 400; ++i) {
            const float x = uniform(-100, 2500), z = uniform(-40, 40);
            expectSameAsWorld(map, {x, 100, z}, {x, -100, z}, c.name);
        }
        std::vector<VerticalCastMap::Span> spans;
        map.sureHits(0, 100, -100, 0, 2400, spans);
        EXPECT_EQ(spans.empty(), !c.keepsMap) << c.name;
    }
    // Never built: nothing met, nothing sure.
    VerticalCastMap none;
    RaycastHit hit;
    EXPECT_FALSE(none.lineCast({100, 100, 0}, {100, -100, 0}, hit));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_FALSE(none.current());
}

TEST_F(VerticalCastMapTest, SureHitsAreCastsThatHitAndCoverTheRoad) {
    for (float x0 : {0.0f, 57000.0f}) {
        buildWorld(x0);
        VerticalCastMap map;
        map.build(world(), kGround, x0, x0 + 2400);
        std::vector<VerticalCastMap::Span> spans;
        int claimed = 0;
        for (int i = 0; i < 3000; ++i) {
            const float from = x0 + uniform(-300, 2600), to = from + uniform(0, 400);
            const float z = i % 4 == 0 ? uniform(-60, 60) : 15.0f * static_cast<float>(i % 3 - 1);
            map.sureHits(z, 100, -100, from, to, spans);
            for (size_t k = 0; k < spans.size(); ++k) {
                const VerticalCastMap::Span& s = spans[k];
                ASSERT_LE(s.from, s.to);
                ASSERT_GE(s.from, from);
                ASSERT_LE(s.to, to);
                if (k > 0) {
                    ASSERT_LT(spans[k - 1].to, s.from);
                }
                // Its ends, the floats just inside them and a few between: each cast hits.
                const float lo = std::nextafter(static_cast<float>(s.from), INFINITY);
                const float hi = std::nextafter(static_cast<float>(s.to), -INFINITY);
                std::vector<float> xs{lo, hi, std::nextafter(lo, INFINITY), std::nextafter(hi, -INFINITY)};
                for (int j = 0; j < 4; ++j) xs.push_back(static_cast<float>(s.from + (s.to - s.from) * uniform(0, 1)));
                for (float x : xs) {
                    if (!(x >= s.from && x <= s.to)) continue;
                    RaycastHit hit;
                    ASSERT_TRUE(world().lineCast({x, 100, z}, {x, -100, z}, hit, kGround))
                        << "claimed at " << x << ", " << z << " in " << s.from << " .. " << s.to;
                    ++claimed;
                }
            }
        }
        EXPECT_GT(claimed, 20000);
        // Along the lanes the road between two gaps is sure, but for a hair at its ends and, far
        // out where the margin has grown past the slabs' overlap, slivers at their joints.
        const float start = x0 + 40.0f * 8, end = x0 + 40.0f * 13;  // slabs 8 to 12
        for (float z : {-15.0f, 0.0f, 15.0f}) {
            map.sureHits(z, 100, -100, start - 50, end + 50, spans);
            double open = end - start - 1.0;
            for (const auto& s : spans)
                open -= std::max(0.0, std::min(s.to, end - 0.5) - std::max(s.from, start + 0.5));
            EXPECT_LT(open, x0 == 0 ? 1e-9 : 5 * 0.2) << "lane " << z << " from " << x0;
        }
    }
}

}  // namespace
