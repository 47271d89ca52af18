#pragma once
// A copy of the boxes that line casts straight down over one stretch of world x can meet, for a
// caller that casts many times over that stretch while its boxes stand still (the element
// generator over a track piece: its ground casts and its look for gaps around each obstacle).
//
// It answers as the world's lineCast on its layers does, to the last bit: the same boxes, the
// same slab test, the same choice between boxes met at one distance. A segment that is not
// vertical or leaves the stretch (or the heights it was built for), and every cast once a box of
// its layers has changed (the world counts those changes), goes to the world itself.
//
// sureHits goes further: over a whole run of x along one line it tells, without a cast, where a
// cast surely meets a box (well inside a box's sides, see VerticalSpans).
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/physics/OrientedBox.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class PhysicsWorld;

class VerticalCastMap {
public:
    // A run of x, both ends included.
    struct Span {
        double from, to;
    };

    // Takes the boxes that the world's casts on `layerMask` meet now and whose bounds reach into
    // [minX, maxX] in x and [minY, maxY] in height: it holds the vertical segments within those.
    void build(PhysicsWorld& world, uint32_t layerMask, float minX, float maxX, float minY = -INFINITY,
               float maxY = INFINITY);
    void clear();
    // Built, and no box of its layers has changed since.
    bool current() const { return world_ && worldChanges() == changes_; }

    // PhysicsWorld::lineCast(start, end, hit, layerMask); false with an empty hit before build.
    bool lineCast(const Vector3& start, const Vector3& end, RaycastHit& hit);

    // Where a segment from (x, top, z) straight down to (x, bottom, z), x in [fromX, toX], surely
    // meets a box (lineCast says true): sorted spans that neither overlap nor touch. Nothing is
    // claimed where that is in doubt: near a box's sides, off the map's stretch, or once the map
    // is no longer current.
    void sureHits(float z, float top, float bottom, float fromX, float toX, std::vector<Span>& out);

private:
    struct Entry {
        OrientedBox box;
        Aabb bounds;
        uint64_t serial;
        uint32_t id;  // the world's
    };
    // The first entry whose box can reach x or beyond.
    size_t firstReaching(float x) const {
        return static_cast<size_t>(std::lower_bound(reach_.begin(), reach_.end(), x) - reach_.begin());
    }
    uint64_t worldChanges() const;

    PhysicsWorld* world_ = nullptr;
    uint32_t mask_ = 0;
    uint64_t changes_ = 0;
    float minX_ = 0, maxX_ = -1, minY_ = 0, maxY_ = -1;
    std::vector<Entry> entries_;         // by lowest x
    std::vector<float> reach_;           // the highest x of entries_[0..i]
    std::vector<VerticalSpans> probes_;  // per entry, for probeTop_ / probeBottom_
    std::vector<uint8_t> probed_;
    float probeTop_ = 0, probeBottom_ = 0;
    std::vector<uint32_t> ids_;  // kept for its memory
};

}  // namespace platform
