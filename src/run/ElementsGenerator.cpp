#include "run/ElementsGenerator.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/CheckPointsMain.h"
#include "run/ObstacleScript.h"
#include "run/PowerupScript.h"
#include "run/PowerupsMainController.h"

namespace run {

using platform::Node;
using platform::RaycastHit;
using platform::Vector3;

namespace {

platform::Random& rng() { return platform::Random::global(); }

// Lane offsets along world z, by a uniform draw in [0, 3).
float laneOffset(int r) { return r == 0 ? 15.0f : (r == 1 ? -15.0f : 0.0f); }

// The local time of day as hour * minute * second (0 when any of them is 0).
uint64_t clockSeed() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<uint64_t>(local.tm_hour) * static_cast<uint64_t>(local.tm_min) *
           static_cast<uint64_t>(local.tm_sec);
}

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
    if (bSeedFromClock) rng().setSeed(clockSeed());
    setPrefabHandlers();

    hPowerupsMainController = node()->getComponent<PowerupsMainController>();
    Node* player = node()->engine()->find("Player");
    hCheckPointsMain = player ? player->getComponent<CheckPointsMain>() : nullptr;
    if (!hCheckPointsMain) platform::Log::error("ElementsGenerator: no CheckPointsMain on \"Player\"");
    if (!hPowerupsMainController)
        platform::Log::error("ElementsGenerator: no PowerupsMainController on '" + node()->name() + "'");

    populate(0.2f, true);
}

void ElementsGenerator::update() {
    // Runs whether or not the run is frozen: a patch placed just before a pause still fills.
    if (!bGenerateElements) return;
    baseGapLevel = std::max(baseGapLevel - 0.01f, 0.0f);
    bGenerateElements = false;
    bPowerupPlaced = false;
    iLastPowerupGenerated += 1;
    populate(0.0f, false);
}

void ElementsGenerator::generateElements() { bGenerateElements = true; }

void ElementsGenerator::populate(float fStart, bool bStartPatch) {
    // Every group moves the location on (by 0.03 at least with the usual increments); the floor
    // keeps population finite even with the increment or the gap tuned to 0 or below.
    float loc = fStart;
    do {
        const int k = getRandomElement();
        loc = loc + std::max(generateElements(k, loc, bStartPatch) + baseGapLevel, kMinGroupLength);
    } while (loc < 0.99f);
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
    if (isPowerupKind(k)) bPowerupPlaced = true;
    return k;
}

Vector3 ElementsGenerator::getPosition(float fLocation, bool bStartPatch) {
    if (!hCheckPointsMain) return Vector3{};
    return bStartPatch ? hCheckPointsMain->getCurrentWSPointBasedOnPercent(fLocation)
                       : hCheckPointsMain->getNextWSPointBasedOnPercent(fLocation);
}

RaycastHit ElementsGenerator::getHitInfo(const Vector3& v3Position) {
    RaycastHit hit;
    // A miss leaves the record all zeros, so the element sits at height 0.
    platform::Physics::lineCast(v3Position + Vector3(0, 100, 0), v3Position + Vector3(0, -100, 0), hit,
                                kGroundLayerMask);
    return hit;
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
        case ElementType::Powerup:
            // Drawn for the main sequence (the forced choice always is): put it in a random lane
            // rather than lose it.
            placeOn(elementNumber, loc, bStartPatch, laneOffset(rng().range(0, 3)));
            return fDefaultIncrement;
        case ElementType::Null:
        default: return kEmptyGroupLength;
    }
}

void ElementsGenerator::instantiateElement(int elementNumber, const Vector3& v3Position, float CurrentAngle,
                                           const Vector3& hitInfoNormal) {
    (void)hitInfoNormal;  // elements stand upright whatever the ground's slope
    if (elementNumber < 0 || elementNumber >= iTotalCount || elementNumber >= static_cast<int>(elements.size())) return;
    Element& e = elements[elementNumber];
    if (e.tPrefabHandle.empty()) return;
    if (e.iPrefabHandleIndex < 0 || e.iPrefabHandleIndex >= static_cast<int>(e.tPrefabHandle.size()))
        e.iPrefabHandleIndex = 0;
    Node* instance = e.tPrefabHandle[e.iPrefabHandleIndex];
    e.iPrefabHandleIndex = (e.iPrefabHandleIndex + 1) % static_cast<int>(e.tPrefabHandle.size());
    if (!instance) return;
    instance->setActive(true);
    instance->setPosition(v3Position);
    instance->setLocalEulerAngles(Vector3(0.0f, CurrentAngle, 0.0f));
    if (elementNumber >= iObstacleCount)
        if (auto* pu = instance->getComponent<PowerupScript>()) pu->initPowerupScript();
}

void ElementsGenerator::setPrefabHandlers() {
    tPrefabHandlesParent = node()->engine()->find("PFHandlesGroup");
    if (!tPrefabHandlesParent) {
        platform::Log::error("ElementsGenerator: no \"PFHandlesGroup\" in the scene; creating one");
        tPrefabHandlesParent = node()->engine()->createNode("PFHandlesGroup");
    }
    elements.assign(static_cast<size_t>(iTotalCount), Element{});
    for (int i = 0; i < iObstacleCount; ++i) buildPool(elements[i], obstaclePrefabs[i], true, 4);
    for (int j = 0; j < iPowerupCount; ++j) {
        elements[iObstacleCount + j].elementType = ElementType::Powerup;
        buildPool(elements[iObstacleCount + j], powerupPrefabs[j], false, 1);
    }
    elements.back().elementType = ElementType::Currency;
    buildPool(elements.back(), currencyPrefab, false, 11);
}

void ElementsGenerator::buildPool(Element& element, const ElementTemplate& prefab, bool bObstacle, int iFactor) {
    element.iPrefabHandleIndex = 0;
    element.iFrequency = 0;
    if (!prefab) {
        platform::Log::error("ElementsGenerator: an element template is missing");
        return;
    }
    auto make = [&]() -> Node* {
        Node* instance = prefab(tPrefabHandlesParent);
        if (!instance) return nullptr;
        if (instance->parent() != tPrefabHandlesParent) instance->setParent(tPrefabHandlesParent);
        instance->setPosition(Vector3(-100.0f, 0.0f, 0.0f));
        instance->setRotation(platform::Quaternion::identity());
        element.tPrefabHandle.push_back(instance);
        return instance;
    };
    // The first instance stands for the template: its script says how often the kind comes.
    Node* first = make();
    if (!first) {
        platform::Log::error("ElementsGenerator: an element template built nothing");
        return;
    }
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
    const int count = iFactor * std::max(element.iFrequency, 0) + 1;
    for (int i = 1; i < count; ++i)
        if (!make()) break;
}

}  // namespace run
