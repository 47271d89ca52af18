#pragma once
// The physics system of an engine: keeps every collider's box in world space, reports contacts
// that begin and answers line casts. Reach it with engine.system<PhysicsWorld>() or through the
// Physics facade.
//
// Contacts. After the scripts' fixedUpdate of every fixed step, each pair of boxes whose layers
// collide and which overlap now but did not at the previous step begins a contact. It is
// reported once, through Script::onCollisionEnter, to the enabled scripts of both nodes, if
// both boxes are solid at that moment. A contact that begins while either box is pass-through
// is never reported: the pair stays silently in contact until the boxes separate (or one of
// them leaves the world), so a box turned solid while it stands inside another reports nothing
// until the two have separated and touch again. A box that is disabled or whose node becomes
// inactive leaves the world and ends its contacts; when it comes back, the overlaps it has then
// begin anew; so do overlapping boxes whose layers are allowed to collide again (a layer
// change or a matrix change counts at the next step). Boxes that only touch count as
// overlapping.
//
// Order. Contacts that begin in the same step are reported by the order in which their
// colliders were added to the world: sorted by the earlier-added collider of each pair, then by
// the other one; for each contact the earlier-added collider's node hears first. Within a node,
// scripts hear in component order. A node destroyed or made inactive by an earlier callback of
// the step hears nothing more.
//
// Line casts see only solid boxes and report the nearest surface entered between the two end
// points; a box that contains the start point is not met (its surface faces outward). Boxes are
// where their nodes are at the moment of the cast.
//
// Broad phase. Each box caches its world box and bounds; its collider hears from the node when
// the transform or the active state changes (Component::onNodeChanged) and queues the box, so
// a step or a cast only refreshes boxes that changed. Boxes are kept per layer, so that a query
// looks only at the layers it asks for (a cast on the ground's layer never passes over the
// obstacles, a box's contact search sees only the layers its layer touches): boxes up to
// kWideExtent long in x sit in their layer's array sorted by lowest x, each entry with its x
// extent; longer ones (ground pieces) sit in their layer's short list searched in full. A
// layer change moves the box from one layer's lists to the other's. The boxes refreshed
// together are put in their places together: a few are slid one by one, more (a track piece's
// pooled elements moved on at once) are taken out, sorted among themselves by layer and merged
// back into each array they left or joined. A line cast puts them in place
// first only when one of them is on its mask. Only boxes that changed since the last step look
// for new contacts: static boxes cost nothing per step.
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/physics/OrientedBox.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/Engine.h"

namespace platform {

class BoxCollider;
class Node;

class PhysicsWorld : public EngineSystem {
public:
    static constexpr int kLayerCount = 32;
    static constexpr float kWideExtent = 64.0f;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    // Contacts are found and reported first among the systems' fixed steps.
    void fixedStep(float dt) override;
    int order() const override { return -100; }

    // Layer matrix: every pair of layers collides until a scene builder says otherwise. Layers
    // outside 0..31 are logged and ignored.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const;

    bool lineCast(const Vector3& start, const Vector3& end, RaycastHit& hit, uint32_t layerMask);

    // Brings every box up to date with its node; steps and casts do this themselves.
    void syncTransforms();

    // Counts the changes to the boxes of the layers in `layerMask`: a box added, removed, moved,
    // resized, switched on or off, made solid or pass-through, or moved to another layer. A copy
    // of the world's boxes (VerticalCastMap) is good while the count stands.
    uint64_t changesOn(uint32_t layerMask) const {
        // Each count only grows, so the sum changes whenever one of them does.
        uint64_t sum = 0;
        for (uint32_t bits = layerMask; bits; bits &= bits - 1) sum += changes_[std::countr_zero(bits)];
        return sum;
    }

    size_t colliderCount() const { return proxies_.size() - free_.size(); }
    // Pairs of boxes in contact now (reported or silent).
    size_t contactCount() const { return pairs_.size(); }

private:
    friend class BoxCollider;
    friend class VerticalCastMap;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct Proxy {
        BoxCollider* collider = nullptr;  // null: a free slot
        Node* node = nullptr;
        uint64_t serial = 0;  // order of addition, for reporting order
        OrientedBox box;
        Aabb bounds;  // bounds.min.x is the box's key in sorted_
        int layer = 0;
        uint32_t layerBit = 1;
        uint32_t wideSlot = kNone;  // index in wide_
        uint32_t movedStep = 0;     // step in which the box last counted as moved
        uint32_t moveOrder = 0;     // its index among that step's moved boxes
        bool trigger = false;
        bool inWorld = false;
        bool wide = false;
        bool queued = false;                  // waiting in dirty_
        bool pendingMove = false;             // changed since the last step
        bool inSorted = false;                // has an entry in sorted_[sortedLayer], under sortedKey
        bool resort = false;                  // waiting in resort_: its entry is out of date
        float sortedKey = 0, sortedMaxX = 0;  // what its entry holds
        int sortedLayer = 0;                  // the list its entry is in
        int wideLayer = 0;                    // the list of wide_ it is in, while wide
    };
    struct SortEntry {
        float minX, maxX;
        uint32_t id;  // kNone: taken out, about to go
    };
    // An entry on its way into a list, with the list it goes to.
    struct Incoming {
        SortEntry entry;
        int layer;
    };
    // Boxes refreshed together up to this many are slid into place one by one.
    static constexpr size_t kSlideLimit = 8;
    struct Event {
        uint32_t first, second;  // first: the earlier-added collider
        uint64_t firstSerial, secondSerial;
        Vector3 point;
    };

    uint32_t add(BoxCollider* collider);
    // What a line cast on these layers does first: brings the boxes it can meet up to date.
    void prepareCast(uint32_t layerMask);
    bool lineCastOne(uint32_t id, const Vector3& start, const Vector3& end, RaycastHit& hit);
    const OrientedBox* proxyBox(uint32_t id) const { return proxies_[id].inWorld ? &proxies_[id].box : nullptr; }
    // Where the segment enters the box of `id`, if it does, as lineCast meets it.
    bool enters(uint32_t id, const Vector3& start, const Vector3& delta, const Aabb& seg, float& t, Vector3& n) const;
    void fillHit(RaycastHit& hit, uint32_t id, const Vector3& start, const Vector3& delta, float t, float length,
                 const Vector3& normal) const;
    void remove(uint32_t id);
    void colliderChanged(uint32_t id);
    void triggerChanged(uint32_t id, bool trigger);
    void layerChanged(uint32_t id, int layer);

    void refreshChanged();
    void refresh(uint32_t id);
    void leave(uint32_t id);
    void noteResort(uint32_t id);
    void resortQueued();
    void resortOne(uint32_t id);
    void resortInBulk();
    SortEntry entryOf(uint32_t id) const;
    size_t findSorted(int layer, uint32_t id, float key) const;
    void noteListSize(int layer);
    void insertWide(uint32_t id);
    void eraseWide(uint32_t id);
    void dropPairsOf(uint32_t id);
    bool layersCollide(uint32_t a, uint32_t b) const;
    bool touching(uint32_t a, uint32_t b) const;
    // Every box whose x extent may meet [minX, maxX] and whose layer is in `layers`; the wide
    // boxes of those layers are handed over wherever they are.
    template <class F>
    void forEachCandidate(float minX, float maxX, uint32_t layers, F&& f) const;
    // The same boxes, into `out`.
    void candidates(float minX, float maxX, uint32_t layers, std::vector<uint32_t>& out) const;
    void findEnds();
    void findBegins();
    void dispatch();
    void deliver(uint32_t self, uint32_t other, const Vector3& point);
    bool alive(uint32_t id, uint64_t serial) const;
    static uint64_t pairKey(uint32_t a, uint32_t b);

    std::vector<Proxy> proxies_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> dirty_;  // boxes whose node or collider changed since the last sync
    // Per layer: boxes up to kWideExtent long in x, by lowest x, and the longer ones.
    std::vector<SortEntry> sorted_[kLayerCount];
    std::vector<uint32_t> wide_[kLayerCount];
    uint32_t sortedLayers_ = 0, wideLayers_ = 0;  // layers whose list is not empty
    std::vector<uint32_t> resort_;                // boxes whose place in sorted_ changed in this sync
    std::vector<Incoming> incoming_;              // bulk re-sorts, kept for its memory
    uint32_t resortLayers_ = 0;                   // layers of the boxes in resort_
    std::vector<uint32_t> moved_;                 // boxes changed since the last step
    std::vector<uint64_t> pairs_;                 // boxes in contact, sorted keys
    std::vector<Event> events_;
    uint32_t layerMask_[kLayerCount];
    uint64_t changes_[kLayerCount] = {};  // per layer, see changesOn
    uint64_t nextSerial_ = 1;
    uint32_t step_ = 0;
};

}  // namespace platform
