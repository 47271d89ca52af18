// The world against a brute-force model: every pair tested every step, every box tested by
// every cast. Random boxes (some long ground pieces, some turned) on a few layers (the world
// keeps a list per layer, the last layer included), random moves, teleports, switches and layer
// rules; contacts and casts must agree exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "PhysicsTestUtil.h"
#include "platform/physics/Physics.h"

using namespace physics_test;

namespace {

class BroadPhaseTest : public PhysicsFixture {
protected:
    struct Item {
        Node* node;
        BoxCollider* box;
        bool gone = false;  // destroyed: no longer looked at
    };
    std::vector<Item> items;  // in the order their colliders were added
    std::set<std::pair<size_t, size_t>> before;
    size_t reported = 0;
    std::mt19937 rng{1234};

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    static constexpr int kLayers[] = {0, 1, 2, 31};
    int randomLayer() { return kLayers[pick(4)]; }
    // All layers, one, or two of them.
    uint32_t randomMask() {
        switch (pick(3)) {
            case 0: return Physics::kAllLayers;
            case 1: return 1u << randomLayer();
            default: return (1u << randomLayer()) | (1u << randomLayer());
        }
    }

    void place(Item& it, float from = 0, float to = 600) {
        bool ground = pick(10) == 0;
        Vector3 size = ground ? Vector3{uniform(65, 400), 1, uniform(20, 60)}
                              : Vector3{uniform(0.5f, 8), uniform(0.5f, 8), uniform(0.5f, 8)};
        it.box->setSize(size);
        it.node->setPosition({uniform(from, to), uniform(-4, 4), uniform(-10, 10)});
        it.node->setLocalEulerAngles(pick(3) == 0 ? Vector3{uniform(0, 360), uniform(0, 360), uniform(0, 360)}
                                                  : Vector3{});
    }

    void addBox(float from = 0, float to = 600) {
        Node* n = engine.createNode("b" + std::to_string(1000 + items.size()));
        auto* c = n->addComponent<BoxCollider>();
        c->setLayer(randomLayer());
        c->setTrigger(pick(8) == 0);
        n->addComponent<ContactJournal>(&heard);
        items.push_back({n, c});
        place(items.back(), from, to);
    }

    bool live(const Item& it) const { return !it.gone && it.box->enabled() && it.node->activeInHierarchy(); }

    bool collide(const Item& a, const Item& b) const {
        return !Physics::getIgnoreLayerCollision(a.box->layer(), b.box->layer()) &&
               boxesOverlap(a.box->worldBox(), b.box->worldBox());
    }

    std::set<std::pair<size_t, size_t>> overlapping() const {
        std::set<std::pair<size_t, size_t>> out;
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = i + 1; j < items.size(); ++j)
                if (live(items[i]) && live(items[j]) && collide(items[i], items[j])) out.insert({i, j});
        return out;
    }

    // Steps once and compares the contacts that began, in order, and the pairs in contact.
    void stepAndCheckContacts(const std::string& where) {
        step();
        std::set<std::pair<size_t, size_t>> now = overlapping();
        std::vector<std::string> want;
        for (auto& [i, j] : now)
            if (!before.count({i, j}) && !items[i].box->isTrigger() && !items[j].box->isTrigger()) {
                want.push_back(items[i].node->name() + "<-" + items[j].node->name());
                want.push_back(items[j].node->name() + "<-" + items[i].node->name());
            }
        std::vector<std::string> got = take();
        ASSERT_EQ(got, want) << where;
        ASSERT_EQ(world().contactCount(), now.size()) << where;
        reported += want.size();
        before = std::move(now);
    }

    void checkCast(const Vector3& a, const Vector3& b, uint32_t mask, const std::string& where) {
        float bestT = INFINITY;
        Node* bestNode = nullptr;
        for (const Item& it : items) {
            if (!live(it) || it.box->isTrigger() || !(mask & (1u << it.box->layer()))) continue;
            float t;
            Vector3 n;
            if (segmentEntersBox(it.box->worldBox(), a, b - a, t, n) && t < bestT) {
                bestT = t;
                bestNode = it.node;
            }
        }
        RaycastHit hit;
        bool met = Physics::lineCast(a, b, hit, mask);
        ASSERT_EQ(met, bestNode != nullptr) << where;
        if (met) {
            // Another box than the model's only on a tie.
            EXPECT_NEAR(hit.distance, bestT * (b - a).magnitude(), hit.node == bestNode ? 1e-3 : 1e-5) << where;
        }
    }

    // Random casts over [from, to] in x, half of them straight down through a box, on all layers,
    // on one or on two.
    void checkCasts(int count, float from, float to, const std::string& where) {
        for (int c = 0; c < count; ++c) {
            uint32_t mask = randomMask();
            const Item& aim = items[pick(static_cast<int>(items.size()))];
            if (pick(2) && !aim.gone) {
                Vector3 p = aim.node->position();
                checkCast({p.x, 20, p.z}, {p.x, -20, p.z}, mask, where);
                continue;
            }
            Vector3 a{uniform(from, to), uniform(-8, 8), uniform(-12, 12)};
            Vector3 b = pick(2) ? Vector3{a.x, -20, a.z} : Vector3{uniform(from, to), uniform(-8, 8), uniform(-12, 12)};
            checkCast(a, b, mask, where);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }

    // A cast straight down through each of the boxes that moved, on random layers.
    void checkCastsThrough(const std::vector<size_t>& which, const std::string& where) {
        for (size_t i : which) {
            if (items[i].gone) continue;
            Vector3 p = items[i].node->position();
            ASSERT_NO_FATAL_FAILURE(checkCast({p.x, 20, p.z}, {p.x, -20, p.z}, randomMask(), where));
        }
    }
};

TEST_F(BroadPhaseTest, AgreesWithTestingEveryPair) {
    Physics::ignoreLayerCollision(1, 2);
    for (int i = 0; i < 250; ++i) addBox();
    for (int round = 0; round < 80; ++round) {
        for (int k = 0; k < 20; ++k) {
            Item& it = items[pick(static_cast<int>(items.size()))];
            switch (pick(7)) {
                case 0: place(it); break;  // teleport, maybe reshaped
                case 1: it.node->setActive(!it.node->activeSelf()); break;
                case 2: it.box->setEnabled(!it.box->enabled()); break;
                case 3: it.box->setTrigger(!it.box->isTrigger()); break;
                case 4: it.box->setLayer(randomLayer()); break;
                default: it.node->translate({uniform(-3, 3), uniform(-1, 1), uniform(-1, 1)}, Node::Space::World);
            }
        }
        if (round == 40) Physics::ignoreLayerCollision(0, 0);
        const std::string where = "round " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(stepAndCheckContacts(where));
        ASSERT_NO_FATAL_FAILURE(checkCasts(20, -10, 610, where));
    }
    EXPECT_GT(reported, 50u);  // the scene really had contacts to report
}

// Boxes moved together are put in place together (a track piece's pooled elements jump 3000 units
// on at once); casts made before the next step, while they wait, must see the world as it is.
TEST_F(BroadPhaseTest, ManyBoxesMovedAtOnceAgreeWithTestingEveryPair) {
    enum class Move { Nudge, Teleport, JumpOn, JumpBack, Switch, Layer, MoveAndLayer, Destroy, Recreate };
    struct Case {
        const char* what;
        Move move;
        int boxes;  // 0: every box
    };
    const Case cases[] = {
        {"one box nudged", Move::Nudge, 1},
        {"a few teleported", Move::Teleport, 5},
        {"just more than are slid one by one", Move::Teleport, 9},
        {"a piece's worth jumping 3000 on", Move::JumpOn, 60},
        {"a piece's worth jumping back", Move::JumpBack, 60},
        {"every box teleported", Move::Teleport, 0},
        {"many switched off or on", Move::Switch, 80},
        {"many changing layer", Move::Layer, 40},
        {"a few moved onto another layer", Move::MoveAndLayer, 5},
        {"many moved onto another layer", Move::MoveAndLayer, 40},
        {"many destroyed and new ones added in their slots", Move::Recreate, 30},
        {"a few destroyed and new ones added", Move::Recreate, 3},
        {"many destroyed", Move::Destroy, 40},
    };
    Physics::ignoreLayerCollision(1, 2);
    for (int i = 0; i < 250; ++i) addBox();
    ASSERT_NO_FATAL_FAILURE(stepAndCheckContacts("start"));
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            const std::string where = std::string(c.what) + ", round " + std::to_string(round);
            std::vector<size_t> alive;
            for (size_t i = 0; i < items.size(); ++i)
                if (!items[i].gone) alive.push_back(i);
            std::shuffle(alive.begin(), alive.end(), rng);
            const size_t n = c.boxes == 0 ? alive.size() : std::min(alive.size(), static_cast<size_t>(c.boxes));
            for (size_t k = 0; k < n; ++k) {
                Item& it = items[alive[k]];
                Vector3 p = it.node->position();
                switch (c.move) {
                    case Move::Nudge:
                        it.node->translate({uniform(-3, 3), 0, uniform(-1, 1)}, Node::Space::World);
                        break;
                    case Move::Teleport: place(it, 0, 3600); break;
                    case Move::JumpOn: it.node->setPosition({p.x + 3000, p.y, p.z}); break;
                    case Move::JumpBack: it.node->setPosition({p.x - 3000, p.y, p.z}); break;
                    case Move::Switch: it.node->setActive(!it.node->activeSelf()); break;
                    case Move::Layer: it.box->setLayer(randomLayer()); break;
                    case Move::MoveAndLayer:
                        it.node->translate({uniform(-40, 40), 0, 0}, Node::Space::World);
                        it.box->setLayer(randomLayer());
                        break;
                    case Move::Destroy:
                    case Move::Recreate:
                        Node::destroy(it.node);
                        it.gone = true;
                        break;
                }
            }
            if (c.move == Move::Destroy || c.move == Move::Recreate) {
                // The destroyed colliders leave at the end of this frame; new ones take their
                // slots and are cast against before they ever took part in a step.
                ASSERT_NO_FATAL_FAILURE(stepAndCheckContacts(where + ", destroyed"));
                if (c.move == Move::Recreate)
                    for (size_t k = 0; k < n; ++k) addBox(0, 3600);
            }
            alive.resize(n);  // the boxes that moved
            ASSERT_NO_FATAL_FAILURE(checkCasts(30, -3010, 3610, where + ", before the step"));
            ASSERT_NO_FATAL_FAILURE(checkCastsThrough(alive, where + ", before the step, through the moved"));
            ASSERT_NO_FATAL_FAILURE(stepAndCheckContacts(where));
            ASSERT_NO_FATAL_FAILURE(checkCasts(30, -3010, 3610, where + ", after the step"));
            ASSERT_NO_FATAL_FAILURE(checkCastsThrough(alive, where + ", after the step, through the moved"));
        }
    }
    EXPECT_GT(reported, 50u);
}

}  // namespace
