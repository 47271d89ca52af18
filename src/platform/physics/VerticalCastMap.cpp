#include "platform/physics/VerticalCastMap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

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
    // Room for twice the boxes the layers hold now (more of them may come into the world later,
    // as track pieces do), so that a later map of more boxes allocates nothing.
    size_t boxes = 0;
    for (uint32_t bits = layerMask; bits; bits &= bits - 1)
        boxes += world.sorted_[std::countr_zero(bits)].size() + world.wide_[std::countr_zero(bits)].size();
    if (entries_.capacity() < boxes) {
        ids_.reserve(2 * boxes);
        entries_.reserve(2 * boxes);
        reach_.reserve(2 * boxes);
        probed_.reserve(2 * boxes);
        probes_.reserve(2 * boxes);
    }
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
        std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.bounds.min.x < b.bounds.min.x || (a.bounds.min.x == b.bounds.min.x && a.id < b.id);
        });
    reach_.resize(entries_.size());
    float reach = -INFINITY;
    for (size_t i = 0; i < entries_.size(); ++i) reach_[i] = reach = std::max(reach, entries_[i].bounds.max.x);
    // Probes are made when first asked for; their room is kept from map to map.
    if (probes_.size() < entries_.size()) probes_.resize(entries_.size());
    probed_.assign(entries_.size(), 0);
}

uint64_t VerticalCastMap::worldChanges() const { return world_->changesOn(mask_); }

void VerticalCastMap::clear() {
    world_ = nullptr;
    entries_.clear();
    reach_.clear();
    probed_.clear();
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
    if (!current() || !(fromX <= toX) || !std::isfinite(z) || !std::isfinite(fromX) || !std::isfinite(toX)) return;
    if (top != probeTop_ || bottom != probeBottom_) {
        probeTop_ = top;
        probeBottom_ = bottom;
        std::fill(probed_.begin(), probed_.end(), 0);
    }
    bool inOrder = true;
    for (size_t i = firstReaching(fromX); i < entries_.size() && entries_[i].bounds.min.x <= toX; ++i) {
        const Entry& e = entries_[i];
        if (e.bounds.max.x < fromX || e.bounds.min.y > top || e.bounds.max.y < bottom) continue;
        if (!probed_[i]) {
            std::construct_at(&probes_[i], e.box, top, bottom);
            probed_[i] = 1;
        }
        Span s;
        if (!probes_[i].spanOf(z, fromX, toX, s.from, s.to)) continue;
        // They mostly come in order (the entries are by lowest x), and run on from the last.
        if (out.empty() || s.from > out.back().to) {
            out.push_back(s);
        } else if (s.from >= out.back().from) {
            out.back().to = std::max(out.back().to, s.to);
        } else {
            inOrder = false;
            out.push_back(s);
        }
    }
    if (inOrder) return;
    std::sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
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
