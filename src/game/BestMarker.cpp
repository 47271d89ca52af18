/*
 * Builds a gold arch and a label for the best run, and each frame stands them where that run's
 * distance falls on the track. start() turns the stored best into world units and hides both, and
 * lateUpdate() does the rest: it subtracts the distance already covered by the stream, picks the
 * current or next curve, and samples it for place and heading. The arch is set on the ground
 * first, because the label is then projected from the arch's position through the main camera.
 * buildBestMarker() creates the nodes and hands them to the script, which copes with a null label,
 * sound or arch.
 */
#include "game/BestMarker.h"

#include <cmath>

#include "frontend/FrontUi.h"
#include "game/GameContent.h"
#include "game/UiBuild.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/store/Store.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiCanvas.h"
#include "run/CheckPointsMain.h"
#include "run/ControllerScript.h"
#include "run/PatchCheckpoints.h"
#include "run/PatchesRandomizer.h"
#include "run/RunLayers.h"
#include "session/StatusKeys.h"

namespace game {

using platform::Node;
using platform::Vector3;

namespace {

constexpr float kScoreUnit = 12.0f;
constexpr float kHalfWidth = 26.0f;  // beyond the outer lanes (±15)
constexpr float kHeight = 22.0f;
const platform::Color kGoldArch{1.0f, 0.78f, 0.15f, 1};

// A box of its own vertices per face, drawn from both sides.
void addBox(platform::Mesh& m, Vector3 lo, Vector3 hi) {
    // The corner number is three bits: 1 picks hi.x, 2 picks hi.y, 4 picks hi.z. Corner 5 is
    // therefore (hi.x, lo.y, hi.z).
    auto corner = [&](int i) { return Vector3{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}; };
    struct Face {
        int c[4];
        Vector3 normal;
    } faces[] = {{{1, 3, 7, 5}, {1, 0, 0}},  {{0, 4, 6, 2}, {-1, 0, 0}}, {{2, 6, 7, 3}, {0, 1, 0}},
                 {{0, 1, 5, 4}, {0, -1, 0}}, {{4, 5, 7, 6}, {0, 0, 1}},  {{0, 2, 3, 1}, {0, 0, -1}}};
    for (const Face& f : faces) {
        // Taken before this face's four corners are pushed, so the indices stay right when several
        // boxes share one mesh: the second box starts at 24.
        const auto base = static_cast<uint32_t>(m.positions.size());
        for (int c : f.c) {
            m.positions.push_back(corner(c));
            m.normals.push_back(f.normal);
            m.colors.push_back(kGoldArch);
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        // The same two triangles wound the other way, so back-face culling hides neither side.
        // Both windings share the vertices and so the outward normal.
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
}

std::shared_ptr<platform::Mesh> archMesh() {
    auto m = std::make_shared<platform::Mesh>();
    m->name = "BestArch";
    addBox(*m, {-1, 0, -kHalfWidth - 1.5f}, {1, kHeight, -kHalfWidth + 1.5f});
    addBox(*m, {-1, 0, kHalfWidth - 1.5f}, {1, kHeight, kHalfWidth + 1.5f});
    // The crossbar fills heights 19 to 22 and runs to the outer edges of both posts, z -27.5 to
    // 27.5, overlapping their tops so no gap shows.
    addBox(*m, {-1, kHeight - 3, -kHalfWidth - 1.5f}, {1, kHeight, kHalfWidth + 1.5f});
    m->ensureSubMesh();
    m->recalculateBounds();
    return m;
}

// Where a camera shows a world point, in the UI's screen space; false behind it.
bool onScreen(const Node* cameraNode, const platform::Camera& camera, Vector3 p, platform::Vector2& out) {
    const Vector3 d = p - cameraNode->position();
    const Vector3 fwd = cameraNode->rotation() * Vector3{0, 0, 1};
    const Vector3 up = cameraNode->rotation() * Vector3{0, 1, 0};
    const Vector3 right = cameraNode->rotation() * Vector3{1, 0, 0};
    const float z = d.x * fwd.x + d.y * fwd.y + d.z * fwd.z;
    // Besides dropping points behind the camera, this keeps the divisions by z below away from
    // zero.
    if (z <= camera.nearClipPlane()) return false;
    const float w = static_cast<float>(platform::Input::screenWidth());
    const float h = static_cast<float>(platform::Input::screenHeight());
    // Half the vertical field of view, from degrees to radians. At 60 degrees t is about 0.577, so
    // a point 100 ahead and 57.7 up gets y = 1, the top edge of the screen.
    const float t = std::tan(camera.fieldOfView() * 0.5f / 57.29578f);
    const float x = (d.x * right.x + d.y * right.y + d.z * right.z) / (z * t * (w / h));
    const float y = (d.x * up.x + d.y * up.y + d.z * up.z) / (z * t);
    out = {(x * 0.5f + 0.5f) * w, (y * 0.5f + 0.5f) * h};
    // The limit is a little past the edge at 1, so a label whose centre has just left the screen
    // isn't cut off at once.
    return std::abs(x) < 1.2f && std::abs(y) < 1.2f;
}

}  // namespace

void BestMarker::start() {
    // A stored best of 250 becomes 3000 units. It is read once, so the target stays put for the
    // whole run.
    distance_ = static_cast<float>(platform::Store::getInt(session::key::longestRun, 0)) * kScoreUnit;
    if (arch) arch->setActive(false);
    if (label) frontend::ui::setVisible(label, false);
}

void BestMarker::lateUpdate() {
    if (distance_ <= 0 || !arch) return;
    platform::Engine& engine = *node()->engine();
    if (!player_) player_ = platform::NodeHandle(engine.find("Player"));
    Node* player = player_.get();
    auto* path = player ? player->getComponent<run::CheckPointsMain>() : nullptr;
    auto* stream = player ? player->getComponent<run::PatchesRandomizer>() : nullptr;
    auto* runner = player ? player->getComponent<run::ControllerScript>() : nullptr;
    if (!path || !stream || !runner) return;
    if (!passed_ && runner->fCurrentDistance >= distance_) {
        // Set before the mute check, so passing the arch while muted uses up the sound for this
        // run.
        passed_ = true;
        if (sound && platform::Store::getInt(session::key::isSoundPause, 0) != 1) sound->play();
    }
    // On the current piece's curve or the next one's, if that far is placed yet.
    const float along = distance_ - stream->getCoveredDistance();
    const std::vector<Vector3>* points = nullptr;
    float t = 0;
    // A Catmull-Rom segment needs four control points, so a shorter list counts as not placed.
    if (along >= 0 && along < run::CheckPointsMain::fPathLength && path->CPPositions.size() >= 4) {
        points = &path->CPPositions;
        t = along / run::CheckPointsMain::fPathLength;
    } else if (along >= run::CheckPointsMain::fPathLength &&
               along < run::CheckPointsMain::fPathLength + run::CheckPointsMain::fNextPathLength &&
               path->NextCPPositions.size() >= 4) {
        points = &path->NextCPPositions;
        t = (along - run::CheckPointsMain::fPathLength) / run::CheckPointsMain::fNextPathLength;
    }
    // Until a little way past it, so it is seen going by.
    const bool shown = points != nullptr && runner->fCurrentDistance < distance_ + 200.0f;
    if (arch->activeSelf() != shown) arch->setActive(shown);
    if (!shown) {
        if (label) frontend::ui::setVisible(label, false);
        return;
    }
    const Vector3 at = run::catmullRomPoint(*points, t);
    // The heading comes from two samples around t, clamped to the curve's ends, where the
    // difference becomes one-sided. Only its direction matters, not its length.
    const Vector3 ahead = run::catmullRomPoint(*points, std::min(1.0f, t + 0.001f)) -
                          run::catmullRomPoint(*points, std::max(0.0f, t - 0.001f));
    // On the road's surface there (ramps and bridges lift it), found once per place.
    if (at.x != placedAt_.x || at.z != placedAt_.z) {
        placedAt_ = at;
        platform::RaycastHit hit;
        // Cast from well above to below the curve point; with no ground hit, the curve's own
        // height is used.
        groundY_ = platform::Physics::lineCast({at.x, at.y + 300, at.z}, {at.x, at.y - 100, at.z}, hit,
                                               run::RunLayers::kGroundMask)
                       ? hit.point.y
                       : at.y;
    }
    arch->setPosition({at.x, groundY_, at.z});
    // The arch is thin along x and spans z, so its x axis must follow the track. A positive yaw
    // turns +x towards -z, hence the minus: heading (1, 0, 1) gives about -45 degrees.
    arch->setLocalEulerAngles({0, -std::atan2(ahead.z, ahead.x) * 57.3f, 0});
    if (!label) return;
    if (!camera_) camera_ = platform::NodeHandle(engine.find("Main Camera"));
    Node* cameraNode = camera_.get();
    auto* camera = cameraNode ? cameraNode->getComponent<platform::Camera>() : nullptr;
    platform::Vector2 screen;
    const bool visible = camera && onScreen(cameraNode, *camera, arch->position() + Vector3{0, kHeight + 4, 0}, screen);
    frontend::ui::setVisible(label, visible);
    if (!visible) return;
    // A UI node's local position moves its rect in reference units, from its anchor (the centre).
    const float w = static_cast<float>(platform::Input::screenWidth());
    const float h = static_cast<float>(platform::Input::screenHeight());
    auto* canvas = label->parent() ? label->parent()->getComponent<platform::UiCanvas>() : nullptr;
    const float scale = canvas ? canvas->scaleFor(w, h) : 1.0f;
    // Pixels from the screen centre, divided by the canvas scale: 480 pixels right at scale 2 is
    // 240 units.
    label->setLocalPosition({(screen.x - w * 0.5f) / scale, (screen.y - h * 0.5f) / scale, 0});
}

void buildBestMarker(platform::Engine& engine, Node* hud) {
    Node* n = engine.createNode("BestMarker");
    auto* marker = n->addComponent<BestMarker>();
    // A child node, so hiding the arch leaves the script's own node active and lateUpdate() can
    // show it again.
    Node* arch = n->createChild("Arch");
    arch->addComponent<platform::MeshRenderer>(
        archMesh(), std::vector<std::shared_ptr<platform::Material>>{
                        std::make_shared<platform::Material>("BestArch", platform::Color::white())});
    marker->arch = arch;
    marker->sound = n->addComponent<platform::AudioSource>(GameContent::sound("record.wav"));
    if (hud) {
        Node* label = uib::label(hud, "BestLabel", "hud_best", 60, uib::colors::kGold, {0.5f, 0.5f}, {300, 90});
        label->getComponent<platform::Label>()->setEffect(platform::TextEffect::Outline, uib::colors::kInk, 5);
        marker->label = label;
    }
}

}  // namespace game
