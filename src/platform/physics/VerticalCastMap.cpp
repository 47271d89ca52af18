#include "platform/physics/VerticalCastMap.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"

namespace platform {

void VerticalCastMap::build(PhysicsWorld& world, uint32_t layerMask, float minX, float maxX, float minY, float maxY) {
    clear();
    world_ = &world;
    mask_ = layerMask;
    minX_ = minX;
    maxX_ = maxX;
    minY_ = minY;
    maxY_ = maxY;
    // The boxes as the world's next cast on these layers would find them.
    world.prepareCast(layerMask);
    changes_ = world.changesOn(layerMask);
    world.candidates(minX, maxX, layerMask, ids_);
    for (uint32_t id : ids_) {
        const PhysicsWorld::Proxy& p = world.proxies_[id];
        // What a cast passes over; a box whose bounds are not numbers is never met either.
        if (p.resort || p.trigger || !p.inWorld) continue;
        if (!(p.bounds.min.x <= maxX && p.bounds.max.x >= minX && p.bounds.min.y <= maxY && p.bounds.max.y >= minY))
            continue;
        entries_.push_back({p.box, p.bounds, p.serial, id});
    }
    // The sorted lists come in order; boxes from several layers or long ones may not.
    auto lowX = [](const Entry& a, const Entry& b) { return a.bounds.min.x < b.bounds.min.x; };
    if (!std::is_sorted(entries_.begin(), entries_.end(), lowX))
        std::stable_sort(entries_.begin(), entries_.end(), lowX);
    reach_.resize(entries_.size());
    float reach = -INFINITY;
    for (size_t i = 0; i < entries_.size(); ++i) reach_[i] = reach = std::max(reach, entries_[i].bounds.max.x);
    // Probes are made when first asked for; their room is kept from map to map.
    if (probes_.size() < entries_.size()) probes_.resize(entries_.size());
    probed_.assign(entries_.size(), 0);
}

void VerticalCastMap::clear() {
    world_ = nullptr;
    entries_.clear();
    reach_.clear();
    probed_.clear();
}

bool VerticalCastMap::current() const { return world_ && world_->changesOn(mask_) == changes_; }

size_t VerticalCastMap::firstReaching(float x) const {
    return static_cast<size_t>(std::lower_bound(reach_.begin(), reach_.end(), x) - reach_.begin());
}

bool VerticalCastMap::lineCast(const Vector3& start, const Vector3& end, RaycastHit& hit) {
    if (!world_) {
        hit = RaycastHit{};
        return false;
    }
    if (!current() || start.x != end.x || start.z != end.z || !(start.x >= minX_ && start.x <= maxX_) ||
        !(std::min(start.y, end.y) >= minY_ && std::max(start.y, end.y) <= maxY_))
        return world_->lineCast(start, end, hit, mask_);
    // As the world's cast, over the boxes it would look at: every one that can reach x is here.
    hit = RaycastHit{};
    const Vector3 delta = end - start;
    const float length = delta.magnitude();
    if (!(length > 1e-6f)) return false;
    const Aabb seg{{start.x, std::min(start.y, end.y), start.z}, {start.x, std::max(start.y, end.y), start.z}};
    float best = INFINITY;
    uint64_t bestSerial = 0;
    const Entry* found = nullptr;
    Vector3 bestNormal;
    for (size_t i = firstReaching(start.x); i < entries_.size() && entries_[i].bounds.min.x <= start.x; ++i) {
        const Entry& e = entries_[i];
        float t;
        Vector3 n;
        if (!e.bounds.overlaps(seg) || !segmentEntersBox(e.box, start, delta, t, n)) continue;
        if (t < best || (t == best && e.serial < bestSerial)) {
            best = t;
            bestSerial = e.serial;
            found = &e;
            bestNormal = n;
        }
    }
    if (!found) return false;
    world_->fillHit(hit, found->id, start, delta, best, length, bestNormal);
    return true;
}

void VerticalCastMap::sureHits(float z, float top, float bottom, float fromX, float toX, std::vector<Span>& out) {
    out.clear();
    // A claim holds whatever else the world holds, so the map's own stretch and heights do not
    // matter here.
    if (!current() || !(fromX <= toX)) return;
    if (top != probeTop_ || bottom != probeBottom_) {
        probeTop_ = top;
        probeBottom_ = bottom;
        std::fill(probed_.begin(), probed_.end(), 0);
    }
    for (size_t i = firstReaching(fromX); i < entries_.size() && entries_[i].bounds.min.x <= toX; ++i) {
        const Entry& e = entries_[i];
        if (e.bounds.max.x < fromX || e.bounds.min.y > top || e.bounds.max.y < bottom) continue;
        if (!probed_[i]) {
            probes_[i] = VerticalProbe(e.box, top, bottom);
            probed_[i] = 1;
        }
        Span s;
        if (!probes_[i].sureSpan(z, fromX, toX, s.from, s.to)) continue;
        // Nearly in order already.
        auto at = out.end();
        while (at != out.begin() && (at - 1)->from > s.from) --at;
        out.insert(at, s);
    }
    // Overlapping or touching spans become one.
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (kept > 0 && out[i].from <= out[kept - 1].to)
            out[kept - 1].to = std::max(out[kept - 1].to, out[i].to);
        else
            out[kept++] = out[i];
    }
    out.resize(kept);
}

}  // namespace platform
