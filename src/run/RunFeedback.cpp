/*
 * Shows the run's events as particles and screen flashes. bind ties it to a player: it registers
 * the effects, keeps their ids, and adds four emitters to the player's node. After that there are
 * two paths. Single events, such as a catch, a landing or a crash, are reported by other scripts
 * and fire a burst at once. Lasting states, such as sliding, the magnet and the shield, are read
 * from the player's scripts in frameUpdate, which switches the emitters. Without a bound player
 * the event methods do nothing, so callers need not check for one.
 */
#include "run/RunFeedback.h"

#include "platform/particles/ParticleEmitter.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/PowerupsMainController.h"

using platform::ParticleBlend;
using platform::ParticleEffect;
using platform::ParticleShape;
using platform::Vector3;

namespace run {

namespace {

// The runner stands about 13 units tall and covers some 170 units a second.
constexpr float kChest = 6.0f;

// Also the base for shards and debris, which replace most values but keep the shape and the blend;
// changing either here changes all three.
ParticleEffect sparkle() {
    ParticleEffect e;
    e.shape = ParticleShape::Spark;
    e.blend = ParticleBlend::Additive;
    e.lifeMin = 0.35f, e.lifeMax = 0.6f;
    e.speedMin = 18.0f, e.speedMax = 38.0f;
    e.direction = {0, 1, 0};
    e.spread = 1.3f;
    e.gravity = {0, -30, 0};
    e.drag = 3.0f;
    e.sizeStart = 3.2f, e.sizeEnd = 0.3f;
    e.colorStart = {0.75f, 0.97f, 1.0f, 1.0f};
    e.colorEnd = {0.3f, 0.75f, 1.0f, 0.0f};
    return e;
}

// A single ring that stays in place and widens from 3 to 12 while it fades, so one particle makes
// the whole effect.
ParticleEffect pop() {
    ParticleEffect e;
    e.shape = ParticleShape::Ring;
    e.blend = ParticleBlend::Additive;
    e.lifeMin = e.lifeMax = 0.22f;
    e.speedMin = e.speedMax = 0.0f;
    e.gravity = {};
    e.sizeStart = 3.0f, e.sizeEnd = 12.0f;
    e.colorStart = {0.85f, 1.0f, 1.0f, 0.9f};
    e.colorEnd = {0.4f, 0.85f, 1.0f, 0.0f};
    return e;
}

// These dots have no speed of their own. The streak comes from PowerupScript asking for one more
// each frame during the first 0.2 s of a magnet's pull.
ParticleEffect trail() {
    ParticleEffect e;
    e.shape = ParticleShape::SoftDot;
    e.blend = ParticleBlend::Additive;
    e.lifeMin = 0.15f, e.lifeMax = 0.25f;
    e.speedMin = e.speedMax = 0.0f;
    e.gravity = {};
    e.sizeStart = 1.6f, e.sizeEnd = 0.3f;
    e.colorStart = {0.5f, 0.9f, 1.0f, 0.7f};
    e.colorEnd = {0.3f, 0.6f, 1.0f, 0.0f};
    return e;
}

// Shared by landing and sliding, which differ only in size and life. For a landing, size 3 and
// life 0.6 give puffs that last 0.36 to 0.6 s and swell to 6.6. Alpha blending lets the dust cover
// what is behind it, where the additive effects only brighten.
ParticleEffect dust(float size, float life) {
    ParticleEffect e;
    e.shape = ParticleShape::SoftDot;
    e.blend = ParticleBlend::Alpha;
    e.lifeMin = life * 0.6f, e.lifeMax = life;
    e.speedMin = 6.0f, e.speedMax = 16.0f;
    e.direction = {0, 1, 0};
    e.spread = 1.35f;  // mostly out to the sides, a little up
    e.spawnExtent = {2.5f, 0.2f, 2.5f};
    e.gravity = {0, -6, 0};
    e.drag = 3.5f;
    e.sizeStart = size, e.sizeEnd = size * 2.2f;
    e.colorStart = {0.88f, 0.85f, 0.78f, 0.7f};
    e.colorEnd = {0.88f, 0.85f, 0.78f, 0.0f};
    return e;
}

// Red, to set the magnet apart from the shield's blue bubble, which uses the same ring shape
// around the same point.
ParticleEffect aura() {
    ParticleEffect e;
    e.shape = ParticleShape::Ring;
    e.blend = ParticleBlend::Additive;
    e.lifeMin = e.lifeMax = 0.7f;
    e.speedMin = e.speedMax = 0.0f;
    e.gravity = {};
    e.sizeStart = 9.0f, e.sizeEnd = 17.0f;
    e.colorStart = {1.0f, 0.35f, 0.3f, 0.45f};
    e.colorEnd = {1.0f, 0.35f, 0.3f, 0.0f};
    return e;
}

ParticleEffect auraSparks() {
    ParticleEffect e;
    e.shape = ParticleShape::Spark;
    e.blend = ParticleBlend::Additive;
    e.lifeMin = 0.3f, e.lifeMax = 0.55f;
    e.speedMin = 3.0f, e.speedMax = 8.0f;
    e.spread = 0.7f;
    e.spawnExtent = {4.0f, 5.0f, 4.0f};
    e.gravity = {};
    e.sizeStart = 1.3f, e.sizeEnd = 0.0f;
    e.colorStart = {1.0f, 0.6f, 0.5f, 0.9f};
    e.colorEnd = {1.0f, 0.3f, 0.3f, 0.0f};
    return e;
}

// The shield's bubble: slow, wide rings that stay around the runner's body.
ParticleEffect bubble() {
    ParticleEffect e;
    e.shape = ParticleShape::Ring;
    e.blend = ParticleBlend::Additive;
    e.lifeMin = e.lifeMax = 0.9f;
    e.speedMin = e.speedMax = 0.0f;
    e.gravity = {};
    e.sizeStart = 15.0f, e.sizeEnd = 17.0f;
    // The fade runs the other way from the other effects: each ring starts invisible and is
    // strongest at the end of its life.
    e.colorStart = {0.35f, 0.75f, 1.0f, 0.0f};
    e.colorEnd = {0.35f, 0.75f, 1.0f, 0.35f};
    return e;
}

// The bubble's pieces when it breaks: pale blue shards flung out from the runner's chest.
ParticleEffect shards() {
    // Takes the shape, blend and direction from sparkle; the wide spread makes the upward
    // direction matter little.
    ParticleEffect e = sparkle();
    e.lifeMin = 0.35f, e.lifeMax = 0.7f;
    e.speedMin = 35.0f, e.speedMax = 70.0f;
    e.spread = 3.1f;  // every way
    e.gravity = {0, -40, 0};
    e.drag = 2.0f;
    e.sizeStart = 2.4f, e.sizeEnd = 0.4f;
    e.colorStart = {0.8f, 0.95f, 1.0f, 1.0f};
    e.colorEnd = {0.3f, 0.6f, 1.0f, 0.0f};
    return e;
}

// A wash over the whole view, from a quad just in front of the camera.
ParticleEffect flashOf(platform::ParticleColor color, float life) {
    ParticleEffect e;
    e.shape = ParticleShape::SoftDot;
    e.blend = ParticleBlend::Additive;
    e.lifeMin = e.lifeMax = life;
    e.speedMin = e.speedMax = 0.0f;
    e.gravity = {};
    // The size stays constant so that the wash only fades. It has to suit the distance at which
    // flash places it: moved farther from the camera, the same quad would cover less of the view.
    e.sizeStart = e.sizeEnd = 9.0f;
    e.colorStart = color;
    // Only the alpha falls, so the tint does not shift as the flash fades.
    e.colorEnd = {color.r, color.g, color.b, 0.0f};
    return e;
}

ParticleEffect debris() {
    // Keeps sparkle's shape and blend, but doubles its gravity from 30 to 60 so that the pieces
    // drop quickly.
    ParticleEffect e = sparkle();
    e.lifeMin = 0.4f, e.lifeMax = 0.8f;
    e.speedMin = 20.0f, e.speedMax = 45.0f;
    e.direction = {0, 1, 0};
    e.spread = 1.2f;
    e.gravity = {0, -60, 0};
    e.drag = 1.5f;
    e.sizeStart = 2.6f, e.sizeEnd = 0.6f;
    e.colorStart = {1.0f, 0.85f, 0.45f, 1.0f};
    e.colorEnd = {1.0f, 0.35f, 0.1f, 0.0f};
    return e;
}

}  // namespace

RunFeedback::RunFeedback(platform::Engine& engine)
    : engine_(engine), particles_(engine.system<platform::ParticleSystem>()) {}

RunFeedback* RunFeedback::of(const platform::Node* node) {
    // Null for a missing node, a node outside an engine, or an engine without this system, so
    // callers test the result before using it.
    return node && node->engine() ? node->engine()->findSystem<RunFeedback>() : nullptr;
}

void RunFeedback::bind(platform::Node* player) {
    player_ = platform::NodeHandle(player);
    // Cleared before anything else, since these pointers belong to the previous player's node.
    // With a null player they stay null, and frameUpdate then has nothing to switch.
    slideDust_ = aura_ = auraSparks_ = bubble_ = nullptr;
    controller_ = player ? player->getComponent<ControllerScript>() : nullptr;
    game_ = player ? player->getComponent<InGameScript>() : nullptr;
    powerups_ = player ? player->getComponent<PowerupsMainController>() : nullptr;
    runner_ = -1;
    if (!player) return;
    // Effects are defined before the emitters are added, because each emitter is built with the id
    // of its effect.
    sparkle_ = particles_.defineEffect("DiamondSparkle", sparkle());
    pop_ = particles_.defineEffect("DiamondPop", pop());
    trail_ = particles_.defineEffect("DiamondTrail", trail());
    dust_ = particles_.defineEffect("LandingDust", dust(3.0f, 0.6f));
    const int slide = particles_.defineEffect("SlideDust", dust(2.2f, 0.4f));
    const int ring = particles_.defineEffect("MagnetAura", aura());
    const int sparks = particles_.defineEffect("MagnetSparks", auraSparks());
    // A stumble flashes red for 0.18 s at alpha 0.35; a crash is paler, stronger and longer, 0.3 s
    // at 0.55, so the two are told apart at a glance.
    stumbleFlash_ = particles_.defineEffect("StumbleFlash", flashOf({1.0f, 0.2f, 0.15f, 0.35f}, 0.18f));
    crashFlash_ = particles_.defineEffect("CrashFlash", flashOf({1.0f, 0.9f, 0.7f, 0.55f}, 0.3f));
    debris_ = particles_.defineEffect("CrashDebris", debris());
    const int shell = particles_.defineEffect("ShieldBubble", bubble());
    shards_ = particles_.defineEffect("ShieldShards", shards());
    shieldFlash_ = particles_.defineEffect("ShieldFlash", flashOf({0.6f, 0.85f, 1.0f, 0.5f}, 0.25f));
    runner_ = particles_.carrier(player);
    // The camera's carrier too, now: the first handle to a node allocates, and a run's frames must not.
    platform::Camera* cam = platform::Camera::main();
    // Stays at -1 when there is no main camera yet; flash then asks again when it first needs one.
    camera_ = cam && cam->node() ? particles_.carrier(cam->node()) : -1;

    // No offset here, unlike the other three emitters: slide dust belongs at the feet, while those
    // sit at chest height.
    slideDust_ = player->addComponent<platform::ParticleEmitter>(slide, 45.0f);
    slideDust_->carried = true;
    aura_ = player->addComponent<platform::ParticleEmitter>(ring, 4.0f);
    aura_->carried = true;
    aura_->offset = {0, kChest, 0};
    auraSparks_ = player->addComponent<platform::ParticleEmitter>(sparks, 30.0f);
    auraSparks_->carried = true;
    auraSparks_->offset = {0, kChest, 0};
    bubble_ = player->addComponent<platform::ParticleEmitter>(shell, 3.0f);
    bubble_->carried = true;
    bubble_->offset = {0, kChest, 0};
}

Vector3 RunFeedback::feet() const {
    // The drawn pose is used so that a burst starts where the runner appears on screen. If the
    // node is gone the result is the origin.
    platform::Node* p = player_.get();
    return p ? p->drawnPose().position : Vector3{};
}

void RunFeedback::diamondCaught(const Vector3& at) {
    if (!player_) return;
    // Above the diamond: caught at the runner, most of it would be behind the runner's back.
    const Vector3 above = at + Vector3{0, kChest, 0};
    // Given the runner as carrier, so that the sparkle keeps up: at some 170 units a second, one
    // that lives 0.6 s would otherwise end up about 100 units behind.
    particles_.burst(sparkle_, above, 12, {}, runner_);
    particles_.burst(pop_, above, 1, {}, runner_);
}

void RunFeedback::diamondPulled(const Vector3& at) {
    if (!player_) return;
    particles_.burst(trail_, at, 1, {}, runner_);
}

void RunFeedback::landed() {
    if (!player_) return;
    particles_.burst(dust_, feet(), 18, {}, runner_);
}

void RunFeedback::stumbled() {
    if (!player_) return;
    particles_.burst(dust_, feet(), 8, {}, runner_);
    flash(stumbleFlash_);
}

void RunFeedback::crashed() {
    if (!player_) return;
    // Neither burst here is given a carrier, unlike those for a runner who keeps going: the pieces
    // belong to the place of the crash.
    particles_.burst(debris_, feet() + Vector3{0, kChest, 0}, 28);
    particles_.burst(dust_, feet(), 16);
    flash(crashFlash_);
}

void RunFeedback::shieldBroke() {
    if (!player_) return;
    particles_.burst(shards_, feet() + Vector3{0, kChest, 0}, 36, {}, runner_);
    // Reuses the diamond's ring, so a change to pop also alters how a breaking shield looks.
    particles_.burst(pop_, feet() + Vector3{0, kChest, 0}, 1, {}, runner_);
    flash(shieldFlash_);
}

void RunFeedback::flash(int effect) {
    platform::Camera* cam = platform::Camera::main();
    // Without a camera only the wash is skipped; the callers have already fired their other
    // bursts.
    if (!cam || !cam->node()) return;
    if (camera_ < 0) camera_ = particles_.carrier(cam->node());
    const platform::Node::Pose pose = cam->node()->drawnPose();
    // One unit beyond the near plane, since anything closer than that plane is clipped: with a
    // near plane at 0.5 the quad sits 1.5 ahead.
    const float ahead = cam->nearClipPlane() + 1.0f;
    particles_.burst(effect, pose.position + pose.rotation * Vector3::forward() * ahead, 1, {}, camera_);
}

void RunFeedback::frameUpdate(float) {
    // bind sets all four emitters together, so testing one covers the rest.
    if (!player_ || !slideDust_) return;
    ControllerScript* controller = controller_;
    InGameScript* game = game_;
    PowerupsMainController* powerups = powerups_;
    // A pause or an empty energy bar switches every emitter off, even while a power-up is still
    // marked active.
    const bool running = controller && game && !game->isGamePaused() && !game->isEnergyZero();
    // Ducking in the air raises no dust; it starts once the runner is down and still ducking.
    slideDust_->emitting = running && controller->bInDuck && !controller->isInAir();
    const bool magnet = running && powerups && powerups->isPowerupActive(PowerUps::Magnetism);
    aura_->emitting = magnet;
    auraSparks_->emitting = magnet;
    // absorbHit clears the shield's status before it calls shieldBroke, so the bubble stops
    // emitting at the next update while the shards fly.
    bubble_->emitting = running && powerups && powerups->isPowerupActive(PowerUps::Shield);
}

}  // namespace run
