/*
 * Runs the particle system inside an engine and checks it through its counts and through the draw
 * list it builds. Most tests define an effect, give birth to particles by a burst or an emitter,
 * run frames of a fixed length and then read the result. The effects start from straightUp(),
 * which leaves nothing to chance, so positions, sizes and colors can be worked out by hand; each
 * test changes just the fields it is about.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/particles/ParticleEmitter.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

using namespace platform;

namespace {

// Straight up at 2 m/s for exactly one second, no gravity, growing from 0.1 to 0.3 and fading
// from opaque red to clear blue.
ParticleEffect straightUp(ParticleShape shape = ParticleShape::SoftDot, ParticleBlend blend = ParticleBlend::Alpha) {
    ParticleEffect e;
    e.shape = shape;
    e.blend = blend;
    // Equal limits here and for the speed, with no spread, make every particle of the effect
    // alike.
    e.lifeMin = e.lifeMax = 1.0f;
    e.speedMin = e.speedMax = 2.0f;
    e.direction = {0, 1, 0};
    e.spread = 0.0f;
    e.gravity = {};
    e.sizeStart = 0.1f;
    e.sizeEnd = 0.3f;
    e.colorStart = {1, 0, 0, 1};
    e.colorEnd = {0, 0, 1, 0};
    return e;
}

TEST(Particles, APoolRefusesBirthsPastItsCapacityAndTakesThemAgainOnceTheOldDie) {
    Engine engine;
    auto& ps = engine.system<ParticleSystem>();
    ps.setCapacity(100);
    const int fx = ps.defineEffect("up", straightUp());
    ps.burst(fx, {}, 150);
    EXPECT_EQ(ps.liveCount(), 100u);
    EXPECT_EQ(ps.refused(), 50u);
    for (int i = 0; i < 30; ++i) engine.runFrame(0.02);  // 0.6 s: all alive
    EXPECT_EQ(ps.liveCount(), 100u);
    // 51 frames of 0.02 s make 1.02 s, one frame past the life of 1 s, so rounding in the summed
    // age cannot keep a particle alive.
    for (int i = 0; i < 21; ++i) engine.runFrame(0.02);  // past 1 s: all gone
    EXPECT_EQ(ps.liveCount(), 0u);
    ps.burst(fx, {}, 100);
    EXPECT_EQ(ps.liveCount(), 100u);
    // The count of refusals is a running total: the second burst fits entirely and adds nothing to
    // the 50.
    EXPECT_EQ(ps.refused(), 50u);
}

TEST(Particles, AParticleMovesAndChangesOverItsLifeAndFreezesWhileTimeStands) {
    Engine engine;
    auto& ps = engine.system<ParticleSystem>();
    const int fx = ps.defineEffect("up", straightUp());
    ps.burst(fx, {1, 0, 2}, 1, {0.5f, 0, 0});
    for (int i = 0; i < 25; ++i) engine.runFrame(0.02);  // half its life
    // With the scale at 0 the ten frames that follow must not age or move the particle, so the
    // values below are those at 0.5 s.
    Time::setTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) engine.runFrame(0.02);
    ParticleDrawList list;
    ps.buildDrawList(list);
    ASSERT_EQ(list.instances.size(), 1u);
    const ParticleInstance& q = list.instances[0];
    // At 0.5 s: x is 1 + 0.5 * 0.5 = 1.25, y is 2 * 0.5 = 1, size is halfway from 0.1 to 0.3, and
    // red, blue and alpha are each halfway between 0 and 1.
    EXPECT_NEAR(q.x, 1.25f, 1e-4f);  // the birth velocity it was given, plus its own
    EXPECT_NEAR(q.y, 1.0f, 1e-4f);
    EXPECT_NEAR(q.z, 2.0f, 1e-4f);
    EXPECT_NEAR(q.size, 0.2f, 1e-4f);
    EXPECT_NEAR(q.r, 0.5f, 1e-4f);
    EXPECT_NEAR(q.b, 0.5f, 1e-4f);
    EXPECT_NEAR(q.a, 0.5f, 1e-4f);
}

TEST(Particles, GravityAndDragBendAndSlowTheFlight) {
    Engine engine;
    auto& ps = engine.system<ParticleSystem>();
    ParticleEffect e = straightUp();
    e.direction = {1, 0, 0};
    e.gravity = {0, -10, 0};
    e.drag = 1.0f;
    // Long enough that the particle is still there after the one second flown below.
    e.lifeMin = e.lifeMax = 10.0f;
    const int fx = ps.defineEffect("thrown", e);
    ps.burst(fx, {}, 1);
    for (int i = 0; i < 50; ++i) engine.runFrame(0.02);
    ParticleDrawList list;
    ps.buildDrawList(list);
    ASSERT_EQ(list.instances.size(), 1u);
    // Without drag it would be 2 m along x and 5 m down; drag takes a good part of both.
    EXPECT_GT(list.instances[0].x, 1.0f);
    // If drag takes speed in proportion to it at 1 per second, the exact x would be 2 * (1 - 1/e),
    // about 1.26, and y about -3.68. The bounds are wide so that they don't depend on how a step
    // is integrated.
    EXPECT_LT(list.instances[0].x, 1.7f);
    EXPECT_LT(list.instances[0].y, -2.0f);
    EXPECT_GT(list.instances[0].y, -5.0f);
}

TEST(Particles, TheDrawListGroupsEveryParticleByMaterialInMaterialOrder) {
    Engine engine;
    auto& ps = engine.system<ParticleSystem>();
    // The effects are defined and burst in orders that both differ from the expected dot, spark,
    // square, so neither order can pass for the material order.
    const int spark = ps.defineEffect("spark", straightUp(ParticleShape::Spark, ParticleBlend::Additive));
    const int dot = ps.defineEffect("dot", straightUp(ParticleShape::SoftDot, ParticleBlend::Alpha));
    const int confetti = ps.defineEffect("confetti", straightUp(ParticleShape::Square, ParticleBlend::Alpha));
    ps.burst(spark, {}, 3);
    ps.burst(confetti, {}, 2);
    ps.burst(dot, {}, 4);
    // A second burst of sparks, apart from the first, must still end up in the same run: 3 + 1 =
    // 4.
    ps.burst(spark, {}, 1);
    ParticleDrawList list;
    ps.buildDrawList(list);
    ASSERT_EQ(list.runs.size(), 3u);
    EXPECT_EQ(list.instances.size(), 10u);
    const int dotMaterial = particleMaterial(ParticleShape::SoftDot, ParticleBlend::Alpha);
    const int sparkMaterial = particleMaterial(ParticleShape::Spark, ParticleBlend::Additive);
    const int squareMaterial = particleMaterial(ParticleShape::Square, ParticleBlend::Alpha);
    EXPECT_EQ(list.runs[0].material, dotMaterial);
    EXPECT_EQ(list.runs[1].material, sparkMaterial);
    EXPECT_EQ(list.runs[2].material, squareMaterial);
    uint32_t next = 0;
    const uint32_t counts[3] = {4, 4, 2};
    for (int i = 0; i < 3; ++i) {
        // The runs must lie end to end, starting at 0, 4 and 8 and covering all 10 instances
        // without a gap or overlap.
        EXPECT_EQ(list.runs[i].first, next);
        EXPECT_EQ(list.runs[i].count, counts[i]);
        next += list.runs[i].count;
    }
}

TEST(Particles, AnEffectKeepsItsIdWhenDefinedAgainAndAnUnknownOneBirthsNothing) {
    Engine engine;
    auto& ps = engine.system<ParticleSystem>();
    const int a = ps.defineEffect("a", straightUp());
    const int b = ps.defineEffect("b", straightUp());
    EXPECT_EQ(ps.defineEffect("a", straightUp(ParticleShape::Ring)), a);
    EXPECT_EQ(ps.effect(a).shape, ParticleShape::Ring);
    EXPECT_EQ(ps.findEffect("b"), b);
    EXPECT_EQ(ps.findEffect("c"), -1);
    // -1 is what findEffect gives for an unknown name, and 7 is past the two ids defined; a caller
    // may pass either without a check.
    ps.burst(-1, {}, 5);
    ps.burst(7, {}, 5);
    EXPECT_EQ(ps.liveCount(), 0u);
}

TEST(Particles, AnEmitterBirthsAtItsRateWhereItsNodeIsAndOnlyWhileOn) {
    Engine engine;
    auto& ps = engine.system<ParticleSystem>();
    ParticleEffect e = straightUp();
    // Particles that stay put and outlive the test make the live count equal to the number of
    // births, and their positions equal to the birth place.
    e.speedMin = e.speedMax = 0.0f;
    e.lifeMin = e.lifeMax = 100.0f;
    const int fx = ps.defineEffect("still", e);
    Node* n = engine.createNode("Emitter");
    n->setLocalPosition({3, 4, 5});
    auto* em = n->addComponent<ParticleEmitter>(fx, 30.0f);
    for (int i = 0; i < 60; ++i) engine.runFrame(1.0 / 60);
    EXPECT_EQ(ps.liveCount(), 0u) << "off until switched on";
    em->emitting = true;
    // 60 frames at 30 births a second give 60 * 0.5 = 30; rounding in the carried fraction may
    // shift this by one.
    for (int i = 0; i < 60; ++i) engine.runFrame(1.0 / 60);
    // Half a birth a frame: the fractions carry over.
    EXPECT_NEAR(static_cast<double>(ps.liveCount()), 30.0, 1.0);
    ParticleDrawList list;
    ps.buildDrawList(list);
    EXPECT_FLOAT_EQ(list.instances[0].x, 3.0f);
    EXPECT_FLOAT_EQ(list.instances[0].y, 4.0f);
    const size_t before = ps.liveCount();
    n->setActive(false);
    for (int i = 0; i < 60; ++i) engine.runFrame(1.0 / 60);
    EXPECT_EQ(ps.liveCount(), before) << "an inactive node's emitter births nothing";
}

TEST(Particles, ACarriedParticleMovesWithItsNodeUntilTheNodeGoes) {
    Engine engine;
    auto& ps = engine.system<ParticleSystem>();
    ParticleEffect e = straightUp();
    e.lifeMin = e.lifeMax = 100.0f;
    const int fx = ps.defineEffect("aura", e);
    Node* runner = engine.createNode("Runner");
    const int carrier = ps.carrier(runner);
    ASSERT_GE(carrier, 0);
    EXPECT_EQ(ps.carrier(runner), carrier);
    ps.burst(fx, {}, 1, {}, carrier);  // carried: rises 2 m/s and moves with the runner
    ps.burst(fx, {}, 1);               // left where it was born
    // Both particles were born at x = 0, and the node moves only afterwards, so just the carried
    // one can end up at 30.
    runner->setLocalPosition({30, 0, 0});
    engine.runFrame(0.5);
    ParticleDrawList list;
    ps.buildDrawList(list);
    ASSERT_EQ(list.instances.size(), 2u);
    // Sorted because the test does not depend on the order of instances within a run.
    float xs[2] = {list.instances[0].x, list.instances[1].x};
    std::sort(xs, xs + 2);
    EXPECT_FLOAT_EQ(xs[0], 0.0f);
    EXPECT_FLOAT_EQ(xs[1], 30.0f);
    Node::destroy(runner);
    // The node is gone after these frames but its particle must live on, as its life is 100 s.
    engine.runFrame(0.1);
    engine.runFrame(0.1);
    // The same list is filled again, so the build has to replace the old contents; adding to them
    // would give 4.
    ps.buildDrawList(list);
    EXPECT_EQ(list.instances.size(), 2u);
    Node* other = engine.createNode("Other");
    EXPECT_EQ(ps.carrier(other), carrier) << "a gone node's slot is taken again";
}

TEST(Particles, FeedbackNeverDrawsFromTheGamesRandomGenerator) {
    Engine engine;
    Random::global().setSeed(42);
    auto& ps = engine.system<ParticleSystem>();
    ParticleEffect e = straightUp();
    // Spread, a birth volume and unequal life limits make each birth need random numbers; without
    // them the test would prove nothing.
    e.spread = 3.0f;
    e.spawnExtent = {1, 1, 1};
    e.lifeMin = 0.5f;
    const int fx = ps.defineEffect("spray", e);
    ps.burst(fx, {}, 500);
    for (int i = 0; i < 10; ++i) engine.runFrame(0.02);
    // A new generator with the same seed gives the first number of the sequence. The global one
    // matches only if nothing has drawn from it since it was seeded.
    Random fresh(42);
    EXPECT_EQ(Random::global().nextU32(), fresh.nextU32());
}

}  // namespace
