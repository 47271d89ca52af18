// The world against a brute-force model: every pair tested every step, every box tested by
// every cast. Random boxes (some long ground pieces, some turned), random moves, teleports,
// switches and layer rules; contacts and casts must agree exactly.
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
    };
    std::vector<Item> items;
    std::mt19937 rng{1234};

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    void place(Item& it) {
        bool ground = pick(10) == 0;
        Vector3 size = ground ? Vector3{uniform(65, 400), 1, uniform(20, 60)}
                              : Vector3{uniform(0.5f, 8), uniform(0.5f, 8), uniform(0.5f, 8)};
        it.box->setSize(size);
        it.node->setPosition({uniform(0, 600), uniform(-4, 4), uniform(-10, 10)});
        it.node->setLocalEulerAngles(pick(3) == 0 ? Vector3{uniform(0, 360), uniform(0, 360), uniform(0, 360)}
                                                  : Vector3{});
    }

    bool live(const Item& it) const { return it.box->enabled() && it.node->activeInHierarchy(); }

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
};

TEST_F(BroadPhaseTest, AgreesWithTestingEveryPair) {
    Physics::ignoreLayerCollision(1, 2);
    for (size_t i = 0; i < 250; ++i) {
        Node* n = engine.createNode("b" + std::to_string(1000 + i));
        auto* c = n->addComponent<BoxCollider>();
        c->setLayer(pick(3));
        c->setTrigger(pick(8) == 0);
        n->addComponent<ContactJournal>(&heard);
        items.push_back({n, c});
        place(items.back());
    }
    std::set<std::pair<size_t, size_t>> before;
    size_t reported = 0;
    for (int round = 0; round < 80; ++round) {
        for (int k = 0; k < 20; ++k) {
            Item& it = items[pick(static_cast<int>(items.size()))];
            switch (pick(7)) {
                case 0: place(it); break;  // teleport, maybe reshaped
                case 1: it.node->setActive(!it.node->activeSelf()); break;
                case 2: it.box->setEnabled(!it.box->enabled()); break;
                case 3: it.box->setTrigger(!it.box->isTrigger()); break;
                case 4: it.box->setLayer(pick(3)); break;
                default: it.node->translate({uniform(-3, 3), uniform(-1, 1), uniform(-1, 1)}, Node::Space::World);
            }
        }
        if (round == 40) Physics::ignoreLayerCollision(0, 0);
        step();
        std::set<std::pair<size_t, size_t>> now = overlapping();
        std::vector<std::string> want;
        for (auto& [i, j] : now)
            if (!before.count({i, j}) && !items[i].box->isTrigger() && !items[j].box->isTrigger()) {
                want.push_back(items[i].node->name() + "<-" + items[j].node->name());
                want.push_back(items[j].node->name() + "<-" + items[i].node->name());
            }
        std::vector<std::string> got = take();
        ASSERT_EQ(got, want) << "round " << round;
        ASSERT_EQ(world().contactCount(), now.size()) << "round " << round;
        reported += want.size();
        before = std::move(now);

        for (int c = 0; c < 20; ++c) {
            Vector3 a{uniform(-10, 610), uniform(-8, 8), uniform(-12, 12)};
            Vector3 b = pick(2) ? Vector3{a.x, -20, a.z} : Vector3{uniform(-10, 610), uniform(-8, 8), uniform(-12, 12)};
            uint32_t mask = pick(2) ? Physics::kAllLayers : (1u << pick(3));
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
            ASSERT_EQ(met, bestNode != nullptr) << "round " << round;
            if (met) {
                // Another box than the model's only on a tie.
                EXPECT_NEAR(hit.distance, bestT * (b - a).magnitude(), hit.node == bestNode ? 1e-3 : 1e-5);
            }
        }
    }
    EXPECT_GT(reported, 50u);  // the scene really had contacts to report
}

}  // namespace
