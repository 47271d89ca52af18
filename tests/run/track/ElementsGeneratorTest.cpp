// The element generator: pools, kind choice and the placement rules of each group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "TrackFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "run/ElementsGenerator.h"
#include "run/ObstacleScript.h"
#include "run/PowerupScript.h"
#include "run/PowerupsMainController.h"

namespace run {

// Reaches the generator's internals: tests place single groups and read the kind choice.
struct ElementsGeneratorProbe {
    ElementsGenerator& g;
    float group(int k, float loc, bool start) { return g.generateElements(k, loc, start); }
    int choose() { return g.getRandomElement(); }
    void put(int k, platform::Vector3 p) { g.instantiateElement(k, p, 0.0f, {}); }
    bool nearGap(platform::Vector3 at) { return g.nearGap(at); }
    bool groundMapped() const { return g.groundMap_.current(); }
    // A point as a population asks for it (with the piece's curve worked out once).
    platform::Vector3 pointInPopulation(float loc, bool start) {
        g.mapGround(start);
        return g.getPosition(loc, start);
    }
};

}  // namespace run

namespace {

using platform::Node;
using platform::Vector3;
using run::ElementsGenerator;
using run::ElementsGeneratorProbe;
using run::ElementTemplate;
using run::ElementType;
using run::PowerUps;

constexpr float kGroundTop = 3.0f;
const Vector3 kParked(-100.0f, 0.0f, 0.0f);

ElementTemplate obstacle(ElementType type, int f) {
    return [=](Node* parent) {
        Node* n = parent->createChild("Obstacle");
        n->addComponent<run::ObstacleScript>(type, f);
        return n;
    };
}

ElementTemplate item(PowerUps type, int f) {
    return [=](Node* parent) {
        Node* n = parent->createChild(type == PowerUps::Currency ? "Diamond" : "Magnet");
        // The item's own collection logic is not under test here.
        n->addComponent<run::PowerupScript>(type, f)->setEnabled(false);
        return n;
    };
}

struct ElementWorld : track_test::TrackWorld {
    ElementsGenerator* gen = nullptr;
    run::PowerupsMainController* powerups = nullptr;

    // Obstacles: one single-lane kind (f 2) and one multi-lane kind (f 1); a magnet (f 1);
    // diamonds (f 3). Every patch has ground on layer 9 with its top at height 3.
    explicit ElementWorld(bool addInReverse = false) : TrackWorld(3, false) {
        engine.createNode("PFHandlesGroup");
        for (Node* p : pool->Patchs) addGround(p);
        powerups = player->addComponent<run::PowerupsMainController>();
        powerups->setEnabled(false);
        powerups->bPowerupStatus = {false};
        auto configure = [this](ElementsGenerator* g) {
            g->obstaclePrefabs = {obstacle(ElementType::SingleLaneObstacle, 2),
                                  obstacle(ElementType::MultiLaneObstacle, 1)};
            g->powerupPrefabs = {item(PowerUps::Magnetism, 1)};
            g->currencyPrefab = item(PowerUps::Currency, 3);
        };
        // The engine must start path, stream and generator in that order, however they were added.
        if (addInReverse) {
            configure(gen = player->addComponent<ElementsGenerator>());
            stream = player->addComponent<run::PatchesRandomizer>();
            path = player->addComponent<run::CheckPointsMain>();
        } else {
            path = player->addComponent<run::CheckPointsMain>();
            stream = player->addComponent<run::PatchesRandomizer>();
            configure(gen = player->addComponent<ElementsGenerator>());
        }
        stream->patchManager = manager;
    }

    static void addGround(Node* patch, float fromX = -200.0f, float toX = 3300.0f) {
        Node* g = patch->createChild("Ground");
        auto* box = g->addComponent<platform::BoxCollider>(Vector3(toX - fromX, 2.0f, 2000.0f),
                                                           Vector3((fromX + toX) / 2, kGroundTop - 1.0f, 0.0f));
        box->setLayer(9);
    }

    // Starts the three scripts by hand, in order, without running a frame.
    void startByHand() {
        path->start();
        stream->start();
        gen->start();
    }

    std::vector<Node*> placed(int k) const {
        std::vector<Node*> out;
        for (Node* n : gen->elements[k].tPrefabHandle)
            if (!(n->position() == kParked)) out.push_back(n);
        return out;
    }
    int magnet() const { return gen->iObstacleCount; }
    int diamond() const { return gen->iTotalCount - 1; }
    // As the patch stream asks for the next piece in one frame and the generator fills it in the next.
    void populateNextPiece() {
        gen->generateElements();
        ++engine.time().frameCount;
        gen->update();
    }
};

TEST(ElementsGenerator, PoolsHoldWhatThreePiecesInARowUse) {
    struct Case {
        int obstacleF, powerupF, diamondF;
    } cases[] = {{0, 0, 0}, {1, 2, 3}, {5, 1, 10}};
    for (const Case& c : cases) {
        ElementWorld w;
        w.gen->obstaclePrefabs = {obstacle(ElementType::MultiLaneObstacle, c.obstacleF)};
        w.gen->powerupPrefabs = {item(PowerUps::Magnetism, c.powerupF)};
        w.gen->currencyPrefab = item(PowerUps::Currency, c.diamondF);
        w.startByHand();
        ASSERT_EQ(w.gen->iTotalCount, 3);
        ASSERT_EQ(w.gen->elements.size(), 3u);
        // Every pool holds what the generator itself places on three pieces in a row.
        std::vector<std::vector<int>> perPiece;
        std::vector<int> before = w.gen->placedByKind;
        for (int piece = 0; piece < 120; ++piece) {
            for (auto& e : w.gen->elements)
                for (Node* n : e.tPrefabHandle) n->setPosition(kParked);
            w.populateNextPiece();
            std::vector<int> now = w.gen->placedByKind, used(3);
            for (size_t k = 0; k < 3; ++k) used[k] = now[k] - before[k];
            perPiece.push_back(used);
            before = now;
        }
        for (size_t k = 0; k < 3; ++k) {
            int most = 0;
            for (size_t i = 0; i + 2 < perPiece.size(); ++i)
                most = std::max(most, perPiece[i][k] + perPiece[i + 1][k] + perPiece[i + 2][k]);
            EXPECT_GE(w.gen->elements[k].tPrefabHandle.size(), size_t(most)) << "kind " << k;
        }
        EXPECT_EQ(w.gen->elements[0].elementType, ElementType::MultiLaneObstacle);
        EXPECT_EQ(w.gen->elements[1].elementType, ElementType::Powerup);
        EXPECT_EQ(w.gen->elements[2].elementType, ElementType::Currency);
        EXPECT_EQ(w.gen->elements[2].iFrequency, c.diamondF);
        Node* group = w.engine.find("PFHandlesGroup");
        for (const auto& e : w.gen->elements)
            for (Node* n : e.tPrefabHandle) EXPECT_EQ(n->parent(), group);
    }
}

// Pools so large that nothing placed on the first two patches is moved again.
void useLargePools(ElementWorld& w) {
    w.gen->obstaclePrefabs = {obstacle(ElementType::MultiLaneObstacle, 100)};
    w.gen->powerupPrefabs = {item(PowerUps::Magnetism, 20)};
    w.gen->currencyPrefab = item(PowerUps::Currency, 100);
}

TEST(ElementsGenerator, StartPatchBeginsAtPointTwoWithoutPowerupsLaterPatchesAtZero) {
    ElementWorld w;
    useLargePools(w);
    w.startByHand();
    float minX = 1e9f;
    for (int k = 0; k < w.gen->iTotalCount; ++k)
        for (Node* n : w.placed(k)) minX = std::min(minX, n->position().x);
    EXPECT_NEAR(minX, 600.0f, 0.01f);  // the first group sits at parameter 0.2
    EXPECT_TRUE(w.placed(w.magnet()).empty());
    EXPECT_FALSE(w.placed(w.diamond()).empty());
    EXPECT_TRUE(w.gen->bGenerateElements);

    // The first update fills the next patch, from its start.
    std::vector<Node*> firstPatch;
    for (int k = 0; k < w.gen->iTotalCount; ++k)
        for (Node* n : w.placed(k)) firstPatch.push_back(n);
    for (Node* n : firstPatch) n->setPosition(kParked);
    w.gen->update();
    EXPECT_FALSE(w.gen->bGenerateElements);
    EXPECT_EQ(w.gen->baseGapLevel, 0.0f);
    minX = 1e9f;
    for (int k = 0; k < w.gen->iTotalCount; ++k)
        for (Node* n : w.placed(k)) minX = std::min(minX, n->position().x);
    EXPECT_NEAR(minX, 3000.0f, 0.01f);
    // Nothing placed on the first patch was taken for the second.
    for (Node* n : firstPatch) EXPECT_EQ(n->position(), kParked);
}

TEST(ElementsGenerator, APieceAskedForInAFrameIsFilledInTheNext) {
    ElementWorld w;
    useLargePools(w);
    w.startByHand();
    w.gen->update();  // the second piece, asked for at start-up
    auto parkAll = [&] {
        for (auto& e : w.gen->elements)
            for (Node* n : e.tPrefabHandle) n->setPosition(kParked);
    };
    auto placedCount = [&] {
        size_t n = 0;
        for (int k = 0; k < w.gen->iTotalCount; ++k) n += w.placed(k).size();
        return n;
    };
    parkAll();
    // The frame that places the next piece (and so asks for it) leaves it empty...
    ++w.engine.time().frameCount;
    w.gen->generateElements();
    w.gen->update();
    EXPECT_TRUE(w.gen->bGenerateElements);
    EXPECT_EQ(placedCount(), 0u);
    // ...and the next one fills it, once.
    ++w.engine.time().frameCount;
    w.gen->update();
    EXPECT_FALSE(w.gen->bGenerateElements);
    const size_t filled = placedCount();
    EXPECT_GT(filled, 0u);
    parkAll();
    ++w.engine.time().frameCount;
    w.gen->update();
    EXPECT_EQ(placedCount(), 0u);
}

TEST(ElementsGenerator, EngineStartsPathStreamAndGeneratorInThatOrder) {
    for (bool reverse : {false, true}) {
        ElementWorld w(reverse);
        useLargePools(w);
        w.frame();
        EXPECT_EQ(w.log.count(platform::LogLevel::Error), 0u) << (reverse ? "added in reverse" : "added in order");
        EXPECT_EQ(w.path->PatchNumber, 1);
        // Both patches got elements, standing on their ground.
        bool onFirst = false, onSecond = false;
        for (int k = 0; k < w.gen->iTotalCount; ++k)
            for (Node* n : w.placed(k)) {
                onFirst |= n->position().x < 2900.0f;
                onSecond |= n->position().x > 3500.0f;
                EXPECT_FLOAT_EQ(n->position().y, kGroundTop);
            }
        EXPECT_TRUE(onFirst && onSecond);
    }
}

TEST(ElementsGenerator, GroupsFollowTheirPlacementRules) {
    ElementWorld w;
    w.startByHand();
    ElementsGeneratorProbe probe{*w.gen};
    std::set<int> singleCounts, diamondCounts;
    for (int round = 0; round < 300; ++round) {
        for (auto& e : w.gen->elements)
            for (Node* n : e.tPrefabHandle) n->setPosition(kParked);

        // Single-lane obstacles: 1 to 8, at loc, loc + 0.05 or loc + 0.10, in one of three lanes.
        EXPECT_FLOAT_EQ(probe.group(0, 0.4f, false), 0.15f);
        const auto singles = w.placed(0);
        singleCounts.insert(static_cast<int>(singles.size()));
        for (Node* n : singles) {
            const Vector3 p = n->position();
            EXPECT_TRUE(std::fabs(p.x - 4200) < 0.1f || std::fabs(p.x - 4350) < 0.1f || std::fabs(p.x - 4500) < 0.1f)
                << p.x;
            EXPECT_TRUE(p.z == 15.0f || p.z == 0.0f || p.z == -15.0f) << p.z;
            EXPECT_FLOAT_EQ(p.y, kGroundTop);
        }

        // Multi-lane obstacle: one, on the centre line.
        EXPECT_FLOAT_EQ(probe.group(1, 0.5f, true), 0.05f);
        const auto multi = w.placed(1);
        ASSERT_EQ(multi.size(), 1u);
        EXPECT_NEAR(multi[0]->position().x, 1500.0f, 0.1f);
        EXPECT_EQ(multi[0]->position().z, 0.0f);

        // Diamonds: a run of 3 to 6 in one lane, 0.01 apart; companions in the other lanes.
        for (Node* n : w.placed(0)) n->setPosition(kParked);
        const float length = probe.group(w.diamond(), 0.3f, true);
        const auto diamonds = w.placed(w.diamond());
        const int n = static_cast<int>(std::lround(length / 0.01f));
        diamondCounts.insert(n);
        ASSERT_GE(diamonds.size(), size_t(n));    // companions may be diamonds too
        std::map<float, std::set<float>> byLane;  // z -> x
        for (Node* d : diamonds) byLane[d->position().z].insert(std::round(d->position().x));
        bool runFound = false;
        for (auto& [z, xs] : byLane) {
            std::set<float> run;
            for (int j = 0; j < n; ++j) run.insert(900.0f + 30.0f * j);
            runFound |= std::includes(xs.begin(), xs.end(), run.begin(), run.end());
        }
        EXPECT_TRUE(runFound) << n << " diamonds";
        for (Node* o : w.placed(0)) {  // single-lane companions stand beside the run
            EXPECT_GE(o->position().x, 899.0f);
            EXPECT_LE(o->position().x, 900.0f + 30.0f * (n - 1) + 1.0f);
        }
        EXPECT_TRUE(w.placed(1).size() == 1u);  // multi-lane kinds are never companions
    }
    EXPECT_EQ(singleCounts, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(diamondCounts, (std::set<int>{3, 4, 5, 6}));
}

TEST(ElementsGenerator, DiamondRunStopsAtTheEndOfTheCurveButReportsItsFullLength) {
    ElementWorld w;
    w.startByHand();
    ElementsGeneratorProbe probe{*w.gen};
    for (int round = 0; round < 20; ++round) {
        for (Node* n : w.gen->elements[w.diamond()].tPrefabHandle) n->setPosition(kParked);
        const float length = probe.group(w.diamond(), 0.985f, true);
        float maxX = 0;
        for (Node* d : w.placed(w.diamond())) maxX = std::max(maxX, d->position().x);
        EXPECT_LE(maxX, 0.996f * 3000.0f);  // placed at 0.985 and 0.995 only
        EXPECT_GE(length, 0.03f - 1e-6f);
    }
}

TEST(ElementsGenerator, ElementsStandOnLayerNineGroundTurnedAgainstTheHeading) {
    ElementWorld w;
    // A decoy above the ground on another layer, and a gap in the ground after x = 1500.
    for (Node* p : w.pool->Patchs) {
        p->find("Ground")->setName("Old");
        p->find("Old")->setActive(false);
        ElementWorld::addGround(p, -200.0f, 1500.0f);
        Node* decoy = p->createChild("Decoy");
        decoy->addComponent<platform::BoxCollider>(Vector3(4000, 1, 60), Vector3(1500, 10, 0));
    }
    // Every patch turns 10 degrees to the left.
    const float c = std::cos(10.0f * platform::kDeg2Rad), s = std::sin(10.0f * platform::kDeg2Rad);
    for (Node* p : w.pool->Patchs) {
        std::vector<Vector3> turned;
        for (const Vector3& q : track_test::straightPoints(3000.0f)) turned.emplace_back(q.x * c, 0.0f, q.x * s);
        track_test::TrackWorld::dataOf(p)->Parameterized_CPPositions = turned;
    }
    w.startByHand();
    ElementsGeneratorProbe probe{*w.gen};
    struct Case {
        float loc;
        bool placed;  // an obstacle stands only where the ground runs on around it
    } cases[] = {{0.2f, true}, {0.45f, true}, {0.6f, false}, {0.9f, false}};
    for (const Case& cs : cases) {
        const auto& pool = w.gen->elements[1].tPrefabHandle;
        const int before = w.gen->placedByKind[1], leftOut = w.gen->iNearGapLeftOut;
        probe.group(1, cs.loc, true);
        EXPECT_EQ(w.gen->placedByKind[1] - before, cs.placed ? 1 : 0) << cs.loc;
        EXPECT_EQ(w.gen->iNearGapLeftOut - leftOut, cs.placed ? 0 : 1) << cs.loc;
        if (!cs.placed) continue;
        const int last = (w.gen->elements[1].iPrefabHandleIndex + static_cast<int>(pool.size()) - 1) % pool.size();
        Node* placedLast = pool[last];
        EXPECT_FLOAT_EQ(placedLast->position().y, kGroundTop) << cs.loc;
        EXPECT_NEAR(placedLast->position().x, 3000.0f * cs.loc * c, 0.1f);
        EXPECT_NEAR(placedLast->localEulerAngles().y, -10.0f * 57.3f * platform::kDeg2Rad, 1e-3f);
        EXPECT_EQ(placedLast->localEulerAngles().x, 0.0f);
        EXPECT_TRUE(placedLast->activeSelf());
    }
}

TEST(ElementsGenerator, TheLookForGapsAnswersAsCastingEveryProbe) {
    // Ground as a track piece has it: slabs 40 apart and 41 long along a bend and a rise, turned
    // with the road, with gaps. The look for gaps skips the casts where the ground is sure; it
    // must say what casting every probe says, also where one probe falls on the last float of a
    // slab's end.
    ElementWorld w;
    auto centre = [](float x) {
        return Vector3(x, x > 1200 && x < 2000 ? 0.02f * (x - 1200) : 0.0f, 30.0f * std::sin(x * 0.002f));
    };
    for (Node* p : w.pool->Patchs) {
        p->find("Ground")->setActive(false);
        for (int i = -3; i < 80; ++i) {
            if (i % 11 == 4) continue;
            const Vector3 a = centre(40.0f * i), b = centre(40.0f * i + 40), d = b - a;
            const float heading = std::atan2(d.z, d.x) * platform::kRad2Deg;
            const float climb = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * platform::kRad2Deg;
            const platform::Quaternion r = platform::Quaternion::euler({0, -heading, climb});
            Node* slab = p->createChild("Slab");
            slab->addComponent<platform::BoxCollider>(Vector3(Vector3::distance(a, b) + 1.0f, 6, 48))->setLayer(9);
            slab->setLocalRotation(r);
            slab->setLocalPosition((a + b) * 0.5f - r * Vector3::up() * 3.0f);
        }
    }
    w.startByHand();
    ElementsGeneratorProbe probe{*w.gen};
    ASSERT_TRUE(probe.groundMapped());
    auto everyProbe = [](const Vector3& at) {
        for (float d = -ElementsGenerator::kGapClearBehind; d <= ElementsGenerator::kGapClearAhead;
             d += ElementsGenerator::kGapProbeStep) {
            const Vector3 p(at.x + d, 0.0f, at.z);
            if (!platform::Physics::lineCast(p + Vector3(0, 100, 0), p + Vector3(0, -100, 0), 0x200)) return true;
        }
        return false;
    };
    // Where the ground ends along a line, to the float: the last x that a cast still meets.
    auto lastGround = [](float lo, float hi, float z) {
        auto ground = [z](float x) { return platform::Physics::lineCast({x, 100, z}, {x, -100, z}, 0x200); };
        const bool atLo = ground(lo);
        while (std::nextafter(lo, hi) < hi) {
            const float mid = lo + (hi - lo) / 2;
            (ground(mid) == atLo ? lo : hi) = mid;
        }
        return lo;
    };
    int gaps = 0, looks = 0;
    for (float lane : {-15.0f, 0.0f, 15.0f}) {
        std::vector<float> xs;
        for (float x = -60; x < 3150; x += 0.7f) xs.push_back(x);
        for (int i = -3; i < 80; ++i) {
            // Every joint of two slabs, and at a gap the float where the ground ends or begins.
            {
                const float e = 40.0f * i, z = centre(e).z + lane, edge = lastGround(e - 3.0f, e + 3.0f, z);
                for (float d = -ElementsGenerator::kGapClearBehind; d <= ElementsGenerator::kGapClearAhead;
                     d += ElementsGenerator::kGapProbeStep) {
                    float at = edge - d;
                    for (int k = 0; k < 3; ++k) at = std::nextafter(at, -INFINITY);
                    for (int k = 0; k < 7; ++k, at = std::nextafter(at, INFINITY)) xs.push_back(at);
                }
            }
        }
        for (float x : xs) {
            const Vector3 at(x, 0.0f, centre(x).z + lane);
            const bool exact = everyProbe(at);
            ASSERT_EQ(probe.nearGap(at), exact) << "at " << x << ", " << at.z;
            gaps += exact;
            ++looks;
        }
    }
    EXPECT_TRUE(probe.groundMapped());
    EXPECT_GT(gaps, 2000);  // gaps are found, and so is ground
    EXPECT_LT(gaps, looks - 2000);
}

TEST(ElementsGenerator, APopulationsPointsAndHeadingsAreThePaths) {
    // On winding curves (the current and next piece differ), for locations of every section,
    // before the start and past the end: the same point and heading as the path gives.
    ElementWorld w;
    for (size_t i = 0; i < w.pool->Patchs.size(); ++i) {
        std::vector<Vector3> bent;
        for (const Vector3& q : track_test::straightPoints(3000.0f))
            bent.emplace_back(q.x, 0.5f * std::sin(q.x * 0.01f), (40.0f + 10.0f * i) * std::sin(q.x * 0.003f));
        track_test::TrackWorld::dataOf(w.pool->Patchs[i])->Parameterized_CPPositions = bent;
    }
    w.startByHand();
    ElementsGeneratorProbe probe{*w.gen};
    std::mt19937 random(3);
    for (bool start : {true, false}) {
        for (int i = 0; i < 2000; ++i) {
            const float loc = i < 1000 ? static_cast<float>(i) / 900.0f - 0.05f
                                       : std::uniform_real_distribution<float>(-0.1f, 2.2f)(random);
            const Vector3 ours = probe.pointInPopulation(loc, start);
            const float ourHeading = w.path->getWaypointAngle();
            const Vector3 paths =
                start ? w.path->getCurrentWSPointBasedOnPercent(loc) : w.path->getNextWSPointBasedOnPercent(loc);
            ASSERT_EQ(ours, paths) << loc;
            ASSERT_EQ(ourHeading, w.path->getWaypointAngle()) << loc;
        }
    }
}

TEST(ElementsGenerator, PoolInstancesAreReusedInRotation) {
    ElementWorld w;
    w.startByHand();
    ElementsGeneratorProbe probe{*w.gen};
    auto& single = w.gen->elements[0];
    const int n = static_cast<int>(single.tPrefabHandle.size());
    ASSERT_GT(n, 2);
    single.iPrefabHandleIndex = 0;
    for (int i = 0; i < n; ++i) probe.put(0, Vector3(float(i), 0, 0));
    EXPECT_EQ(single.iPrefabHandleIndex, 0);
    probe.put(0, Vector3(77, 0, 0));  // one placement more moves the first instance again
    EXPECT_EQ(single.tPrefabHandle[0]->position().x, 77.0f);
    EXPECT_EQ(single.tPrefabHandle[1]->position().x, 1.0f);
    // Out-of-range kinds place nothing.
    probe.put(-1, Vector3(5, 5, 5));
    probe.put(w.gen->iTotalCount, Vector3(5, 5, 5));
}

TEST(ElementsGenerator, ForcedPowerupFillsADroughtOfThreePiecesUnlessOneIsActive) {
    struct Case {
        int magnetF;  // against obstacles and diamonds of weight 1000: never drawn, or nearly always
        bool active;
        std::vector<int> counters;
    } cases[] = {
        {1, false, {1, 2, 0, 1, 2, 0, 1}},       // only the forced choice brings one
        {1, true, {1, 2, 3, 4, 5, 6, 7}},        // an active one keeps them all away
        {100000, false, {0, 0, 0, 0, 0, 0, 0}},  // one by weight on every piece: nothing to force
    };
    for (const Case& c : cases) {
        ElementWorld w;
        w.gen->obstaclePrefabs = {obstacle(ElementType::SingleLaneObstacle, 1000),
                                  obstacle(ElementType::MultiLaneObstacle, 1000)};
        w.gen->powerupPrefabs = {item(PowerUps::Magnetism, c.magnetF)};
        w.gen->currencyPrefab = item(PowerUps::Currency, 1000);
        w.powerups->bPowerupStatus = {c.active};
        w.startByHand();
        std::vector<int> counters;
        for (int patch = 1; patch <= 7; ++patch) {
            for (Node* n : w.gen->elements[w.magnet()].tPrefabHandle) n->setPosition(kParked);
            w.populateNextPiece();
            counters.push_back(w.gen->iLastPowerupGenerated);
            // A power-up chosen reaches the track; an active one keeps them all away.
            EXPECT_EQ(w.placed(w.magnet()).empty(), counters.back() != 0) << patch;
        }
        EXPECT_EQ(counters, c.counters) << c.magnetF << " " << c.active;
    }
}

TEST(ElementsGenerator, PowerupsAreLeftOutWhileOneIsPlacedOrActive) {
    ElementWorld w;
    w.gen->powerupPrefabs = {item(PowerUps::Magnetism, 50)};  // would win nearly every draw
    w.startByHand();
    ElementsGeneratorProbe probe{*w.gen};
    struct Case {
        bool placed, active, mayDrawPowerup;
    } cases[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        bool sawPowerup = false;
        for (int i = 0; i < 50; ++i) {
            w.gen->bPowerupPlaced = c.placed;
            w.gen->iLastPowerupGenerated = 0;
            w.powerups->bPowerupStatus = {c.active};
            sawPowerup |= probe.choose() == w.magnet();
        }
        EXPECT_EQ(sawPowerup, c.mayDrawPowerup) << c.placed << c.active;
    }
    w.gen->bPowerupPlaced = false;
    w.powerups->bPowerupStatus = {false};
    while (probe.choose() != w.magnet()) {}
    EXPECT_TRUE(w.gen->bPowerupPlaced);
}

TEST(ElementsGenerator, PopulationEndsWhateverKindsTheDrawHandsOut) {
    struct Case {
        const char* what;
        std::vector<ElementTemplate> obstacles;
        std::vector<ElementTemplate> powerups;
        int diamondF;
        float increment;
    } cases[] = {
        {"only a Null obstacle", {obstacle(ElementType::Null, 5)}, {}, 0, 0.05f},
        {"an obstacle marked Powerup", {obstacle(ElementType::Powerup, 5)}, {}, 0, 0.05f},
        {"an unknown obstacle kind", {obstacle(static_cast<ElementType>(2), 5)}, {}, 0, 0.05f},
        {"power-ups only", {}, {item(PowerUps::Magnetism, 9)}, 0, 0.05f},
        {"nothing at all", {}, {}, 0, 0.05f},
        {"increment tuned to zero",
         {obstacle(ElementType::SingleLaneObstacle, 3)},
         {item(PowerUps::Magnetism, 9)},
         0,
         0.0f},
    };
    for (const Case& c : cases) {
        ElementWorld w;
        w.gen->obstaclePrefabs = c.obstacles;
        w.gen->powerupPrefabs = c.powerups;
        w.gen->currencyPrefab = item(PowerUps::Currency, c.diamondF);
        w.gen->fDefaultIncrement = c.increment;
        w.startByHand();
        for (int patch = 0; patch < 5; ++patch) {
            w.populateNextPiece();
        }
        SUCCEED() << c.what;  // reaching here is the point: every loop ended
    }
}

TEST(ElementsGenerator, ForcedPowerupReachesTheTrack) {
    ElementWorld w;
    w.gen->powerupPrefabs = {item(PowerUps::Magnetism, 1)};
    w.startByHand();
    ElementsGeneratorProbe probe{*w.gen};
    for (Node* n : w.gen->elements[w.magnet()].tPrefabHandle) n->setPosition(kParked);
    EXPECT_FLOAT_EQ(probe.group(w.magnet(), 0.5f, false), 0.05f);
    const auto placed = w.placed(w.magnet());
    ASSERT_EQ(placed.size(), 1u);
    // At a random spot further on in the piece (parameters 0.5 to 0.9 of the next piece).
    EXPECT_GE(placed[0]->position().x, 4500.0f - 0.1f);
    EXPECT_LE(placed[0]->position().x, 5700.0f + 0.1f);
    const float z = placed[0]->position().z;
    EXPECT_TRUE(z == 15.0f || z == 0.0f || z == -15.0f);
    // A kind that places nothing still moves the location on.
    ElementWorld n;
    n.gen->obstaclePrefabs = {obstacle(ElementType::Null, 1)};
    n.startByHand();
    ElementsGeneratorProbe nullProbe{*n.gen};
    EXPECT_GT(nullProbe.group(0, 0.0f, false), 0.0f);
    EXPECT_TRUE(n.placed(0).empty());
}

TEST(ElementsGenerator, SameSeedLaysTheSameTrack) {
    auto layout = [] {
        ElementWorld w;
        w.startByHand();
        w.gen->update();
        std::vector<Vector3> out;
        for (auto& e : w.gen->elements)
            for (Node* n : e.tPrefabHandle) out.push_back(n->position());
        return out;
    };
    EXPECT_EQ(layout(), layout());
}

TEST(ElementsGenerator, MissingTemplatesAndScriptsAreReportedNotFatal) {
    ElementWorld w;
    w.gen->obstaclePrefabs = {ElementTemplate{}, [](Node* parent) { return parent->createChild("Bare"); }};
    w.gen->currencyPrefab = nullptr;
    w.startByHand();
    w.gen->update();
    EXPECT_TRUE(w.log.contains("template is missing"));
    EXPECT_TRUE(w.log.contains("has no ObstacleScript"));
    EXPECT_TRUE(w.gen->elements.back().tPrefabHandle.empty());
}

}  // namespace
