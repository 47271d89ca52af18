#pragma once
// The element generator: populates each patch with obstacles, runs of diamonds and power-ups,
// placed along the patch's checkpoint curve in three lanes 15 units apart, at the height of the
// ground found by a downward line cast.
//
// Elements are never created during a run: at start-up every kind gets a fixed pool of
// instances (an obstacle kind 4f + 1, a power-up kind f + 1, the diamond 11f + 1, f being the
// kind's frequency), which are then moved into place in rotation.
//
// The start patch is populated at start-up (which needs the checkpoints loaded, so this starts
// after CheckPointsMain and PatchesRandomizer); every later patch on the first frame after the
// patch stream has placed it as the next patch.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/Script.h"
#include "run/RunTypes.h"

namespace platform {
class Node;
}

namespace run {

class PowerupsMainController;
class CheckPointsMain;

// A template set in the scene: builds one more instance of an element kind under `parent` and
// returns it. The instance carries the kind's ObstacleScript (obstacles) or PowerupScript
// (power-ups and the diamond), whose `frequency` (and `obstacleAreaType`) the generator reads
// from the first instance it builds.
using ElementTemplate = std::function<platform::Node*(platform::Node* parent)>;

// One element kind and its pool.
struct Element {
    std::vector<platform::Node*> tPrefabHandle;   // the pool
    int iFrequency = 0;                           // weight in the random choice
    ElementType elementType = ElementType::Null;  // how the kind is placed
    int iPrefabHandleIndex = 0;                   // pool position to use next
};

class ElementsGenerator : public platform::Script {
public:
    static constexpr int kExecutionOrder = -10;
    static constexpr uint32_t kGroundLayerMask = 0x200;  // layer 9: walkable surfaces
    // A main-sequence draw that places nothing still moves on by this much, so population ends.
    static constexpr float kEmptyGroupLength = 0.05f;
    // The least a group (with its gap) moves the location on.
    static constexpr float kMinGroupLength = 0.01f;

    ElementsGenerator();

    std::vector<ElementTemplate> obstaclePrefabs;
    std::vector<ElementTemplate> powerupPrefabs;
    ElementTemplate currencyPrefab;
    std::vector<Element> elements;                   // obstacles, then power-ups, then the diamond last
    platform::Node* tPrefabHandlesParent = nullptr;  // "PFHandlesGroup"
    int iObstacleCount = 0;
    int iPowerupCount = 0;
    int iTotalCount = 0;
    PowerupsMainController* hPowerupsMainController = nullptr;
    CheckPointsMain* hCheckPointsMain = nullptr;
    float fDefaultIncrement = 0.05f;
    int iLastPowerupGenerated = 0;
    int iForcePowerupGeneration = 2;
    bool bPowerupPlaced = false;
    float baseGapLevel = 0.01f;
    bool bGenerateElements = false;
    // Start-up reseeds the engine's generator from the local time of day, so every run lays a
    // new track. Replays and tests that seed the generator themselves turn this off.
    bool bSeedFromClock = true;

    void start() override;
    void update() override;

    // Asks for the next patch to be populated on the next frame.
    void generateElements();

private:
    friend struct ElementsGeneratorProbe;  // tests

    float generateElements(int elementNumber, float fLocation, bool bStartPatch);
    platform::Vector3 getPosition(float fLocation, bool bStartPatch);
    platform::RaycastHit getHitInfo(const platform::Vector3& v3Position);
    void instantiateElement(int elementNumber, const platform::Vector3& v3Position, float CurrentAngle,
                            const platform::Vector3& hitInfoNormal);
    int getRandomElement();
    void setPrefabHandlers();

    void populate(float fStart, bool bStartPatch);
    void buildPool(Element& element, const ElementTemplate& prefab, bool bObstacle, int iFactor);
    bool isPowerupKind(int k) const;
    void placeOn(int k, float fLocation, bool bStartPatch, float fLaneOffset);
};

}  // namespace run
