#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Collision.h"
#include "platform/scene/Node.h"
#include "platform/scene/Script.h"

namespace platform {

namespace {
bool validLayer(int layer) { return layer >= 0 && layer < PhysicsWorld::kLayerCount; }
// The order of the sorted lists: keys as numbers, with boxes at a position that is not a number last, so
// that the order stays total.
bool keyBefore(float a, float b) { return a < b || (std::isnan(b) && !std::isnan(a)); }
Aabb segmentBounds(const Vector3& a, const Vector3& b) {
    return {{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
            {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
}
}  // namespace

PhysicsWorld::PhysicsWorld(Engine&) {
    std::fill(std::begin(layerMask_), std::end(layerMask_), 0xFFFFFFFFu);
    // Room for a busy step up front, so steps do not allocate once a scene runs.
    dirty_.reserve(1024);
    moved_.reserve(1024);
    resort_.reserve(1024);
    incoming_.reserve(1024);
    pairs_.reserve(256);
    events_.reserve(64);
}

PhysicsWorld::~PhysicsWorld() {
    for (Proxy& p : proxies_)
        if (p.collider) p.collider->world_ = nullptr;
}

// --- layer matrix ---

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (!validLayer(a) || !validLayer(b)) {
        Log::error("Physics: layer numbers must be between 0 and 31 (got " + std::to_string(a) + ", " +
                   std::to_string(b) + ")");
        return;
    }
    uint32_t before = layerMask_[a];
    if (ignore) {
        layerMask_[a] &= ~(1u << b);
        layerMask_[b] &= ~(1u << a);
    } else {
        layerMask_[a] |= 1u << b;
        layerMask_[b] |= 1u << a;
    }
    if (before == layerMask_[a]) return;
    // Pairs may start or stop counting: every box looks at its overlaps again next step.
    for (uint32_t id = 0; id < proxies_.size(); ++id)
        if (proxies_[id].collider) colliderChanged(id);
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    if (!validLayer(a) || !validLayer(b)) return false;
    return (layerMask_[a] & (1u << b)) == 0;
}

bool PhysicsWorld::layersCollide(uint32_t a, uint32_t b) const {
    return (layerMask_[proxies_[a].layer] & proxies_[b].layerBit) != 0;
}

// --- colliders ---

uint32_t PhysicsWorld::add(BoxCollider* collider) {
    uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<uint32_t>(proxies_.size());
        proxies_.emplace_back();
    }
    Proxy& p = proxies_[id];
    // A reused slot may still sit in dirty_, moved_ or resort_ from its previous collider, and
    // its old entry in its layer's list until the next sync takes it out.
    const Proxy old = p;
    p = Proxy{};
    p.queued = old.queued;
    p.pendingMove = old.pendingMove;
    p.resort = old.resort;
    p.inSorted = old.inSorted;
    p.sortedKey = old.sortedKey;
    p.sortedMaxX = old.sortedMaxX;
    p.sortedLayer = old.sortedLayer;
    p.collider = collider;
    p.node = collider->node();
    p.serial = nextSerial_++;
    p.trigger = collider->trigger_;
    p.layer = collider->layer_;
    p.layerBit = 1u << p.layer;
    colliderChanged(id);
    return id;
}

void PhysicsWorld::remove(uint32_t id) {
    if (id >= proxies_.size() || !proxies_[id].collider) return;
    changes_[proxies_[id].layer] += 1;
    leave(id);  // its entry in its sorted list goes at the next sync, with the others that went
    Proxy& p = proxies_[id];
    p.collider = nullptr;
    p.node = nullptr;
    p.serial = 0;
    free_.push_back(id);
}

void PhysicsWorld::colliderChanged(uint32_t id) {
    Proxy& p = proxies_[id];
    changes_[p.layer] += 1;  // counted at once, though the box is refreshed later
    if (p.queued) return;
    p.queued = true;
    dirty_.push_back(id);
}

void PhysicsWorld::triggerChanged(uint32_t id, bool trigger) {
    proxies_[id].trigger = trigger;
    changes_[proxies_[id].layer] += 1;
}

void PhysicsWorld::layerChanged(uint32_t id, int layer) {
    changes_[proxies_[id].layer] += 1;  // the new layer counts in colliderChanged
    proxies_[id].layer = layer;
    proxies_[id].layerBit = 1u << layer;
    colliderChanged(id);
}

// --- keeping boxes up to date ---

void PhysicsWorld::syncTransforms() {
    refreshChanged();
    resortQueued();
}

void PhysicsWorld::refreshChanged() {
    // Nothing here calls out, so nothing can queue more while the list is worked through.
    for (uint32_t id : dirty_) {
        Proxy& p = proxies_[id];
        p.queued = false;
        if (!p.collider) continue;  // removed since it was queued
        if (p.collider->enabled() && p.node->activeInHierarchy())
            refresh(id);
        else
            leave(id);
    }
    dirty_.clear();
}

void PhysicsWorld::refresh(uint32_t id) {
    Proxy& p = proxies_[id];
    const BoxCollider& c = *p.collider;
    const Node& n = *p.node;
    p.box = OrientedBox::fromTransform(n.position(), n.rotation(), n.lossyScale(), c.center_, c.size_);
    p.bounds = p.box.bounds();
    bool wide = p.bounds.max.x - p.bounds.min.x > kWideExtent;
    // Grown past (or shrunk below) the sorted lists' limit, or a wide box on another layer:
    // change lists, keep its contacts.
    if (p.inWorld && p.wide && (!wide || p.wideLayer != p.layer)) {
        eraseWide(id);
        p.wide = false;
    }
    if (wide && (!p.inWorld || !p.wide)) insertWide(id);
    p.inWorld = true;
    p.wide = wide;
    // Its entry in its layer's sorted list is put right later (resortQueued).
    if (p.inSorted == wide ||
        (!wide && (p.sortedKey != p.bounds.min.x || p.sortedMaxX != p.bounds.max.x || p.sortedLayer != p.layer)))
        noteResort(id);
    if (!p.pendingMove) {
        p.pendingMove = true;
        moved_.push_back(id);
    }
}

void PhysicsWorld::leave(uint32_t id) {
    Proxy& p = proxies_[id];
    if (!p.inWorld) return;
    if (p.wide) eraseWide(id);
    p.inWorld = false;
    if (p.inSorted) noteResort(id);
    dropPairsOf(id);
}

void PhysicsWorld::noteResort(uint32_t id) {
    Proxy& p = proxies_[id];
    resortLayers_ |= p.layerBit;
    if (p.resort) return;
    p.resort = true;
    resort_.push_back(id);
}

PhysicsWorld::SortEntry PhysicsWorld::entryOf(uint32_t id) const {
    const Proxy& p = proxies_[id];
    return SortEntry{p.bounds.min.x, p.bounds.max.x, id};
}

void PhysicsWorld::noteListSize(int layer) {
    const uint32_t bit = 1u << layer;
    sortedLayers_ = sorted_[layer].empty() ? sortedLayers_ & ~bit : sortedLayers_ | bit;
    wideLayers_ = wide_[layer].empty() ? wideLayers_ & ~bit : wideLayers_ | bit;
}

void PhysicsWorld::resortQueued() {
    resortLayers_ = 0;
    if (resort_.empty()) return;
    if (resort_.size() <= kSlideLimit)
        for (uint32_t id : resort_) resortOne(id);
    else
        resortInBulk();
    resort_.clear();
}

void PhysicsWorld::resortOne(uint32_t id) {
    // The lists are sorted before and after: the box is found by the key it sits under and slid
    // to its new place, a binary search and a block move; a box that changed layer is taken out
    // of one list and put into the other.
    Proxy& p = proxies_[id];
    p.resort = false;
    const bool belongs = p.inWorld && !p.wide;
    const SortEntry e = entryOf(id);
    std::vector<SortEntry>& to = sorted_[p.layer];
    auto placeFor = [&to](float key) {
        return std::upper_bound(to.begin(), to.end(), key,
                                [](float x, const SortEntry& s) { return keyBefore(x, s.minX); });
    };
    if (p.inSorted) {
        std::vector<SortEntry>& from = sorted_[p.sortedLayer];
        auto at = from.begin() + static_cast<std::ptrdiff_t>(findSorted(p.sortedLayer, id, p.sortedKey));
        if (belongs && p.sortedLayer == p.layer) {
            auto target = placeFor(e.minX);
            *at = e;
            if (target > at)
                std::rotate(at, at + 1, target);
            else
                std::rotate(target, at, at + 1);
        } else {
            from.erase(at);
            noteListSize(p.sortedLayer);
            if (belongs) to.insert(placeFor(e.minX), e);
        }
    } else if (belongs) {
        to.insert(placeFor(e.minX), e);
    }
    if (belongs) noteListSize(p.layer);
    p.inSorted = belongs;
    p.sortedKey = e.minX;
    p.sortedMaxX = e.maxX;
    p.sortedLayer = p.layer;
}

void PhysicsWorld::resortInBulk() {
    // Many boxes at once (a track piece's pooled elements moved on): sliding each across its
    // list would move the whole list once per box. Their old entries are marked, the new ones
    // sorted among themselves by list and key, and every list they leave or join is closed up
    // and merged with its newcomers in place, from the back.
    incoming_.clear();
    // Room for every box at once, so that a later, larger bulk (more of the pooled elements
    // moved in one frame than ever before) takes no allocation in the middle of a run.
    incoming_.reserve(proxies_.size());
    uint32_t touched = 0;
    for (uint32_t id : resort_) {
        Proxy& p = proxies_[id];
        p.resort = false;
        if (p.inSorted) {
            // Keeps its key: the list stays sorted.
            sorted_[p.sortedLayer][findSorted(p.sortedLayer, id, p.sortedKey)].id = kNone;
            touched |= 1u << p.sortedLayer;
        }
        p.inSorted = p.inWorld && !p.wide;
        if (!p.inSorted) continue;
        incoming_.push_back({entryOf(id), p.layer});
        touched |= p.layerBit;
        p.sortedKey = p.bounds.min.x;
        p.sortedMaxX = p.bounds.max.x;
        p.sortedLayer = p.layer;
    }
    std::sort(incoming_.begin(), incoming_.end(), [](const Incoming& a, const Incoming& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (keyBefore(a.entry.minX, b.entry.minX)) return true;
        return !keyBefore(b.entry.minX, a.entry.minX) && a.entry.id < b.entry.id;
    });
    size_t next = 0;  // the first newcomer of the list at hand
    for (uint32_t bits = touched; bits; bits &= bits - 1) {
        const int layer = std::countr_zero(bits);
        std::vector<SortEntry>& list = sorted_[layer];
        list.erase(std::remove_if(list.begin(), list.end(), [](const SortEntry& e) { return e.id == kNone; }),
                   list.end());
        size_t end = next;
        while (end < incoming_.size() && incoming_[end].layer == layer) ++end;
        // From the back: the larger key goes last; among equal keys the ones that stayed come
        // first.
        size_t i = list.size(), j = end, out = list.size() + (end - next);
        list.reserve(proxies_.size());
        list.resize(out);
        while (j > next) {
            if (i > 0 && keyBefore(incoming_[j - 1].entry.minX, list[i - 1].minX))
                list[--out] = list[--i];
            else
                list[--out] = incoming_[--j].entry;
        }
        next = end;
        noteListSize(layer);
    }
}

size_t PhysicsWorld::findSorted(int layer, uint32_t id, float key) const {
    const std::vector<SortEntry>& list = sorted_[layer];
    auto it = std::lower_bound(list.begin(), list.end(), key,
                               [](const SortEntry& e, float x) { return keyBefore(e.minX, x); });
    while (it != list.end() && it->id != id && it->minX == key) ++it;  // among equal keys
    if (it == list.end() || it->id != id)
        // Only a box at a position that is not a number gets here (its key compares with
        // nothing); find it the slow way.
        it = std::find_if(list.begin(), list.end(), [id](const SortEntry& e) { return e.id == id; });
    return static_cast<size_t>(it - list.begin());
}

void PhysicsWorld::insertWide(uint32_t id) {
    Proxy& p = proxies_[id];
    p.wideLayer = p.layer;
    p.wideSlot = static_cast<uint32_t>(wide_[p.layer].size());
    wide_[p.layer].push_back(id);
    noteListSize(p.layer);
}

void PhysicsWorld::eraseWide(uint32_t id) {
    const int layer = proxies_[id].wideLayer;
    std::vector<uint32_t>& list = wide_[layer];
    uint32_t slot = proxies_[id].wideSlot;
    list[slot] = list.back();
    proxies_[list[slot]].wideSlot = slot;
    list.pop_back();
    proxies_[id].wideSlot = kNone;
    noteListSize(layer);
}

template <class F>
void PhysicsWorld::forEachCandidate(float minX, float maxX, uint32_t layers, F&& f) const {
    // A box in a sorted list is at most kWideExtent long, so one that reaches minX starts after
    // this.
    const float from = minX - kWideExtent;
    for (uint32_t bits = layers & sortedLayers_; bits; bits &= bits - 1) {
        const std::vector<SortEntry>& list = sorted_[std::countr_zero(bits)];
        auto it =
            std::lower_bound(list.begin(), list.end(), from, [](const SortEntry& e, float x) { return e.minX < x; });
        for (; it != list.end() && it->minX <= maxX; ++it)
            if (it->maxX >= minX) f(it->id);
    }
    for (uint32_t bits = layers & wideLayers_; bits; bits &= bits - 1)
        for (uint32_t id : wide_[std::countr_zero(bits)]) f(id);
}

void PhysicsWorld::candidates(float minX, float maxX, uint32_t layers, std::vector<uint32_t>& out) const {
    out.clear();
    forEachCandidate(minX, maxX, layers, [&out](uint32_t id) { out.push_back(id); });
}

// --- contacts ---

uint64_t PhysicsWorld::pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

bool PhysicsWorld::touching(uint32_t a, uint32_t b) const {
    const Proxy& pa = proxies_[a];
    const Proxy& pb = proxies_[b];
    return layersCollide(a, b) && pa.bounds.overlaps(pb.bounds) && boxesOverlap(pa.box, pb.box);
}

void PhysicsWorld::dropPairsOf(uint32_t id) {
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                                [id](uint64_t k) {
                                    return static_cast<uint32_t>(k >> 32) == id || static_cast<uint32_t>(k) == id;
                                }),
                 pairs_.end());
}

void PhysicsWorld::fixedStep(float /*dt*/) {
    syncTransforms();
    if (moved_.empty()) return;
    ++step_;
    for (uint32_t k = 0; k < moved_.size(); ++k) {
        Proxy& p = proxies_[moved_[k]];
        p.pendingMove = false;
        p.movedStep = step_;
        p.moveOrder = k;
    }
    findEnds();
    findBegins();
    moved_.clear();
    dispatch();
}

void PhysicsWorld::findEnds() {
    auto gone = [this](uint64_t k) {
        uint32_t a = static_cast<uint32_t>(k >> 32), b = static_cast<uint32_t>(k);
        if (proxies_[a].movedStep != step_ && proxies_[b].movedStep != step_) return false;
        return !touching(a, b);
    };
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), gone), pairs_.end());
}

void PhysicsWorld::findBegins() {
    events_.clear();
    for (uint32_t k = 0; k < moved_.size(); ++k) {
        uint32_t id = moved_[k];
        const Proxy& p = proxies_[id];
        if (!p.collider || !p.inWorld || layerMask_[p.layer] == 0) continue;  // a layer that touches none
        forEachCandidate(p.bounds.min.x, p.bounds.max.x, layerMask_[p.layer], [&](uint32_t other) {
            if (other == id) return;
            const Proxy& q = proxies_[other];
            // A pair of two moved boxes is looked at from the first of them only.
            if (q.movedStep == step_ && q.moveOrder < k) return;
            if (!touching(id, other)) return;
            uint64_t key = pairKey(id, other);
            auto pos = std::lower_bound(pairs_.begin(), pairs_.end(), key);
            if (pos != pairs_.end() && *pos == key) return;  // already in contact
            pairs_.insert(pos, key);
            if (p.trigger || q.trigger) return;  // begins silently
            bool pFirst = p.serial < q.serial;
            const Proxy& f = pFirst ? p : q;
            const Proxy& s = pFirst ? q : p;
            events_.push_back(
                {pFirst ? id : other, pFirst ? other : id, f.serial, s.serial, overlapPoint(f.box, s.box)});
        });
    }
    std::sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
        return a.firstSerial != b.firstSerial ? a.firstSerial < b.firstSerial : a.secondSerial < b.secondSerial;
    });
}

bool PhysicsWorld::alive(uint32_t id, uint64_t serial) const {
    return id < proxies_.size() && proxies_[id].serial == serial && proxies_[id].collider;
}

void PhysicsWorld::dispatch() {
    // Callbacks may add, remove, move or switch colliders (even load a scene); every event is
    // checked again before each delivery, and nothing is held across a callback but ids.
    for (size_t i = 0; i < events_.size(); ++i) {
        Event e = events_[i];
        if (!alive(e.first, e.firstSerial) || !alive(e.second, e.secondSerial)) continue;
        deliver(e.first, e.second, e.point);
        if (!alive(e.first, e.firstSerial) || !alive(e.second, e.secondSerial)) continue;
        deliver(e.second, e.first, e.point);
    }
    events_.clear();
}

void PhysicsWorld::deliver(uint32_t self, uint32_t other, const Vector3& point) {
    uint64_t selfSerial = proxies_[self].serial;
    uint64_t otherSerial = proxies_[other].serial;
    BoxCollider* collider = proxies_[self].collider;
    BoxCollider* otherCollider = proxies_[other].collider;
    Node* node = collider->node();
    Collision c;
    c.other = otherCollider->node();
    c.otherCollider = otherCollider;
    c.collider = collider;
    c.point = point;
    for (size_t i = 0; i < node->components().size(); ++i) {
        if (!node->activeInHierarchy() || node->destroyPending()) return;
        auto* script = dynamic_cast<Script*>(node->components()[i].get());
        if (!script || !script->enabled()) continue;
        script->onCollisionEnter(c);
        if (!alive(self, selfSerial) || !alive(other, otherSerial)) return;
    }
}

// --- line casts ---

bool PhysicsWorld::lineCast(const Vector3& start, const Vector3& end, RaycastHit& hit, uint32_t layerMask) {
    hit = RaycastHit{};
    Vector3 delta = end - start;
    float length = delta.magnitude();
    if (!(length > 1e-6f)) return false;  // no direction, no surface to meet (NaN lands here too)
    prepareCast(layerMask);
    const Aabb seg = segmentBounds(start, end);
    float best = INFINITY;
    uint64_t bestSerial = 0;
    uint32_t bestId = kNone;
    Vector3 bestNormal;
    forEachCandidate(seg.min.x, seg.max.x, layerMask, [&](uint32_t id) {
        const Proxy& p = proxies_[id];
        float t;
        Vector3 n;
        if (p.resort || !enters(id, start, delta, seg, t, n)) return;
        // Equal distances go to the earlier-added box, whatever order the lists hold them in.
        if (t < best || (t == best && p.serial < bestSerial)) {
            best = t;
            bestSerial = p.serial;
            bestId = id;
            bestNormal = n;
        }
    });
    if (bestId == kNone) return false;
    fillHit(hit, bestId, start, delta, best, length, bestNormal);
    return true;
}

void PhysicsWorld::prepareCast(uint32_t layerMask) {
    refreshChanged();
    // Boxes of other layers may wait for their places in the sorted lists (the element generator
    // moves pooled elements between its ground casts); their out-of-date entries are passed over.
    if (resortLayers_ & layerMask) resortQueued();
}

void PhysicsWorld::fillHit(RaycastHit& hit, uint32_t id, const Vector3& start, const Vector3& delta, float t,
                           float length, const Vector3& normal) const {
    hit.point = start + delta * t;
    hit.normal = normal;
    hit.distance = t * length;
    hit.collider = proxies_[id].collider;
    hit.node = hit.collider->node();
}

bool PhysicsWorld::enters(uint32_t id, const Vector3& start, const Vector3& delta, const Aabb& seg, float& t,
                          Vector3& n) const {
    const Proxy& p = proxies_[id];
    return !p.trigger && p.bounds.overlaps(seg) && segmentEntersBox(p.box, start, delta, t, n);
}

bool PhysicsWorld::lineCastOne(uint32_t id, const Vector3& start, const Vector3& end, RaycastHit& hit) {
    hit = RaycastHit{};
    const Vector3 delta = end - start;
    const float length = delta.magnitude();
    if (!(length > 1e-6f)) return false;
    refreshChanged();  // the box as its node stands now; its place in the sorted lists does not matter
    if (!proxies_[id].inWorld) return false;
    const Aabb seg = segmentBounds(start, end);
    float t;
    Vector3 n;
    if (!enters(id, start, delta, seg, t, n)) return false;
    fillHit(hit, id, start, delta, t, length, n);
    return true;
}

}  // namespace platform
