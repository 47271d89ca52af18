/*
 * Keeps the live particles packed in one vector, moves them each frame and turns them into quads
 * grouped by material. A particle stores its effect's index, so both the update and the draw list
 * look the effect up afresh. A frame first measures how far each carrier's node moved, then ages
 * and moves the particles, and last lets the emitters give birth through burst, so what an emitter
 * births is first aged and moved on the next frame.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/particles/ParticleEmitter.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"

namespace platform {

namespace {

// Feedback only: its own sequence, so the game's draws never depend on what was shown.
constexpr uint64_t kSeed = 0x9a27c1e5u;
// An emitter on a node that jumps (a teleport, a frame after a long stall) births at most this
// many in one frame, so a stall never floods the pool.
constexpr float kMaxBirthsPerEmitterFrame = 64.0f;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

ParticleSystem::ParticleSystem(Engine&) : random_(kSeed) {
    setCapacity(kDefaultCapacity);
    carriers_.reserve(kMaxCarriers);
}

ParticleSystem::~ParticleSystem() {
    // An emitter may outlive the system; with its pointer cleared, its onDetach skips the call to
    // remove.
    for (ParticleEmitter* e : emitters_) e->system_ = nullptr;
}

void ParticleSystem::setCapacity(size_t capacity) {
    capacity_ = capacity;
    // Shrinking drops particles from the end of the pool, which are not necessarily the oldest,
    // since deaths reorder it.
    if (particles_.size() > capacity) particles_.resize(capacity);
    particles_.reserve(capacity);
}

int ParticleSystem::defineEffect(std::string_view name, const ParticleEffect& effect) {
    int id = findEffect(name);
    if (id >= 0) {
        // The id is the index in effects_, from which nothing is erased. Overwriting in place also
        // changes particles already alive, at their next update or draw.
        effects_[static_cast<size_t>(id)].effect = effect;
        return id;
    }
    effects_.push_back({std::string(name), effect});
    return static_cast<int>(effects_.size() - 1);
}

int ParticleSystem::findEffect(std::string_view name) const {
    for (size_t i = 0; i < effects_.size(); ++i)
        if (effects_[i].name == name) return static_cast<int>(i);
    return -1;
}

Vector3 ParticleSystem::direction(const ParticleEffect& e) {
    Vector3 axis = e.direction.normalized();
    // A unit vector has a squared length of 1, so a result under 0.5 means the direction could not
    // be normalized; straight up stands in for it.
    if (axis.sqrMagnitude() < 0.5f) axis = Vector3::up();
    // Any two directions square to the axis and to each other.
    Vector3 u = Vector3::cross(axis, std::fabs(axis.y) < 0.9f ? Vector3::up() : Vector3::right()).normalized();
    Vector3 v = Vector3::cross(axis, u);
    // Uniform over the cap of the sphere inside the cone.
    const float spread = std::clamp(e.spread, 0.0f, kPi);
    // Equal steps in the cosine cover equal areas of a sphere, so drawing the cosine rather than
    // the angle avoids crowding round the axis. A spread of pi gives cosines from 1 to -1, the
    // whole sphere; a spread of 0 gives the axis itself.
    const float cosTheta = lerp(1.0f, std::cos(spread), random_.value());
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = random_.value() * 2.0f * kPi;
    return axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
}

void ParticleSystem::birth(const ParticleEffect& e, int id, const Vector3& position, const Vector3& velocity,
                           int carrier) {
    // Checked before any random draw, so a refused birth leaves the generator where it was.
    if (particles_.size() >= capacity_) {
        ++refused_;
        return;
    }
    Particle p;
    const Vector3& x = e.spawnExtent;
    p.position = position + Vector3{x.x * random_.range(-1.0f, 1.0f), x.y * random_.range(-1.0f, 1.0f),
                                    x.z * random_.range(-1.0f, 1.0f)};
    p.velocity = velocity + direction(e) * random_.range(e.speedMin, e.speedMax);
    p.age = 0.0f;
    // The floor keeps the age / life division in buildDrawList finite even when an effect's life
    // range is 0.
    p.life = std::max(random_.range(e.lifeMin, e.lifeMax), 1e-3f);
    p.effect = static_cast<uint16_t>(id);
    p.carrier = static_cast<int16_t>(carrier);
    particles_.push_back(p);
}

int ParticleSystem::carrier(Node* node) {
    if (!node) return -1;
    for (size_t i = 0; i < carriers_.size(); ++i) {
        if (carriers_[i].node == node) return static_cast<int>(i);
    }
    // A slot whose node went is taken again.
    for (size_t i = 0; i < carriers_.size(); ++i) {
        if (!carriers_[i].node) {
            // The slot starts at the node's present position with no movement, so its first delta
            // covers only what the node moves from here on.
            carriers_[i] = {NodeHandle(node), node->drawnPose().position, {}};
            return static_cast<int>(i);
        }
    }
    if (carriers_.size() >= kMaxCarriers) return -1;
    carriers_.push_back({NodeHandle(node), node->drawnPose().position, {}});
    return static_cast<int>(carriers_.size() - 1);
}

void ParticleSystem::burst(int effect, const Vector3& position, int count, const Vector3& velocity, int carrier) {
    if (effect < 0 || static_cast<size_t>(effect) >= effects_.size()) return;
    // An id past the list becomes -1, because frameUpdate indexes carriers_ with any id that is
    // not negative.
    if (carrier >= static_cast<int>(carriers_.size())) carrier = -1;
    const ParticleEffect& e = effects_[static_cast<size_t>(effect)].effect;
    for (int i = 0; i < count; ++i) birth(e, effect, position, velocity, carrier);
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::remove(ParticleEmitter* emitter) {
    auto it = std::find(emitters_.begin(), emitters_.end(), emitter);
    if (it != emitters_.end()) emitters_.erase(it);
}

void ParticleSystem::frameUpdate(float dt) {
    // A paused frame leaves each carrier's last position alone, so movement made meanwhile shows
    // up in the delta of the next running frame.
    if (dt <= 0.0f) return;
    for (Carrier& c : carriers_) {
        Node* n = c.node.get();
        if (!n) {
            c.delta = {};
            continue;
        }
        const Vector3 now = n->drawnPose().position;
        c.delta = now - c.last;
        c.last = now;
    }
    // Age and move; the dead are replaced by the last, so the live stay packed at the front.
    size_t n = particles_.size();
    for (size_t i = 0; i < n;) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The index stays put so that the particle moved in gets its own update. With three
            // particles and the first one dead, slot 0 takes the third, n becomes 2 and slot 0 is
            // looked at again.
            p = particles_[--n];
            continue;
        }
        const ParticleEffect& e = effects_[p.effect].effect;
        p.velocity += e.gravity * dt;
        // The factor stops at 0, so a long frame under strong drag halts a particle instead of
        // reversing it: drag 4 over 0.5 s would otherwise give -1.
        if (e.drag > 0.0f) p.velocity *= std::max(0.0f, 1.0f - e.drag * dt);
        p.position += p.velocity * dt;
        if (p.carrier >= 0) p.position += carriers_[static_cast<size_t>(p.carrier)].delta;
        ++i;
    }
    particles_.resize(n);

    for (ParticleEmitter* em : emitters_) {
        if (!em->emitting || !em->isActiveAndEnabled() || em->effect < 0 ||
            static_cast<size_t>(em->effect) >= effects_.size()) {
            // Dropping the fraction means an emitter switched on again starts from zero.
            em->carry_ = 0.0f;
            continue;
        }
        // At rate 20 and 0.03 s frames the carry goes 0.6, then 1.2: one birth, with 0.2 kept. A 5
        // s frame would owe 100, is cut to 64, and the other 36 are lost.
        em->carry_ = std::min(em->carry_ + em->rate * dt, kMaxBirthsPerEmitterFrame);
        const int births = static_cast<int>(em->carry_);
        if (births <= 0) continue;
        em->carry_ -= static_cast<float>(births);
        const Vector3 at = em->node()->drawnPose().position + em->offset;
        burst(em->effect, at, births, {}, em->carried ? carrier(em->node()) : -1);
    }
}

void ParticleSystem::buildDrawList(ParticleDrawList& out) const {
    out.runs.clear();
    out.instances.resize(particles_.size());
    if (particles_.empty()) return;
    // Counting sort by material: one pass to count, one to place.
    uint32_t count[kParticleMaterialCount] = {};
    for (const Particle& p : particles_) {
        const ParticleEffect& e = effects_[p.effect].effect;
        ++count[particleMaterial(e.shape, e.blend)];
    }
    uint32_t next[kParticleMaterialCount];
    uint32_t first = 0;
    for (int m = 0; m < kParticleMaterialCount; ++m) {
        // Each material's quads start where the previous one's end: 3 particles of material 0 and
        // 2 of material 2 give starts 0 and 3, and no run for material 1.
        next[m] = first;
        if (count[m] > 0) out.runs.push_back({m, first, count[m]});
        first += count[m];
    }
    for (const Particle& p : particles_) {
        const ParticleEffect& e = effects_[p.effect].effect;
        const float t = p.age / p.life;
        // Taking a slot advances that material's cursor, so particles keep their pool order within
        // a run.
        ParticleInstance& q = out.instances[next[particleMaterial(e.shape, e.blend)]++];
        q.x = p.position.x, q.y = p.position.y, q.z = p.position.z;
        q.size = lerp(e.sizeStart, e.sizeEnd, t);
        q.r = lerp(e.colorStart.r, e.colorEnd.r, t);
        q.g = lerp(e.colorStart.g, e.colorEnd.g, t);
        q.b = lerp(e.colorStart.b, e.colorEnd.b, t);
        q.a = lerp(e.colorStart.a, e.colorEnd.a, t);
    }
}

}  // namespace platform
