// The slide answer has a margin on every slope of the track: a bar or gate placed the way the
// element generator places it, anywhere on any piece and in any lane, clears a sliding runner
// passing under it by at least a unit, and meets a standing runner by at least a unit. Checked
// with the scene's own sensor and obstacle boxes over the real ground of every piece.
#include "GameSceneFixture.h"
#include "game/GameContent.h"
#include "platform/physics/BoxCollider.h"

namespace gametest {
namespace {

using platform::Vector3;

constexpr float kMargin = 1.0f;

class SlopeMarginContentTest : public GameSceneFixture, public ::testing::WithParamInterface<std::string> {};

// Vertical room between two boxes where they overlap in x and z, or NaN where they do not.
float roomAbove(const platform::Aabb& lower, const platform::Aabb& upper) {
    if (lower.max.x < upper.min.x || upper.max.x < lower.min.x || lower.max.z < upper.min.z ||
        upper.max.z < lower.min.z)
        return NAN;
    return upper.min.y - lower.max.y;
}

TEST_P(SlopeMarginContentTest, BarsClearASlidingRunnerAndStopAStandingOneEverywhere) {
    const std::string file = GetParam();
    startOn(file.substr(file.find('/') + 1, file.find('.') - file.find('/') - 1));
    ASSERT_NO_FATAL_FAILURE(firstFrame());
    clearTrack();
    auto* front = engine.find("PlayerFrontCollider")->getComponent<platform::BoxCollider>();
    auto* sides = engine.find("PlayerSidesCollider")->getComponent<platform::BoxCollider>();
    const Vector3 frontHalf = front->size() * 0.5f, sidesHalf = sides->size() * 0.5f;
    platform::Node* group = engine.find("PFHandlesGroup");
    int spots = 0;
    for (const char* kind : {"SlideBar", "Gate"}) {
        platform::Node* bar = nullptr;
        for (size_t i = 0; i < group->childCount() && !bar; ++i)
            if (group->child(i)->name() == kind) bar = group->child(i);
        ASSERT_NE(bar, nullptr) << kind;
        bar->setActive(true);
        auto* barBox = bar->getComponent<platform::BoxCollider>();
        const bool acrossTheTrack = std::string(kind) == "Gate";
        float worstSlide = 1e9f, worstStand = 1e9f;
        for (float t = 0.02f; t < 1.0f; t += 0.0033f) {
            const Vector3 p = checkpoints->getCurrentWSPointBasedOnPercent(t);
            const float yaw = -checkpoints->getWaypointAngle();
            const float ground = groundAt(p.x, p.z);
            if (std::isnan(ground)) continue;  // over a gap
            for (float lane : acrossTheTrack ? std::vector<float>{0} : std::vector<float>{15, 0, -15}) {
                // As the generator puts it: single-lane kinds at the centre line's ground height.
                bar->setPosition({p.x, ground, p.z + lane});
                bar->setLocalEulerAngles({0, yaw, 0});
                platform::Physics::syncTransforms();
                const platform::Aabb b = barBox->worldBounds();
                const float z = p.z + lane;
                ++spots;
                float standing = -1e9f;
                bool onFoot = true;  // the approach is ground all the way (not across a gap)
                for (float x = p.x - 20; x <= p.x + 12; x += 0.25f) {
                    const float g = groundAt(x, z);
                    if (std::isnan(g)) {
                        onFoot = false;
                        continue;
                    }
                    const float root = g + 0.6f;
                    // The sensors as the runner carries them: the front one 7 ahead and 5 up,
                    // halved while sliding; the sides one 5 up.
                    const Vector3 f(x + 7, root + 5, z), s(x, root + 5, z);
                    const platform::Aabb slideFront{f - frontHalf * 0.5f, f + frontHalf * 0.5f};
                    const platform::Aabb standFront{f - frontHalf, f + frontHalf};
                    const platform::Aabb side{s - sidesHalf, s + sidesHalf};
                    for (const auto& box : {slideFront, side}) {
                        const float room = roomAbove(box, b);
                        if (!std::isnan(room)) worstSlide = std::min(worstSlide, room);
                    }
                    const float reach = roomAbove(standFront, b);
                    if (!std::isnan(reach)) standing = std::max(standing, -reach);
                }
                if (onFoot) worstStand = std::min(worstStand, standing);
            }
        }
        EXPECT_GE(worstSlide, kMargin) << kind << ": a sliding runner passes this close under it";
        EXPECT_GE(worstStand, kMargin) << kind << ": a standing runner reaches only this far into it";
        RecordProperty(std::string(kind) + "SlideRoom", std::to_string(worstSlide));
        RecordProperty(std::string(kind) + "StandOverlap", std::to_string(worstStand));
        std::printf("%s on %s: slides under with %.2f to spare, a standing runner reaches %.2f into it\n", kind,
                    GetParam().c_str(), worstSlide, worstStand);
        bar->setActive(false);
    }
    EXPECT_GT(spots, 500);
}

INSTANTIATE_TEST_SUITE_P(Pieces, SlopeMarginContentTest, ::testing::ValuesIn(game::GameContent::trackPieces()),
                         [](const auto& info) {
                             std::string n = info.param.substr(info.param.find('/') + 1);
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
}  // namespace gametest
