// The generator over long runs on the real scene, with the bot steering and the obstacles
// disarmed so the runs go on: no pooled element is ever taken back while it is ahead of the
// runner or in view, no two elements ever overlap, and the mix of kinds is varied (every kind
// shows up often, the magnet comes at no fixed beat). The measured mix is recorded.
#include <map>

#include "GameSceneFixture.h"
#include "game/AutoPlayer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "run/PlayerFrontColliderScript.h"
#include "run/PlayerSidesColliderScript.h"
#include "run/PowerupScript.h"

namespace gametest {
namespace {

struct Box2 {
    float minX, maxX, minZ, maxZ;
};

// Ground footprint of what an element shows (renderers) and collides with.
bool footprint(platform::Node* n, Box2& out) {
    bool any = false;
    std::function<void(platform::Node*)> walk = [&](platform::Node* m) {
        if (!m->activeInHierarchy()) return;
        platform::Vector3 lo, hi;
        bool has = false;
        if (auto* r = m->getComponent<platform::MeshRenderer>(); r && r->enabled()) {
            auto b = r->worldBounds();
            lo = b.min, hi = b.max, has = true;
        } else if (auto* c = m->getComponent<platform::BoxCollider>()) {
            auto b = c->worldBounds();
            lo = b.min, hi = b.max, has = true;
        }
        if (has) {
            if (!any) out = {lo.x, hi.x, lo.z, hi.z};
            out = {std::min(out.minX, lo.x), std::max(out.maxX, hi.x), std::min(out.minZ, lo.z),
                   std::max(out.maxZ, hi.z)};
            any = true;
        }
        for (size_t i = 0; i < m->childCount(); ++i) walk(m->child(i));
    };
    walk(n);
    return any;
}

class ContentPoolsSoakTest : public GameSceneFixture {
protected:
    void reload(uint64_t seed) {
        engine.random().setSeed(seed);
        ASSERT_TRUE(engine.scenes().loadSceneNow("GameScene"));
        playerNode = engine.find("Player");
        session = playerNode->getComponent<run::InGameScript>();
        runner = playerNode->getComponent<run::ControllerScript>();
        stream = playerNode->getComponent<run::PatchesRandomizer>();
        generator = playerNode->getComponent<run::ElementsGenerator>();
    }
};

TEST_F(ContentPoolsSoakTest, NothingTakenBackInViewNothingOverlapsAndEveryKindComes) {
    game::AutoPlayer bot;
    engine.setInputSource(&bot);
    std::map<std::string, int> placed;
    int pieces = 0, piecesWithMagnet = 0;
    std::map<int, int> magnetGaps;  // pieces from one piece with a magnet to the next
    for (uint64_t seed : {3u, 8u, 16u, 23u, 42u, 77u, 101u, 555u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_NO_FATAL_FAILURE(reload(seed));
        auto* front = engine.find("PlayerFrontCollider")->getComponent<run::PlayerFrontColliderScript>();
        auto* sides = engine.find("PlayerSidesCollider")->getComponent<run::PlayerSidesColliderScript>();
        platform::Node* group = engine.find("PFHandlesGroup");
        launch();
        std::vector<int> seen = generator->placedByKind;
        int checks = 0, lastMagnetPiece = -1, piece = 0;
        auto checkOverlaps = [&] {
            std::vector<std::pair<Box2, platform::Node*>> boxes;
            for (size_t i = 0; i < group->childCount(); ++i) {
                platform::Node* n = group->child(i);
                if (!n->activeInHierarchy() || n->position().x < at().x - 100) continue;
                if (auto* pu = n->getComponent<run::PowerupScript>(); pu && pu->PUState != 0) continue;
                Box2 b;
                if (footprint(n, b)) boxes.push_back({b, n});
            }
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    const Box2 &a = boxes[i].first, &b = boxes[j].first;
                    const bool meet = a.minX < b.maxX && b.minX < a.maxX && a.minZ < b.maxZ && b.minZ < a.maxZ;
                    EXPECT_FALSE(meet) << boxes[i].second->name() << " at " << boxes[i].second->position().x << " and "
                                       << boxes[j].second->name() << " at " << boxes[j].second->position().x;
                }
            ++checks;
        };
        checkOverlaps();
        const double until = platform::Time::time() + 300;
        while (piece < 14 && platform::Time::time() < until && !over()) {
            front->bFrontColliderFlag = false;
            sides->bSidesColliderFlag = false;
            frame();
            if (generator->placedByKind == seen) continue;
            // A piece was populated.
            ++piece;
            const int magnet = generator->iObstacleCount;
            if (generator->placedByKind[magnet] > seen[magnet]) {
                if (lastMagnetPiece >= 0) ++magnetGaps[piece - lastMagnetPiece];
                lastMagnetPiece = piece;
                ++piecesWithMagnet;
            }
            ++pieces;
            seen = generator->placedByKind;
            checkOverlaps();
        }
        EXPECT_EQ(generator->iTakenBackInView, 0);
        for (size_t k = 0; k < generator->elements.size(); ++k) {
            const auto& e = generator->elements[k];
            if (!e.tPrefabHandle.empty()) placed[e.tPrefabHandle.front()->name()] += generator->placedByKind[k];
        }
    }
    // The measured mix.
    int obstacles = 0;
    for (const char* k : {"Hurdle", "SlideBar", "Crate", "PoliceCar", "RoadBlock", "Gate"}) obstacles += placed[k];
    std::string report;
    for (const auto& [name, n] : placed) {
        report += name + " " + std::to_string(n) + "; ";
        const bool powerup = name == "Magnet" || name == "Shield" || name == "DoubleDiamonds";
        if (name != "Diamond" && !powerup) {
            EXPECT_GE(n, obstacles / 25) << name << " is rare";
            EXPECT_LE(n, obstacles * 35 / 100) << name << " dominates";
        }
        // The later power-ups come by weight too, on one piece in twenty or more each.
        if (name == "Shield" || name == "DoubleDiamonds") {
            EXPECT_GE(n * 20, pieces) << name << " is rare";
        }
    }
    std::string gaps;
    for (const auto& [g, n] : magnetGaps) {
        gaps += ' ';
        gaps += std::to_string(g);
        gaps += ':';
        gaps += std::to_string(n);
    }
    report += "pieces " + std::to_string(pieces) + ", with a magnet " + std::to_string(piecesWithMagnet) +
              ", pieces between magnets (gap:count)" + gaps;
    RecordProperty("mix", report);
    std::printf("placed: %s\n", report.c_str());
    EXPECT_GE(pieces, 60);                    // (a pit can end a run: the obstacles are disarmed, not the pits)
    EXPECT_GE(piecesWithMagnet * 5, pieces);  // on a fifth of the pieces at least
    EXPECT_GE(magnetGaps.size(), 3u) << "the magnet keeps a beat";
}

}  // namespace
}  // namespace gametest
