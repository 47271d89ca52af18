/*
 * Checks how a script's require finds a component on another node, by name or by node pointer.
 * Seeker does its lookups in start, which the first frame runs, so the other nodes are created
 * before that. A failed lookup gives null and logs one error with the seeking node, the wanted
 * type and the name.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

using namespace platform;

namespace game_side {

struct Target : Script {};
struct Seeker : Script {
    Target* byName = nullptr;
    Target* onNode = nullptr;
    Target* missing = nullptr;
    Target* elsewhere = nullptr;
    Target* onNull = nullptr;
    void start() override {
        byName = require<Target>("Holder");
        onNode = require<Target>(node()->engine()->find("Holder"), "Holder");
        missing = require<Target>("Nowhere");
        // This node exists but has no Target, and is reported just like a missing one.
        elsewhere = require<Target>("Empty/Child");
        // With a null node, the second argument supplies the name for the message.
        onNull = require<Target>(nullptr, "Player");
    }
};

}  // namespace game_side

TEST(ScriptRequire, FindsPeersByNameOrNodeAndNamesWhatIsMissing) {
    CaptureLogSink log;
    Engine engine;
    auto* target = engine.createNode("Holder")->addComponent<game_side::Target>();
    engine.createNode("Empty")->createChild("Child");
    auto* seeker = engine.createNode("Seeker")->addComponent<game_side::Seeker>();
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(seeker->byName, target);
    EXPECT_EQ(seeker->onNode, target);
    EXPECT_EQ(seeker->missing, nullptr);
    EXPECT_EQ(seeker->elsewhere, nullptr);
    EXPECT_EQ(seeker->onNull, nullptr);
    EXPECT_TRUE(log.containsExactly(LogLevel::Error, "Seeker: no Target on \"Nowhere\""));
    EXPECT_TRUE(log.containsExactly(LogLevel::Error, "Seeker: no Target on \"Empty/Child\""));
    EXPECT_TRUE(log.containsExactly(LogLevel::Error, "Seeker: no Target on \"Player\""));
    EXPECT_EQ(log.count(LogLevel::Error), 3u);
    // The namespace is cut from the front only: cutting at the last :: would land inside the angle
    // brackets.
    EXPECT_EQ(Script::className(typeid(std::vector<game_side::Target>)).rfind("vector<", 0), 0u);
}
