/*
 * Checks that a handle to a scene node gives the node while it exists and null once it is freed.
 * Each test takes handles, then destroys the node, its scene or the whole engine and reads the
 * handles again. Node::destroy only marks the node, so a test has to run a frame before it can
 * expect an empty handle.
 */
#include "platform/scene/NodeHandle.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

using namespace platform;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Reads its handles while its own node is being destroyed.
struct Watcher : Script {
    std::vector<NodeHandle> watched;
    // Shared with the test, because the results are read after the watcher has gone with its node.
    std::shared_ptr<std::vector<bool>> seen = std::make_shared<std::vector<bool>>();
    void onDestroy() override {
        for (auto& h : watched) seen->push_back(static_cast<bool>(h));
    }
};

}  // namespace

TEST(NodeHandle, ReadsTheNodeThroughItsTeardownAndEmptyOnceFreedAtTheEndOfTheFrame) {
    Engine engine;
    Node* parent = engine.createNode("Parent");
    Node* child = parent->createChild("Child");
    Node* other = engine.createNode("Other");
    NodeHandle p = parent->handle(), c(child), o(other);
    NodeHandle copy = c;
    EXPECT_TRUE(c == p->child(0));
    auto* watcher = child->addComponent<Watcher>();
    watcher->watched = {p, c, o};
    // Taken before the destroy: the watcher pointer dangles after the next frame, the shared
    // vector does not.
    auto seen = watcher->seen;
    engine.runFrame(kFrame);

    Node::destroy(parent);
    EXPECT_EQ(p.get(), parent);  // still there, going at the end of the frame
    EXPECT_TRUE(p->destroyPending());
    engine.runFrame(kFrame);
    EXPECT_EQ(*seen, (std::vector<bool>{true, true, true}));  // onDestroy still read the subtree
    EXPECT_FALSE(p);
    EXPECT_FALSE(c);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(o.get(), other);
    EXPECT_TRUE(o == other);
    EXPECT_TRUE(p == c);  // both empty
}

TEST(NodeHandle, EmptyOnceTheSceneOrTheEngineIsGoneAndNeverReadsALaterNode) {
    // Declared outside the block so that it outlives the engine.
    NodeHandle survivor;
    {
        Engine engine;
        engine.scenes().registerScene("A", [](Engine& e) { e.createNode("InA"); });
        engine.scenes().registerScene("B", [](Engine& e) { e.createNode("InB"); });
        engine.scenes().loadSceneNow("A");
        NodeHandle inA(engine.find("InA"));
        ASSERT_TRUE(inA);
        engine.scenes().loadSceneNow("B");
        EXPECT_FALSE(inA);

        // Nodes made after one went may take its address; the old handle stays empty.
        Node* gone = engine.createNode("Gone");
        NodeHandle old(gone);
        Node::destroy(gone);
        engine.runFrame(kFrame);
        // The fresh nodes stay alive, so each takes a different address and one of them may well
        // get the freed one. A handle that compared bare addresses would then equal the new
        // node's.
        for (int i = 0; i < 64; ++i) {
            NodeHandle fresh(engine.createNode("Fresh"));
            EXPECT_FALSE(old);
            EXPECT_FALSE(old == fresh);
        }
        survivor = NodeHandle(engine.find("InB"));
        ASSERT_TRUE(survivor);
    }
    EXPECT_EQ(survivor.get(), nullptr);  // the engine took its nodes with it
    EXPECT_FALSE(NodeHandle(nullptr));
    EXPECT_FALSE(NodeHandle());
}

TEST(NodeHandle, MayTravelThroughAnotherThreadAndBeReadBackOnTheMainThread) {
    Engine engine;
    Node* node = engine.createNode("Target");
    NodeHandle h(node);
    std::vector<NodeHandle> arrived;
    // The worker holds its own copy of the handle. Only the posted callbacks touch the vector, and
    // they run in runFrame on the main thread, so it needs no lock.
    std::thread worker([&engine, &arrived, h] {
        for (int i = 0; i < 100; ++i) {
            NodeHandle copy = h;
            engine.post([&arrived, copy] { arrived.push_back(copy); });
        }
    });
    // Joined before the frame runs, so that all 100 posts are queued by then.
    worker.join();
    Node::destroy(node);
    engine.runFrame(kFrame);  // the posts run first, then the node goes
    ASSERT_EQ(arrived.size(), 100u);
    for (const NodeHandle& a : arrived) EXPECT_FALSE(a);
}
