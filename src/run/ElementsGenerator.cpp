#include "run/ElementsGenerator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/CheckPointsMain.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/ObstacleScript.h"
#include "run/PatchCheckpoints.h"
#include "run/PowerupScript.h"
#include "run/PowerupsMainController.h"
#include "run/RunLayers.h"

namespace run {

using platform::Node;
using platform::RaycastHit;
using platform::Vector3;

namespace {

// Seed of the dry run that sizes the pools: the same pools in every run.
constexpr uint64_t kDryRunSeed = 0x5eed'0f'9001ull;

// Grows `b` by the box around another one.
void grow(platform::Bounds& b, bool& any, const Vector3& lo, const Vector3& hi) {
    if (!any) {
        b.min = lo;
        b.max = hi;
        any = true;
        return;
    }
    b.min = Vector3(std::min(b.min.x, lo.x), std::min(b.min.y, lo.y), std::min(b.min.z, lo.z));
    b.max = Vector3(std::max(b.max.x, hi.x), std::max(b.max.y, hi.y), std::max(b.max.z, hi.z));
}

// World bounds of everything an instance shows or collides with.
void subtreeBounds(Node* n, platform::Bounds& b, bool& any) {
    if (auto* r = n->getComponent<platform::MeshRenderer>()) {
        platform::Bounds w = r->worldBounds();
        grow(b, any, w.min, w.max);
    }
    if (auto* box = n->getComponent<platform::BoxCollider>()) {
        auto w = box->worldBounds();
        grow(b, any, w.min, w.max);
    }
    for (size_t i = 0; i < n->childCount(); ++i) subtreeBounds(n->child(i), b, any);
}

// Lane offsets along world z, by a uniform draw in [0, 3).
float laneOffset(int r) { return r == 0 ? 15.0f : (r == 1 ? -15.0f : 0.0f); }

}  // namespace

ElementsGenerator::ElementsGenerator() {
    executionOrder = kExecutionOrder;
    fDefaultIncrement = 0.05f;
    iForcePowerupGeneration = 2;
    baseGapLevel = 0.01f;
    iLastPowerupGenerated = 0;
}

void ElementsGenerator::start() {
    iObstacleCount = static_cast<int>(obstaclePrefabs.size());
    iPowerupCount = static_cast<int>(powerupPrefabs.size());
    iTotalCount = iObstacleCount + iPowerupCount + 1;
    bGenerateElements = true;
    bPowerupPlaced = true;  // the start patch gets no power-up
    Node* player = node()->engine()->find("Player");
    player_ = player;
    if (player) {
        playerSession_ = player->getComponent<InGameScript>();
        playerPowerups_ = player->getComponent<PowerupsMainController>();
        playerController_ = player->getComponent<ControllerScript>();
    }
    setPrefabHandlers();

    hPowerupsMainController = node()->getComponent<PowerupsMainController>();
    hCheckPointsMain = player ? player->getComponent<CheckPointsMain>() : nullptr;
    if (!hCheckPointsMain) platform::Log::error("ElementsGenerator: no CheckPointsMain on \"Player\"");
    if (!hPowerupsMainController)
        platform::Log::error("ElementsGenerator: no PowerupsMainController on '" + node()->name() + "'");

    populate(0.2f, true);
}

void ElementsGenerator::update() {
    // Runs whether or not the run is frozen: a patch placed just before a pause still fills.
    if (!bGenerateElements) return;
    // Not in the frame that placed the piece: that one already turns the whole piece on and
    // brings its boxes into the physics world, and the two together made the longest frames.
    if (node()->engine()->time().frameCount == requestFrame_) return;
    populateNext();
}

void ElementsGenerator::populateNext() {
    baseGapLevel = std::max(baseGapLevel - 0.01f, 0.0f);
    bGenerateElements = false;
    bPowerupPlaced = false;
    iLastPowerupGenerated += 1;
    populate(0.0f, false);
}

void ElementsGenerator::generateElements() {
    bGenerateElements = true;
    requestFrame_ = node()->engine()->time().frameCount;
}

void ElementsGenerator::populate(float fStart, bool bStartPatch) {
    if (!bCounting_) {
        mapGround(bStartPatch);
        // Footprints that end before this piece begins cannot meet anything placed on it.
        const float start = getPosition(0.0f, bStartPatch).x;
        std::erase_if(occupied_, [&](const Footprint& f) { return f.maxX < start - 1.0f; });
    }
    // Every group moves the location on (by 0.03 at least with the usual increments); the floor
    // keeps population finite even with the increment or the gap tuned to 0 or below.
    float loc = fStart;
    // Only the population itself asks the path for points while it runs.
    populating_ = true;
    asked_.valid = false;
    do {
        const int k = getRandomElement();
        loc = loc + std::max(generateElements(k, loc, bStartPatch) + baseGapLevel, kMinGroupLength);
    } while (loc < 0.99f);
    populating_ = false;
    asked_.valid = false;
    curveOf_ = 0;  // the path may load other points before the next population
}

bool ElementsGenerator::isPowerupKind(int k) const {
    return k >= 0 && k < static_cast<int>(elements.size()) && elements[k].elementType == ElementType::Powerup;
}

int ElementsGenerator::getRandomElement() {
    const bool active = hPowerupsMainController && hPowerupsMainController->isPowerupActive();
    // Highest weighted score wins; a later kind must beat it strictly; none above 0 gives 0.
    auto draw = [this](int from, int to, bool skipPowerups) {
        int best = 0;
        float bestScore = 0.0f;
        for (int i = from; i < to && i < static_cast<int>(elements.size()); ++i) {
            if (skipPowerups && elements[i].elementType == ElementType::Powerup) continue;
            const float score = static_cast<float>(elements[i].iFrequency) * rng().value();
            if (score > bestScore) {
                bestScore = score;
                best = i;
            }
        }
        return best;
    };
    int k;
    if (iLastPowerupGenerated > iForcePowerupGeneration && !active && !bPowerupPlaced) {
        k = draw(iObstacleCount, iObstacleCount + iPowerupCount, false);
        iLastPowerupGenerated = 0;
    } else {
        k = draw(0, iTotalCount, active || bPowerupPlaced);
    }
    if (isPowerupKind(k)) {
        bPowerupPlaced = true;
        // Counts pieces since the last power-up of any kind, not since the last forced one, so
        // the forced choice only fills a long drought and brings no fixed beat of its own.
        iLastPowerupGenerated = 0;
    }
    return k;
}

Vector3 ElementsGenerator::getPosition(float fLocation, bool bStartPatch) {
    if (!hCheckPointsMain || bCounting_) return Vector3{};
    // The point asked for just before (a diamond and then its companion): the path's heading
    // still is the one there, and the point is the same.
    const uint32_t bits = std::bit_cast<uint32_t>(fLocation);
    if (asked_.valid && asked_.bits == bits && asked_.start == bStartPatch) return asked_.point;
    if (curveOf_ != (bStartPatch ? kCurrentCurve : kNextCurve))
        return bStartPatch ? hCheckPointsMain->getCurrentWSPointBasedOnPercent(fLocation)
                           : hCheckPointsMain->getNextWSPointBasedOnPercent(fLocation);
    // What the path's own getCurrent/NextWSPointBasedOnPercent does (the same curve to the bit,
    // its sections worked out once for the population): the heading from the points a
    // thousandth before and after, then the point itself.
    hCheckPointsMain->WaypointAngle =
        foldedHeading(curve_.point(fLocation + 0.001f) - curve_.point(fLocation - 0.001f));
    const Vector3 p = curve_.point(fLocation);
    asked_ = {populating_, bStartPatch, bits, p};
    return p;
}

RaycastHit ElementsGenerator::getHitInfo(const Vector3& v3Position) {
    RaycastHit hit;
    if (bCounting_) return hit;
    // A miss leaves the record all zeros, so the element sits at height 0.
    castDown(v3Position + Vector3(0, 100, 0), v3Position + Vector3(0, -100, 0), hit);
    return hit;
}

void ElementsGenerator::mapGround(bool bStartPatch) {
    // The piece's ground stands still while it is populated: every cast of the population (the
    // elements' ground and the look for gaps) asks a map of it instead of the whole world.
    groundMap_.clear();
    curveOf_ = 0;
    if (!hCheckPointsMain) return;
    const std::vector<Vector3>& points =
        bStartPatch ? hCheckPointsMain->CPPositions : hCheckPointsMain->NextCPPositions;
    curve_.assign(points);
    curveOf_ = bStartPatch ? kCurrentCurve : kNextCurve;
    if (points.empty()) return;
    float lo = points.front().x, hi = lo, low = 0.0f, high = 0.0f;
    for (const Vector3& p : points) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    // Late groups lie a little past the curve's end, and the look for gaps reaches further. Every
    // cast spans 100 above and below the curve (or height 0, for the gaps).
    constexpr float kPad = 20.0f;
    groundMap_.build(node()->engine()->system<platform::PhysicsWorld>(), RunLayers::kGroundMask,
                     lo - kGapClearBehind - kPad, hi + 0.15f * (hi - lo) + kGapClearAhead + kPad, low - 100.0f,
                     high + 100.0f);
}

bool ElementsGenerator::castDown(const Vector3& from, const Vector3& to, RaycastHit& hit) {
    if (groundMap_.current()) return groundMap_.lineCast(from, to, hit);
    return node()->engine()->system<platform::PhysicsWorld>().lineCast(from, to, hit, RunLayers::kGroundMask);
}

void ElementsGenerator::placeOn(int k, float fLocation, bool bStartPatch, float fLaneOffset) {
    const Vector3 p = getPosition(fLocation, bStartPatch);
    const float angle = hCheckPointsMain ? -hCheckPointsMain->getWaypointAngle() : 0.0f;
    const RaycastHit hit = getHitInfo(Vector3(p.x, p.y, p.z + fLaneOffset));
    instantiateElement(k, Vector3(p.x, hit.point.y, p.z + fLaneOffset), angle, hit.normal);
}

float ElementsGenerator::generateElements(int elementNumber, float fLocation, bool bStartPatch) {
    if (elementNumber < 0 || elementNumber >= static_cast<int>(elements.size())) return kEmptyGroupLength;
    float loc = fLocation;
    switch (elements[elementNumber].elementType) {
        case ElementType::SingleLaneObstacle: {
            int i = 0;
            do {
                const float lane = laneOffset(rng().range(0, 3));
                const int r = rng().range(0, 3);
                const float param = r == 0 ? loc + 0.05f : (r == 1 ? loc + 0.10f : loc);
                const Vector3 p = getPosition(param, bStartPatch);
                const float angle = hCheckPointsMain ? -hCheckPointsMain->getWaypointAngle() : 0.0f;
                // The ground is found under the centre line, whatever the lane.
                const RaycastHit hit = getHitInfo(p);
                instantiateElement(elementNumber, Vector3(p.x, hit.point.y, p.z + lane), angle, hit.normal);
                i += 1;
            } while (i < rng().range(1, 9));
            return 3.0f * fDefaultIncrement;
        }
        case ElementType::MultiLaneObstacle: placeOn(elementNumber, loc, bStartPatch, 0.0f); return 0.05f;
        case ElementType::Currency: {
            const int r = rng().range(0, 3);
            const float lane = laneOffset(r);
            const float others[3][2] = {{0.0f, -15.0f}, {15.0f, 0.0f}, {-15.0f, 15.0f}};
            const int n = rng().range(3, 7);
            const int diamond = iTotalCount - 1;
            for (int j = 1; j <= n; ++j) {
                placeOn(diamond, loc, bStartPatch, lane);
                const int k2 = getRandomElement();
                const ElementType t2 = elements[k2].elementType;
                if (t2 != ElementType::MultiLaneObstacle && t2 != ElementType::Null)
                    placeOn(k2, loc, bStartPatch, others[r][rng().range(0, 2)]);
                loc += 0.01f;
                if (loc >= 1.0f) break;
            }
            return static_cast<float>(n) * 0.01f;
        }
        case ElementType::Powerup: {
            // Drawn for the main sequence (the forced choice always is, at a piece's first
            // draw): put it at a random spot further on in the piece, in a random lane, rather
            // than lose it or have it open the piece at the same place every time.
            const float from = std::max(loc, 0.1f);
            const float at = from < 0.9f ? rng().range(from, 0.9f) : loc;
            placeOn(elementNumber, at, bStartPatch, laneOffset(rng().range(0, 3)));
            return fDefaultIncrement;
        }
        case ElementType::Null:
        default: return kEmptyGroupLength;
    }
}

bool ElementsGenerator::nearGap(const Vector3& at) {
    // The ground is probed every kGapProbeStep along the obstacle's line. A probe well inside a
    // slab of the ground surely meets it, and the map says where that is over the whole stretch
    // at once: only the probes it is not sure of (near a slab's end, or over a gap) are cast.
    const float first = at.x - kGapClearBehind, last = at.x + kGapClearAhead;
    groundMap_.sureHits(at.z, 100.0f, -100.0f, first, last, sureGround_);
    if (!sureGround_.empty() && sureGround_.front().from <= first && sureGround_.front().to >= last) return false;
    size_t s = 0;
    for (float d = -kGapClearBehind; d <= kGapClearAhead; d += kGapProbeStep) {
        const float x = at.x + d;
        while (s < sureGround_.size() && sureGround_[s].to < x) ++s;
        if (s < sureGround_.size() && sureGround_[s].from <= x) continue;
        RaycastHit hit;
        const Vector3 p(x, 0.0f, at.z);
        if (!castDown(p + Vector3(0, 100, 0), p + Vector3(0, -100, 0), hit)) return true;
    }
    return false;
}

ElementsGenerator::Footprint ElementsGenerator::footprintOf(const Element& e, const Vector3& at,
                                                            float yawDegrees) const {
    const float r = yawDegrees * platform::kDeg2Rad;
    const float c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    const float hx = c * e.fHalfLength + s * e.fHalfWidth, hz = s * e.fHalfLength + c * e.fHalfWidth;
    return {at.x - hx, at.x + hx, at.z - hz, at.z + hz};
}

void ElementsGenerator::instantiateElement(int elementNumber, const Vector3& v3Position, float CurrentAngle,
                                           const Vector3& hitInfoNormal) {
    (void)hitInfoNormal;  // elements stand upright whatever the ground's slope
    if (elementNumber < 0 || elementNumber >= iTotalCount || elementNumber >= static_cast<int>(elements.size())) return;
    if (bCounting_) {
        counted_[elementNumber] += 1;
        return;
    }
    Element& e = elements[elementNumber];
    if (e.tPrefabHandle.empty()) return;
    // A spot another element already takes is left empty. (Looked at first: it is cheap, and a
    // placement left out here needs no look at the ground.)
    Footprint f = footprintOf(e, v3Position, CurrentAngle);
    f.obstacle = elementNumber < iObstacleCount;
    // The footprints are kept by their lowest x: only those that start at most the longest one's
    // length (and the spacing, and a unit for rounding) before this one can reach it. Placements
    // mostly go on along the piece, so the look starts from the last.
    const float lowest = f.minX - kObstacleSpacing - longestFootprint_ - 1.0f - 1e-6f * std::fabs(f.minX);
    auto from = occupied_.end();
    while (from != occupied_.begin() && !((from - 1)->minX < lowest)) --from;
    for (auto o = from; o != occupied_.end() && o->minX < f.maxX + kObstacleSpacing; ++o) {
        const float pad = f.obstacle && o->obstacle ? kObstacleSpacing : 0.0f;
        if (f.minX - pad < o->maxX && o->minX < f.maxX + pad && f.minZ < o->maxZ && o->minZ < f.maxZ) {
            iOverlapsLeftOut += 1;
            return;
        }
    }
    // An obstacle keeps off the stretch around a gap in the ground: over the gap it would float,
    // and just before it (or just beyond) it leaves no room to answer both it and the gap.
    if (elementNumber < iObstacleCount && nearGap(v3Position)) {
        iNearGapLeftOut += 1;
        return;
    }
    // (A footprint at no number overlaps nothing; it goes last, where it leaves the order be.)
    auto spot = occupied_.end();
    while (!std::isnan(f.minX) && spot != occupied_.begin() && !((spot - 1)->minX < f.minX)) --spot;
    occupied_.insert(spot, f);
    longestFootprint_ = std::max(longestFootprint_, f.maxX - f.minX);
    if (e.iPrefabHandleIndex < 0 || e.iPrefabHandleIndex >= static_cast<int>(e.tPrefabHandle.size()))
        e.iPrefabHandleIndex = 0;
    const size_t at = static_cast<size_t>(e.iPrefabHandleIndex);
    Node* instance = e.tPrefabHandle[at];
    e.iPrefabHandleIndex = (e.iPrefabHandleIndex + 1) % static_cast<int>(e.tPrefabHandle.size());
    if (!instance) return;
    // Looked up once, when the pool was filled.
    PowerupScript* script = at < e.hPowerupScripts.size() ? e.hPowerupScripts[at] : nullptr;
    if (elementNumber < static_cast<int>(placedByKind.size())) placedByKind[elementNumber] += 1;
    // An instance still waiting ahead of the runner (or just behind it, in view) means the pool
    // is too small for the content: it would vanish before the player's eyes.
    if (instance->activeInHierarchy() && instance->position().x > node()->position().x - kInViewBehind) {
        if (!script || script->PUState == 0) {
            iTakenBackInView += 1;
            if (!warnedTakenBack_[elementNumber]) {
                warnedTakenBack_[elementNumber] = true;
                platform::Log::warning("ElementsGenerator: the pool of '" + instance->name() +
                                       "' is too small: an instance still in play was taken back");
            }
        }
    }
    instance->setActive(true);
    instance->setPosition(v3Position);
    instance->setLocalEulerAngles(Vector3(0.0f, CurrentAngle, 0.0f));
    if (elementNumber >= iObstacleCount && script) script->initPowerupScript();
}

void ElementsGenerator::setPrefabHandlers() {
    tPrefabHandlesParent = node()->engine()->find("PFHandlesGroup");
    if (!tPrefabHandlesParent) {
        platform::Log::error("ElementsGenerator: no \"PFHandlesGroup\" in the scene; creating one");
        tPrefabHandlesParent = node()->engine()->createNode("PFHandlesGroup");
    }
    elements.assign(static_cast<size_t>(iTotalCount), Element{});
    placedByKind.assign(static_cast<size_t>(iTotalCount), 0);
    warnedTakenBack_.assign(static_cast<size_t>(iTotalCount), false);
    occupied_.clear();
    occupied_.reserve(1024);
    sureGround_.reserve(64);
    longestFootprint_ = 0;
    // First one instance of every kind: it says how often the kind comes and how it is placed.
    std::vector<const ElementTemplate*> prefabs;
    for (int i = 0; i < iObstacleCount; ++i) {
        buildFirst(elements[i], obstaclePrefabs[i], true);
        prefabs.push_back(&obstaclePrefabs[i]);
    }
    for (int j = 0; j < iPowerupCount; ++j) {
        buildFirst(elements[iObstacleCount + j], powerupPrefabs[j], false);
        elements[iObstacleCount + j].elementType = ElementType::Powerup;
        prefabs.push_back(&powerupPrefabs[j]);
    }
    buildFirst(elements.back(), currencyPrefab, false);
    elements.back().elementType = ElementType::Currency;
    prefabs.push_back(&currencyPrefab);
    // Then the rest of each pool, as many as the content uses.
    const std::vector<int> sizes = poolSizesFromUse();
    for (size_t k = 0; k < elements.size(); ++k)
        if (!elements[k].tPrefabHandle.empty()) fillPool(elements[k], *prefabs[k], sizes[k]);
}

std::vector<int> ElementsGenerator::poolSizesFromUse() {
    // Run the placement rules dry over many pieces with a generator of their own, counting what
    // each piece places of each kind, and leave the run's state as it was.
    platform::Random dry(kDryRunSeed);
    platform::Random* saved = random_;
    const float savedGap = baseGapLevel;
    const bool savedPlaced = bPowerupPlaced, savedGenerate = bGenerateElements;
    const int savedLast = iLastPowerupGenerated;
    random_ = &dry;
    bCounting_ = true;
    const size_t kinds = elements.size();
    std::vector<std::vector<int>> perPiece;
    perPiece.reserve(kDryRunPieces);
    counted_.assign(kinds, 0);
    populate(0.2f, true);
    perPiece.push_back(counted_);
    for (int i = 1; i < kDryRunPieces; ++i) {
        counted_.assign(kinds, 0);
        populateNext();
        perPiece.push_back(counted_);
    }
    bCounting_ = false;
    random_ = saved;
    baseGapLevel = savedGap;
    bPowerupPlaced = savedPlaced;
    bGenerateElements = savedGenerate;
    iLastPowerupGenerated = savedLast;

    std::vector<int> sizes(kinds, 1);
    for (size_t k = 0; k < kinds; ++k) {
        int most = 0;
        for (size_t i = 0; i + 2 < perPiece.size(); ++i)
            most = std::max(most, perPiece[i][k] + perPiece[i + 1][k] + perPiece[i + 2][k]);
        sizes[k] = most == 0 ? 1 : static_cast<int>(std::ceil(most * kPoolMargin)) + kPoolExtra;
    }
    return sizes;
}

Node* ElementsGenerator::buildFirst(Element& element, const ElementTemplate& prefab, bool bObstacle) {
    element.iPrefabHandleIndex = 0;
    element.iFrequency = 0;
    if (!prefab) {
        platform::Log::error("ElementsGenerator: an element template is missing");
        return nullptr;
    }
    fillPool(element, prefab, 1);
    Node* first = element.tPrefabHandle.empty() ? nullptr : element.tPrefabHandle.front();
    if (!first) {
        platform::Log::error("ElementsGenerator: an element template built nothing");
        return nullptr;
    }
    // The first instance stands for the template: its script says how often the kind comes.
    if (bObstacle) {
        if (auto* os = first->getComponent<ObstacleScript>()) {
            element.iFrequency = os->frequency;
            element.elementType = os->obstacleAreaType;
        } else {
            platform::Log::error("ElementsGenerator: obstacle '" + first->name() + "' has no ObstacleScript");
            element.elementType = ElementType::Null;
        }
    } else if (auto* ps = first->getComponent<PowerupScript>()) {
        element.iFrequency = ps->frequency;
    } else {
        platform::Log::error("ElementsGenerator: item '" + first->name() + "' has no PowerupScript");
    }
    // Its footprint, standing unturned where instances are made.
    platform::Bounds b;
    bool any = false;
    subtreeBounds(first, b, any);
    const Vector3 at = first->position();
    if (any) {
        element.fHalfLength = std::max(std::fabs(b.min.x - at.x), std::fabs(b.max.x - at.x));
        element.fHalfWidth = std::max(std::fabs(b.min.z - at.z), std::fabs(b.max.z - at.z));
    }
    return first;
}

void ElementsGenerator::fillPool(Element& element, const ElementTemplate& prefab, int count) {
    if (!prefab) return;
    while (static_cast<int>(element.tPrefabHandle.size()) < count) {
        Node* instance = prefab(tPrefabHandlesParent);
        if (!instance) return;
        if (instance->parent() != tPrefabHandlesParent) instance->setParent(tPrefabHandlesParent);
        instance->setPosition(Vector3(-100.0f, 0.0f, 0.0f));
        instance->setRotation(platform::Quaternion::identity());
        // Hundreds of pooled items would each search the scene for the runner when they start.
        auto* pu = instance->getComponent<PowerupScript>();
        if (pu && !pu->tPlayer) {
            pu->tPlayer = player_;
            pu->hInGameScript = playerSession_;
            pu->hPowerupsMainController = playerPowerups_;
            pu->hControllerScript = playerController_;
        }
        element.tPrefabHandle.push_back(instance);
        element.hPowerupScripts.push_back(pu);
    }
}

}  // namespace run
