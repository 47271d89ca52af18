// The outfits' hats on the rigged runner: a hatted outfit puts its hat under the "Head" joint,
// on the menu's runner and in the run, where it rides the head through every clip; an outfit
// without one shows none; and the run's blink fades the body, with the hat taking its material.
#include <set>

#include "FrontSceneFixture.h"
#include "frontend/Outfits.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace fronttest {
namespace {

using frontend::Outfits;
using platform::MeshRenderer;
using platform::Node;
using platform::Vector3;

class OutfitHatSceneTest : public FrontSceneFixture {
protected:
    void ownEverything() { set("OutfitsOwned", (1 << Outfits::kCount) - 1); }
    static int firstHatted() {
        for (int i = 0; i < Outfits::kCount; ++i)
            if (Outfits::all()[static_cast<size_t>(i)].hat) return i;
        return -1;
    }
    static MeshRenderer* body(Node* runner) {
        std::vector<MeshRenderer*> all;
        runner->getComponentsInChildren(all, true);
        for (MeshRenderer* r : all)
            if (r->skin()) return r;
        return nullptr;
    }
};

TEST_F(OutfitHatSceneTest, EachOutfitWearsItsOwnHatOrNoneOnTheMenusRunner) {
    load("MenuScene");
    Node* runner = node("MenuBackdrop/Prisoner");
    ASSERT_TRUE(runner);
    Node* head = runner->findDescendant("Head");
    ASSERT_TRUE(head && body(runner));
    EXPECT_EQ(head->childCount(), 0u) << "the runner's own look";
    ownEverything();
    std::set<std::string> hats;
    // Every outfit in turn and back to the first, each choice followed as it is made.
    for (int i = 0; i <= Outfits::kCount; ++i) {
        const frontend::Outfit& o = Outfits::all()[static_cast<size_t>(i % Outfits::kCount)];
        ASSERT_TRUE(Outfits::choose(i % Outfits::kCount));
        frame(2);  // followed; the hat it replaces goes at the end of the frame
        if (!o.hat) {
            EXPECT_EQ(head->childCount(), 0u) << o.name;
            continue;
        }
        ASSERT_EQ(head->childCount(), 1u) << o.name;
        Node* hat = head->child(0);
        EXPECT_EQ("characters/" + hat->name() + ".glb", o.hat);
        hats.insert(hat->name());
        auto* r = hat->getComponent<MeshRenderer>();
        ASSERT_TRUE(r && r->mesh());
        EXPECT_GT(r->mesh()->indices.size(), 36u) << o.name << ": more than a box";
        EXPECT_EQ(r->sharedMaterial(), body(runner)->sharedMaterial()) << o.name;
    }
    EXPECT_GE(hats.size(), 2u) << "two outfits with a hat of their own";
}

// In the run the hat stays where it sits on the head (the same point in the head joint's space)
// while the clips carry the head about, through every clip the run plays that moves it (the glide holds one pose).
TEST_F(OutfitHatSceneTest, TheHatRidesTheHeadThroughEveryClipOfTheRun) {
    ownEverything();
    ASSERT_TRUE(Outfits::choose(firstHatted()));
    load("GameScene");
    Node* runner = node("Player/PlayerRotation/PlayerMesh/Prisoner");
    ASSERT_TRUE(runner);
    Node* head = runner->findDescendant("Head");
    ASSERT_TRUE(head);
    ASSERT_EQ(head->childCount(), 1u);
    auto* hat = head->child(0)->getComponent<MeshRenderer>();
    auto* clips = runner->getComponent<platform::ClipPlayer>();
    ASSERT_TRUE(hat && clips);
    const Vector3 onHead = head->inverseTransformPoint(hat->worldBounds().center());
    EXPECT_GT(onHead.y, 2.0f) << "above the head joint, on the hair";
    for (const char* clip :
         {"run", "jump", "slide", "dive", "left", "stumble", "death", "deathFall", "revive", "idle"}) {
        ASSERT_TRUE(clips->state(clip)) << clip;
        clips->play(clip);
        const float length = clips->state(clip)->length();
        Vector3 first;
        float moved = 0;
        for (int k = 0; k <= 20; ++k) {
            clips->state(clip)->setTime(length * static_cast<float>(k) / 20);
            clips->sample();
            const Vector3 at = runner->inverseTransformPoint(hat->worldBounds().center());
            if (k == 0) first = at;
            moved = std::max(moved, (at - first).magnitude());
            EXPECT_LT((head->inverseTransformPoint(hat->worldBounds().center()) - onHead).magnitude(), 0.01f)
                << clip << " at " << k << "/20";
        }
        EXPECT_GT(moved, 0.2f) << clip << ": the hat goes where the head goes";
    }
}

// The blink after a revive swaps and fades the body's material; the hat, on a joint and so found
// first in the model, is not taken for the body, and blinks with it.
TEST_F(OutfitHatSceneTest, TheRunsBlinkFadesTheBodyAndTheHatWithIt) {
    ownEverything();
    ASSERT_TRUE(Outfits::choose(firstHatted()));
    load("GameScene");
    Node* runner = node("Player/PlayerRotation/PlayerMesh/Prisoner");
    ASSERT_TRUE(runner);
    MeshRenderer* skinned = body(runner);
    Node* head = runner->findDescendant("Head");
    ASSERT_TRUE(skinned && head && head->childCount() == 1);
    auto* hat = head->child(0)->getComponent<MeshRenderer>();
    ASSERT_TRUE(hat);
    set(session::key::isPlayerTrigger, 1);
    frame(20);
    ASSERT_TRUE(skinned->sharedMaterial());
    EXPECT_EQ(skinned->sharedMaterial()->blendMode(), platform::BlendMode::Alpha) << "the body blinks";
    EXPECT_LT(skinned->alpha(), 1.0f);
    EXPECT_EQ(hat->sharedMaterial(), skinned->sharedMaterial()) << "and the hat with it";
}

}  // namespace
}  // namespace fronttest
