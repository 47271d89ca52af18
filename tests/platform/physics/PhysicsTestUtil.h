#pragma once
// Shared scaffolding of the physics tests: an engine stepped one fixed step at a time and boxes
// with a script that writes every contact it hears into a journal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Collision.h"
#include "platform/scene/Engine.h"

namespace physics_test {

using namespace platform;

struct Heard {
    std::string self, other;
    Collision collision;
};

struct ContactJournal : Script {
    std::vector<Heard>* journal = nullptr;
    explicit ContactJournal(std::vector<Heard>* j) : journal(j) {}
    void onCollisionEnter(const Collision& c) override { journal->push_back({node()->name(), c.other->name(), c}); }
};

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override { Log::setConsoleEnabled(false); }

    // One fixed step (and one frame around it).
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.runFrame(engine.time().fixedDeltaTime);
    }

    Node* box(const std::string& name, Vector3 pos, Vector3 size = {1, 1, 1}, bool trigger = false, int layer = 0,
              Node* parent = nullptr) {
        Node* n = parent ? parent->createChild(name) : engine.createNode(name);
        n->setLocalPosition(pos);
        auto* c = n->addComponent<BoxCollider>(size, Vector3::zero(), trigger);
        c->setLayer(layer);
        n->addComponent<ContactJournal>(&heard);
        return n;
    }

    static BoxCollider* collider(Node* n) { return n->getComponent<BoxCollider>(); }

    // "self<-other" for every contact heard, in order; clears the journal.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        for (auto& h : heard) out.push_back(h.self + "<-" + h.other);
        heard.clear();
        return out;
    }

    PhysicsWorld& world() { return engine.system<PhysicsWorld>(); }

    Engine engine;
    std::vector<Heard> heard;
};

using Names = std::vector<std::string>;

}  // namespace physics_test
