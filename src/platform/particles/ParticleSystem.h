#pragma once
// Short-lived sprites for feedback: sparkles, dust, bursts, confetti.
//
// An effect says what each particle of it does from birth to death (how long it lives, how it
// leaves its birth point, how it falls and slows, how its size and colour go over its life).
// Particles are born in bursts (burst) or by emitters on nodes (ParticleEmitter), live in one
// pool of fixed capacity, and are drawn as camera-facing quads, one draw call per material
// (shape and blend). The pool is sized once (setCapacity); births past it are refused and
// counted, never allocated, so a warm scene allocates nothing per frame.
//
// A particle may be carried by a node (a carrier): it moves with it as well as on its own, so
// an aura stays round a runner that covers its own height many times a second, and confetti
// stays in front of a moving camera. Carriers follow their node's drawn position (translation
// only); a carrier whose node is gone carries nothing.
//
// Particles move on the frame's scaled time (a paused game freezes them) and draw from their
// own random generator, so feedback never changes a run's draws from the engine's generator.
// Nothing here touches OpenGL: headless, particles live and die and nothing draws them; the GL
// renderer asks for a draw list per camera (buildDrawList).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/scene/EngineSystem.h"
#include "platform/scene/NodeHandle.h"

namespace platform {

class Engine;
class Node;
class ParticleEmitter;

struct ParticleColor {
    float r = 1, g = 1, b = 1, a = 1;
};

// The shapes the renderer draws (in the fragment shader, no texture): a soft round dot, a
// four-pointed spark, a square (confetti), a thin ring (auras).
enum class ParticleShape : uint8_t { SoftDot, Spark, Square, Ring };
enum class ParticleBlend : uint8_t { Alpha, Additive };

// A material is a shape with a blend: one draw call each.
constexpr int kParticleMaterialCount = 8;
constexpr int particleMaterial(ParticleShape s, ParticleBlend b) {
    return static_cast<int>(s) * 2 + static_cast<int>(b);
}

// Ranges are drawn uniformly per particle; units are metres, seconds and radians.
struct ParticleEffect {
    ParticleShape shape = ParticleShape::SoftDot;
    ParticleBlend blend = ParticleBlend::Alpha;
    float lifeMin = 0.5f, lifeMax = 1.0f;
    float speedMin = 1.0f, speedMax = 2.0f;  // along a direction inside the cone
    Vector3 direction{0, 1, 0};              // the cone's axis (any length but zero)
    float spread = 0.5f;                     // the cone's half-angle; pi sends them every way
    Vector3 spawnExtent{0, 0, 0};            // half-size of the box births are spread over
    Vector3 gravity{0, -9.81f, 0};
    float drag = 0.0f;  // per second: the share of speed lost each second (0: none)
    float sizeStart = 0.2f, sizeEnd = 0.0f;
    ParticleColor colorStart{}, colorEnd{1, 1, 1, 0};
};

// One quad as the GPU reads it: centre and size (edge length), then the colour.
struct ParticleInstance {
    float x, y, z, size;
    float r, g, b, a;
};

// Instances [first, first + count) of one material.
struct ParticleRun {
    int material = 0;
    uint32_t first = 0;
    uint32_t count = 0;
};

struct ParticleDrawList {
    std::vector<ParticleInstance> instances;
    std::vector<ParticleRun> runs;  // in material order, none empty
};

class ParticleSystem : public EngineSystem {
public:
    static constexpr size_t kDefaultCapacity = 8192;

    explicit ParticleSystem(Engine& engine);
    ~ParticleSystem() override;

    // Sizes the pool (allocates: call while a scene is built). Live particles past the new size go.
    void setCapacity(size_t capacity);
    size_t capacity() const { return capacity_; }
    size_t liveCount() const { return particles_.size(); }
    // Births refused because the pool was full, since the engine started.
    uint64_t refused() const { return refused_; }

    // Defines (or redefines) the effect of that name; the id stays the same for the name, so a
    // scene built again finds its effects where they were.
    int defineEffect(std::string_view name, const ParticleEffect& effect);
    // -1 when no effect has that name.
    int findEffect(std::string_view name) const;
    const ParticleEffect& effect(int id) const { return effects_[static_cast<size_t>(id)].effect; }
    size_t effectCount() const { return effects_.size(); }

    // The carrier id of a node (made on first use; at most kMaxCarriers, -1 past them).
    static constexpr int kMaxCarriers = 16;
    int carrier(Node* node);

    // Births `count` particles of the effect around `position`, each also moving with
    // `velocity`, and with the carrier's node if one is given. An unknown effect births nothing.
    void burst(int effect, const Vector3& position, int count, const Vector3& velocity = {}, int carrier = -1);
    // Every live particle goes.
    void clear();

    void frameUpdate(float dt) override;

    // Every live particle as a quad, grouped by material in material order. Allocates nothing
    // once the list has held as many particles as the pool.
    void buildDrawList(ParticleDrawList& out) const;

private:
    friend class ParticleEmitter;
    void add(ParticleEmitter* emitter) { emitters_.push_back(emitter); }
    void remove(ParticleEmitter* emitter);

    struct Particle {
        Vector3 position;
        float age;
        Vector3 velocity;
        float life;
        uint16_t effect;
        int16_t carrier;
    };
    struct Carrier {
        NodeHandle node;
        Vector3 last;
        Vector3 delta;  // how far it moved this frame
    };
    struct Named {
        std::string name;
        ParticleEffect effect;
    };

    void birth(const ParticleEffect& e, int id, const Vector3& position, const Vector3& velocity, int carrier);
    Vector3 direction(const ParticleEffect& e);

    size_t capacity_ = 0;
    std::vector<Particle> particles_;
    std::vector<Named> effects_;
    std::vector<ParticleEmitter*> emitters_;
    std::vector<Carrier> carriers_;
    Random random_;
    uint64_t refused_ = 0;
};

}  // namespace platform
