/*
 * Keeps the track going along x by rotating pieces through the roles previous, current and next.
 * start() borrows the first two, createNewPatch() shifts the roles and borrows another, and
 * update() hands the previous piece back once the runner is well past it. iCurrentPNum links the
 * last two: createNewPatch() places the new piece from it, so it has to run before update() raises
 * the number for the same crossing.
 */
#include "run/PatchesRandomizer.h"

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/CheckPointsMain.h"
#include "run/ElementsGenerator.h"
#include "run/InGameScript.h"
#include "run/PatchManager.h"

namespace run {

using platform::Node;
using platform::Quaternion;
using platform::Vector3;

PatchesRandomizer::PatchesRandomizer() {
    executionOrder = kExecutionOrder;
    fPatchDistance = 3000.0f;
    iCurrentPNum = 1;
}

void PatchesRandomizer::start() {
    fPreviousTotalDistance = 0.0f;
    iCurrentPNum = 1;
    Node* own = node();
    hInGameScript = own->getComponent<InGameScript>();
    hCheckPointsMain = own->getComponent<CheckPointsMain>();
    hElementsGenerator = own->getComponent<ElementsGenerator>();
    hPatchManager = patchManager ? patchManager->getComponent<PatchManager>() : nullptr;
    if (!hPatchManager) platform::Log::error("PatchesRandomizer: no PatchManager on the node set as patchManager");
    if (!hInGameScript) platform::Log::error("PatchesRandomizer: no InGameScript on '" + own->name() + "'");

    instantiateStartPatch();
    // Until the first shift both names mean the start piece, and createNewPatch() then assigns
    // that same piece as previous.
    goPreviousPatch = goCurrentPatch;
    tPlayer = own->engine()->find("Player");

    if (hCheckPointsMain) {
        hCheckPointsMain->setChildGroups();
        hCheckPointsMain->SetCurrentPatchCPs();
        hCheckPointsMain->SetNextPatchCPs();
    } else {
        platform::Log::error("PatchesRandomizer: no CheckPointsMain on '" + own->name() + "'");
    }
}

void PatchesRandomizer::update() {
    // Without the session controller the run cannot say it is frozen; the stream keeps going.
    if (hInGameScript && hInGameScript->isGamePaused()) return;
    if (!tPlayer) return;
    // With pieces 3000 long, number 1 gives 3100 and number 2 gives 6100. The extra 100 keeps the
    // finished piece active until the runner has left its end behind.
    if (tPlayer->position().x > static_cast<float>(iCurrentPNum) * fPatchDistance + 100.0f) {
        if (hPatchManager) hPatchManager->ReleasePatch(goPreviousPatch);
        iCurrentPNum += 1;
    }
}

Node* PatchesRandomizer::borrowPatch() { return hPatchManager ? hPatchManager->GetPatchRandom() : nullptr; }

void PatchesRandomizer::instantiateStartPatch() {
    goCurrentPatch = borrowPatch();
    if (goCurrentPatch) {
        goCurrentPatch->setPosition(Vector3(0.0f, 0.0f, 0.0f));
        goCurrentPatch->setRotation(Quaternion::identity());
    }
    goNextPatch = borrowPatch();
    if (goNextPatch) {
        // The same spot as fPatchDistance times 1 with the default length, directly after the
        // start piece.
        goNextPatch->setPosition(Vector3(3000.0f, 0.0f, 0.0f));
        goNextPatch->setRotation(Quaternion::identity());
    }
}

void PatchesRandomizer::instantiateNextPatch() {
    goNextPatch = borrowPatch();
    if (goNextPatch) {
        // While the number is 1 the new piece goes to 6000, behind those at 0 and 3000; at number
        // 2 it goes to 9000.
        goNextPatch->setPosition(Vector3(fPatchDistance * static_cast<float>(iCurrentPNum + 1), 0.0f, 0.0f));
        goNextPatch->setRotation(Quaternion::identity());
    }
}

void PatchesRandomizer::createNewPatch() {
    // The shift must run in this order, because each assignment overwrites the role that the one
    // before it has just read.
    goPreviousPatch = goCurrentPatch;
    goCurrentPatch = goNextPatch;
    instantiateNextPatch();
    if (hCheckPointsMain) hCheckPointsMain->setChildGroups();
    // Still the finished patch's length: the checkpoint path loads the new one after this.
    fPreviousTotalDistance += CheckPointsMain::fPathLength;
    // Elements are generated last, when the roles have shifted and the new piece is in position.
    if (hElementsGenerator) hElementsGenerator->generateElements();
}

}  // namespace run
