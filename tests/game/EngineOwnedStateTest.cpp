// What the game keeps between frames belongs to one engine: two engines in one process (tests,
// benchmarks) neither see each other's trace fields nor share loaded content.
#include <gtest/gtest.h>

#include <string>

#include "game/GameContent.h"
#include "game/Trace.h"
#include "platform/scene/Engine.h"

TEST(EngineOwnedState, TraceFieldsAndLoadedContentBelongToTheirEngine) {
    platform::Engine first;
    first.makeCurrent();
    game::registerTraceField("mine", [](platform::Engine&, std::string& out) { out += "1"; });
    const auto model = game::GameContent::model(game::GameContent::trackPieces().front());
    ASSERT_TRUE(model);
    EXPECT_EQ(game::GameContent::model(game::GameContent::trackPieces().front()), model);  // kept

    platform::Engine second;
    second.makeCurrent();
    EXPECT_EQ(game::traceLine(second, {}, {}).find("\"mine\""), std::string::npos);
    EXPECT_NE(game::traceLine(first, {}, {}).find("\"mine\":1"), std::string::npos);
    EXPECT_NE(game::GameContent::model(game::GameContent::trackPieces().front()), model);  // loaded afresh

    first.makeCurrent();
    game::clearTraceFields();
    EXPECT_EQ(game::traceLine(first, {}, {}).find("\"mine\""), std::string::npos);
}
