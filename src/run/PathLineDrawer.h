#pragma once
// Authoring side of the checkpoint path. Sits on the "CheckPoints" node of a track piece, whose
// children are the piece's checkpoints ("CP_01", "CP_02", ...). SetCPValues turns them into the
// prepared data the run reads: 53 control points at nearly equal arc-length spacing and the
// curve length. Nothing in the running game calls it; tools/prepare_track does, and stores the
// result in the piece's glTF extras.
//
// The piece must stand at the origin without rotation while it is prepared, so that world
// positions are piece-local.
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Script.h"

namespace platform {
class Node;
}

namespace run {

class PathLineDrawer : public platform::Script {
public:
    static constexpr int kPreparedCount = 53;

    PathLineDrawer();

    std::vector<platform::Vector3> Parameterized_CPPositions;  // 53 zero vectors at construction
    float fPathLength = 3000.0f;

    // Prepares the data from the node's children; logs, keeps the old data and answers false
    // when there are fewer than two checkpoints or the curve has no length.
    bool SetCPValues();

    // The same computation on plain positions, in path order (y is dropped). False, with `out`
    // untouched, when there are fewer than two points or the curve has no length.
    struct Prepared {
        std::vector<platform::Vector3> points;
        float length = 0;
    };
    static bool prepare(std::span<const platform::Vector3> checkpoints, Prepared& out);

    // The positions the authoring preview draws through: children "CP_01", "CP_02", ... "CP_10",
    // ... in number order, all three coordinates, up to the first number not found. Empty when
    // "CP_01" is missing.
    std::vector<platform::Vector3> previewPositions() const;
    // Name of the k-th checkpoint (k from 1).
    static std::string checkpointName(int k);

private:
    bool SetCurrentPatchCPs();
    static std::vector<platform::Node*>& SortCPsbyName(std::vector<platform::Node*>& CPs, int startIndex, int endIndex);
    static std::vector<platform::Vector3> PathControlPointGenerator(const std::vector<platform::Vector3>& path);
    static std::vector<platform::Vector3> ParameterizeCPs(const std::vector<platform::Vector3>& pts);
    static float PathLength(const std::vector<platform::Vector3>& pathPoints);
    static platform::Vector3 Interp(const std::vector<platform::Vector3>& pts, float t);
};

}  // namespace run
