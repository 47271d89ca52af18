#pragma once
// The element generator: populates each patch with obstacles, runs of diamonds and power-ups,
// placed along the patch's checkpoint curve in three lanes 15 units apart, at the height of the
// ground found by a downward line cast.
//
// Elements are never created during a run: at start-up every kind gets a fixed pool of
// instances, which are then moved into place in rotation. A pool is sized from the content's
// own use: before the pools are built, the placement rules run dry (counting, with a private
// random generator, over many pieces) and each kind gets what three pieces in a row used at
// most, with a margin. Three pieces hold every element that can still be ahead of the runner
// or in view when the next piece is populated (the one behind, whose late groups reach onto
// the current one, the current one and the new one), so the rotation never takes back an
// element the player can see.
//
// Obstacles stand only where the ground runs on from 70 units behind them to 110 ahead: none
// floats over a gap, and there is room to come down from a jump over a gap and answer the
// obstacle, or to answer it and take off for the gap.
//
// Obstacles that follow each other in a lane keep 45 units of road between them.
//
// Elements never overlap: every placement's footprint (the kind's renderers and colliders,
// turned with it) is checked against the footprints already placed on this piece and the end
// of the one before, and a placement that would overlap one is left out.
//
// The magnet comes by weight as any kind does, and when three pieces in a row brought none, the
// first draw of a piece is forced onto it; either way it lies at a random spot of its piece.
//
// The start patch is populated at start-up (which needs the checkpoints loaded, so this starts
// after CheckPointsMain and PatchesRandomizer); every later patch on the first frame after the
// patch stream has placed it as the next patch.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/VerticalCastMap.h"
#include "platform/scene/Script.h"
#include "run/PatchCheckpoints.h"
#include "run/RunTypes.h"

namespace platform {
class Node;
}

namespace run {

class PowerupsMainController;
class PowerupScript;
class CheckPointsMain;
class InGameScript;
class ControllerScript;

// A template set in the scene: builds one more instance of an element kind under `parent` and
// returns it. The instance carries the kind's ObstacleScript (obstacles) or PowerupScript
// (power-ups and the diamond), whose `frequency` (and `obstacleAreaType`) the generator reads
// from the first instance it builds.
using ElementTemplate = std::function<platform::Node*(platform::Node* parent)>;

// One element kind and its pool.
struct Element {
    // Raw: pooled in the game scene, never freed during a run.
    std::vector<platform::Node*> tPrefabHandle;   // the pool
    std::vector<PowerupScript*> hPowerupScripts;  // each instance's PowerupScript (or null)
    int iFrequency = 0;                           // weight in the random choice
    ElementType elementType = ElementType::Null;  // how the kind is placed
    int iPrefabHandleIndex = 0;                   // pool position to use next
    // Footprint on the ground around the element's position (x along its own forward, z
    // across), half extents, from its renderers and colliders.
    float fHalfLength = 0, fHalfWidth = 0;
};

class ElementsGenerator : public platform::Script {
public:
    static constexpr int kExecutionOrder = -10;
    // A main-sequence draw that places nothing still moves on by this much, so population ends.
    static constexpr float kEmptyGroupLength = 0.05f;
    // The least a group (with its gap) moves the location on.
    static constexpr float kMinGroupLength = 0.01f;

    ElementsGenerator();

    std::vector<ElementTemplate> obstaclePrefabs;
    std::vector<ElementTemplate> powerupPrefabs;
    ElementTemplate currencyPrefab;
    std::vector<Element> elements;  // obstacles, then power-ups, then the diamond last
    // Raw: peers in the game scene, looked up at start; they go with the scene, never during a run.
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

    // Pool sizing: pieces the dry run populates, and the margin on the most three of them used.
    static constexpr int kDryRunPieces = 400;
    static constexpr float kPoolMargin = 1.25f;
    static constexpr int kPoolExtra = 2;
    // How far behind the runner an element can still be in view (the camera follows from about
    // 45 units back).
    static constexpr float kInViewBehind = 60.0f;

    // Diagnostics: pooled elements taken back while still ahead of the runner or in view (a pool
    // too small; logged), and placements left out because they would overlap another element.
    int iTakenBackInView = 0;
    int iOverlapsLeftOut = 0;
    int iNearGapLeftOut = 0;  // obstacles kept off the stretch around a gap
    // That stretch: from this far behind an obstacle to this far ahead of it there must be
    // ground (a jump over a gap takes off about 40 before it and comes down up to 60 beyond).
    static constexpr float kGapClearBehind = 70.0f;
    static constexpr float kGapClearAhead = 110.0f;
    static constexpr float kGapProbeStep = 10.0f;
    // Obstacles in one lane keep this much road between them, so each can be answered on its own
    // (a slide ended or a jump come down before the next one is there).
    static constexpr float kObstacleSpacing = 45.0f;
    // Placements so far, by kind (for the measured mix).
    std::vector<int> placedByKind;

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
    void populateNext();
    platform::Node* buildFirst(Element& element, const ElementTemplate& prefab, bool bObstacle);
    void fillPool(Element& element, const ElementTemplate& prefab, int count);
    std::vector<int> poolSizesFromUse();
    bool isPowerupKind(int k) const;
    void placeOn(int k, float fLocation, bool bStartPatch, float fLaneOffset);
    platform::Random& rng() { return *random_; }

    // A footprint placed on the ground, world x and z.
    struct Footprint {
        float minX, maxX, minZ, maxZ;
        bool obstacle = false;
    };
    Footprint footprintOf(const Element& e, const platform::Vector3& at, float yawDegrees) const;
    bool nearGap(const platform::Vector3& at);
    // The ground casts of a population go through a map of the piece's ground (same answers).
    void mapGround(bool bStartPatch);
    bool castDown(const platform::Vector3& from, const platform::Vector3& to, platform::RaycastHit& hit);

    platform::Random* random_ = &platform::Random::global();
    // "Player" and its scripts, handed to the pooled items.
    // Raw: they go with the game scene, never during a run.
    platform::Node* player_ = nullptr;
    InGameScript* playerSession_ = nullptr;
    PowerupsMainController* playerPowerups_ = nullptr;
    ControllerScript* playerController_ = nullptr;
    std::vector<Footprint> occupied_;  // by lowest x
    float longestFootprint_ = 0;       // the longest in x of any placed so far
    // The point the path gave for the location asked for last, while a population runs.
    struct Asked {
        bool valid = false, start = false;
        uint32_t bits = 0;
        platform::Vector3 point;
    };
    Asked asked_;
    bool populating_ = false;
    // The curve of the piece being populated, as the path holds it.
    CatmullRomCurve curve_;
    static constexpr int kCurrentCurve = 1, kNextCurve = 2;
    int curveOf_ = 0;  // which of the path's curves curve_ is, while a population runs
    platform::VerticalCastMap groundMap_;
    std::vector<platform::VerticalCastMap::Span> sureGround_;
    // Dry run: placements are counted, not made.
    bool bCounting_ = false;
    std::vector<int> counted_;
    std::vector<bool> warnedTakenBack_;
    unsigned long long requestFrame_ = ~0ull;  // the frame that asked for the next population
};

}  // namespace run
