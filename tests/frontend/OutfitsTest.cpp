// Outfits: a purchase charges the balance and grants the outfit together in the settings file,
// or does neither; only owned outfits are worn, and classic mode wears the runner's own look; the
// worn one recolours the runner's jumpsuit alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "common/TestDir.h"
#include "frontend/OutfitScripts.h"
#include "frontend/Outfits.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/Store.h"
#include "session/Classic.h"

using frontend::Outfits;
using platform::Store;

namespace {

class OutfitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setConsoleEnabled(false);
        dir = test_support::freshTestDir("runaway-outfits");
        open();
    }
    void TearDown() override {
        Store::install(nullptr);
        store.reset();
        std::filesystem::remove_all(dir);
        platform::Log::setConsoleEnabled(true);
    }
    // The settings file as a new process would find it.
    void open() {
        Store::install(nullptr);
        store.reset();  // writes every change before it goes
        store = std::make_unique<platform::SettingsStore>((dir / "settings.db").string());
        Store::install(store.get());
    }
    std::filesystem::path dir;
    std::unique_ptr<platform::SettingsStore> store;
};

TEST_F(OutfitsTest, TheLooksArePricedWithinTheRangeAndNamedOnce) {
    std::set<std::string> names;
    for (int i = 1; i < Outfits::kCount; ++i) {
        EXPECT_GE(Outfits::all()[i].price, 500);
        EXPECT_LE(Outfits::all()[i].price, 25000);
        EXPECT_TRUE(names.insert(Outfits::all()[i].name).second);
    }
    EXPECT_GE(Outfits::kCount - 1, 6) << "six looks besides the runner's own";
    EXPECT_EQ(Outfits::all()[0].price, 0);
}

TEST_F(OutfitsTest, APurchaseChargesAndGrantsTogetherOrNeither) {
    const int price = Outfits::all()[2].price;
    Store::setInt("DiamondCount", price - 1);
    EXPECT_EQ(Outfits::buy(2), Outfits::Result::TooFewDiamonds);
    open();
    EXPECT_EQ(Store::getInt("DiamondCount", 0), price - 1) << "nothing charged";
    EXPECT_FALSE(Outfits::owned(2)) << "nothing granted";

    Store::setInt("DiamondCount", price + 7);
    EXPECT_EQ(Outfits::buy(2), Outfits::Result::Bought);
    open();
    EXPECT_EQ(Store::getInt("DiamondCount", 0), 7);
    EXPECT_TRUE(Outfits::owned(2));
    EXPECT_FALSE(Outfits::owned(1));
    EXPECT_EQ(Outfits::buy(2), Outfits::Result::AlreadyOwned);
    EXPECT_EQ(Outfits::buy(99), Outfits::Result::NoSuchOutfit);
    EXPECT_EQ(Store::getInt("DiamondCount", 0), 7) << "bought once";
}

TEST_F(OutfitsTest, OnlyOwnedOutfitsAreWornAndClassicWearsTheRunnersOwn) {
    EXPECT_FALSE(Outfits::choose(3));
    EXPECT_EQ(Outfits::chosen(), 0);
    Store::setInt("DiamondCount", 100000);
    ASSERT_EQ(Outfits::buy(3), Outfits::Result::Bought);
    EXPECT_TRUE(Outfits::choose(3));
    EXPECT_EQ(Outfits::chosen(), 3);
    Store::setInt("OutfitChosen", 5);  // a stored choice not owned (a damaged file)
    EXPECT_EQ(Outfits::chosen(), 0);
    Store::setInt("OutfitChosen", 3);
    Store::setInt(session::key::ClassicMode, 1);
    EXPECT_EQ(Outfits::chosen(), 0);
}

}  // namespace

namespace {

// The worn outfit recolours the model's jumpsuit (its orange vertices) and nothing else, and the
// runner's own look brings back its own mesh.
TEST(OutfitWearer, DressesTheSuitAndLeavesSkinAndHair) {
    platform::Log::setConsoleEnabled(false);
    platform::Engine engine;  // its own in-memory store
    auto own = std::make_shared<platform::Mesh>();
    own->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    own->colors = {{1.0f, 0.5f, 0.08f, 1}, {0.5f, 0.25f, 0.04f, 1}, {0.96f, 0.76f, 0.6f, 1}, {0.25f, 0.16f, 0.1f, 1}};
    own->indices = {0, 1, 2, 1, 3, 2};
    own->ensureSubMesh();
    platform::Node* model = engine.createNode("Runner");
    auto* renderer = model->addComponent<platform::MeshRenderer>(
        own, std::vector<std::shared_ptr<platform::Material>>{std::make_shared<platform::Material>("Prisoner")});
    model->addComponent<frontend::OutfitWearer>();
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(renderer->mesh(), own);

    Store::setInt("DiamondCount", 100000);
    ASSERT_EQ(Outfits::buy(1), Outfits::Result::Bought);
    ASSERT_TRUE(Outfits::choose(1));
    engine.runFrame(1.0 / 60);
    const platform::Color suit = Outfits::all()[1].suit;
    const auto& c = renderer->mesh()->colors;
    ASSERT_EQ(c.size(), 4u);
    EXPECT_FLOAT_EQ(c[0].b, suit.b) << "the suit at its brightest";
    EXPECT_FLOAT_EQ(c[1].b, suit.b * 0.5f) << "in shade";
    EXPECT_FLOAT_EQ(c[2].g, 0.76f) << "skin";
    EXPECT_FLOAT_EQ(c[3].g, 0.16f) << "hair";
    EXPECT_FLOAT_EQ(own->colors[0].b, 0.08f) << "the shared mesh untouched";

    ASSERT_TRUE(Outfits::choose(0));
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(renderer->mesh(), own);
    platform::Log::setConsoleEnabled(true);
}

}  // namespace
