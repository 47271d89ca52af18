#pragma once
// A minimal track world: "Player" with the checkpoint path and the patch stream, a disabled
// session controller (so tests decide whether the run is frozen), a disabled runner (its
// distance is what the path sets), and a pool of patches with prepared straight curves.
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/CheckPointsMain.h"
#include "run/ControllerScript.h"
#include "run/InGameScript.h"
#include "run/PatchCheckpoints.h"
#include "run/PatchManager.h"
#include "run/PatchesRandomizer.h"

namespace track_test {

using platform::Node;
using platform::Vector3;

// 53 prepared points of a straight centre line from patch-local (0, 0, z0) to (length, 0, z0),
// evenly spaced, with the lead-in and lead-out points continuing the line.
inline std::vector<Vector3> straightPoints(float length, float z0 = 0.0f) {
    std::vector<Vector3> pts;
    const float step = length / 50.0f;
    for (int k = 0; k < 53; ++k) pts.emplace_back(static_cast<float>(k - 1) * step, 0.0f, z0);
    return pts;
}

struct TrackWorld {
    platform::Engine engine;
    platform::CaptureLogSink log;
    Node* player = nullptr;
    Node* manager = nullptr;
    run::CheckPointsMain* path = nullptr;
    run::PatchesRandomizer* stream = nullptr;
    run::PatchManager* pool = nullptr;
    run::InGameScript* session = nullptr;
    run::ControllerScript* runner = nullptr;

    // A patch with a "CheckPoints" child carrying a straight curve of `length`.
    Node* makePatch(const std::string& name, float length = 3000.0f) {
        Node* patch = engine.createNode(name);
        Node* cps = patch->createChild("CheckPoints");
        cps->addComponent<run::PatchCheckpoints>(straightPoints(length), length);
        patch->setActive(false);
        return patch;
    }

    explicit TrackWorld(int patchCount = 3, bool addScripts = true) {
        platform::Log::setConsoleEnabled(false);
        engine.random().setSeed(7);
        manager = engine.createNode("PatchManager");
        pool = manager->addComponent<run::PatchManager>();
        for (int i = 0; i < patchCount; ++i) {
            pool->Patchs.push_back(makePatch("Patch" + std::to_string(i)));
            pool->PatchsOccupated.push_back(false);
        }
        player = engine.createNode("Player");
        session = player->addComponent<run::InGameScript>();
        session->setEnabled(false);
        session->bGamePaused = false;
        runner = player->addComponent<run::ControllerScript>();
        runner->setEnabled(false);
        if (!addScripts) return;
        path = player->addComponent<run::CheckPointsMain>();
        stream = player->addComponent<run::PatchesRandomizer>();
        stream->patchManager = manager;
    }

    void frame() { engine.runFrame(1.0 / 60); }

    // The prepared data of a patch's "CheckPoints" node, for tests that reshape a curve.
    static run::PatchCheckpoints* dataOf(Node* patch) {
        return patch->find("CheckPoints")->getComponent<run::PatchCheckpoints>();
    }
};

}  // namespace track_test
