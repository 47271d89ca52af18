// prepare_track: prepares the checkpoint data of track pieces, as the path line drawer does in an
// editor. For every node whose name contains "CheckPoints" it orders the node's children (the
// raw checkpoints "CP_01", "CP_02", ...) by name, computes the 53 resampled control points and
// the curve length, and stores them in the node's extras, where the run reads them:
//   {"Parameterized_CPPositions": [[x, y, z], ...], "fPathLength": L}
// It also draws a top-down SVG preview of the checkpoints, the prepared points and the curve.
//
//   prepare_track PIECE.gltf [--out OUT.gltf] [--svg PREVIEW.svg]
//       OUT defaults to PIECE itself (replaced only once the new file is complete), the preview
//       to OUT with the extension .svg.
//   prepare_track --points POINTS.txt [--svg PREVIEW.svg]
//       Plain data: one checkpoint "x y z" per line, in path order; prints the extras as JSON.
//
// The piece is prepared as if it stood at the origin without rotation (its root transform is
// set aside meanwhile), so the stored points are piece-local.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PreviewSvg.h"
#include "platform/assets/GltfWriter.h"
#include "platform/assets/Model.h"
#include "platform/assets/NodeExtras.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Node.h"
#include "run/PatchCheckpoints.h"
#include "run/PathLineDrawer.h"

namespace fs = std::filesystem;
using platform::Node;
using platform::Vector3;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: prepare_track PIECE.gltf [--out OUT.gltf] [--svg PREVIEW.svg]\n"
                 "       prepare_track --points POINTS.txt [--svg PREVIEW.svg]\n");
    return 2;
}

void collectGroups(Node* node, std::vector<Node*>& out) {
    if (node->name().find("CheckPoints") != std::string::npos) out.push_back(node);
    for (size_t i = 0; i < node->childCount(); ++i) collectGroups(node->child(i), out);
}

// The raw checkpoints in the order the preparation uses: by name.
std::vector<prepare_track::Labelled> rawCheckpoints(const Node* group) {
    std::vector<prepare_track::Labelled> out;
    for (size_t i = 0; i < group->childCount(); ++i)
        out.push_back({group->child(i)->name(), group->child(i)->position()});
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return out;
}

// The run moves from one piece to the next at the end of the curve and places pieces 3000
// apart, so a curve should run from local x = 0 to x = 3000 on the centre line.
void warnAboutSeams(const std::string& what, const std::vector<Vector3>& prepared) {
    const Vector3 first = prepared[1], last = prepared[51];
    if (std::fabs(first.x) > 1.0f || std::fabs(first.z) > 1.0f)
        std::fprintf(stderr, "warning: %s starts at (%.2f, %.2f), not at the piece's origin\n", what.c_str(), first.x,
                     first.z);
    if (std::fabs(last.x - 3000.0f) > 1.0f || std::fabs(last.z) > 1.0f)
        std::fprintf(stderr, "warning: %s ends at (%.2f, %.2f), not at (3000, 0) where the next piece starts\n",
                     what.c_str(), last.x, last.z);
}

bool readPoints(const fs::path& file, std::vector<Vector3>& out) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "prepare_track: cannot read %s\n", file.string().c_str());
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
        std::istringstream s(line);
        Vector3 p;
        if (!(s >> p.x >> p.y >> p.z)) {
            std::fprintf(stderr, "prepare_track: %s:%d: expected \"x y z\"\n", file.string().c_str(), lineNo);
            return false;
        }
        out.push_back(p);
    }
    return true;
}

int preparePlain(const fs::path& pointsFile, const fs::path& svg) {
    std::vector<Vector3> cps;
    if (!readPoints(pointsFile, cps)) return 1;
    run::PathLineDrawer::Prepared prepared;
    if (!run::PathLineDrawer::prepare(cps, prepared)) {
        std::fprintf(stderr, "prepare_track: %s needs two or more checkpoints along a path of some length\n",
                     pointsFile.string().c_str());
        return 1;
    }
    warnAboutSeams(pointsFile.string(), prepared.points);
    platform::ExtrasValue extras = platform::ExtrasValue::object();
    extras.set(std::string(run::PatchCheckpoints::kPointsKey), platform::ExtrasValue::vector3List(prepared.points));
    extras.set(std::string(run::PatchCheckpoints::kLengthKey), prepared.length);
    std::printf("%s\n", extras.toJson().c_str());
    if (!svg.empty()) {
        std::vector<prepare_track::Labelled> raw;
        for (size_t i = 0; i < cps.size(); ++i)
            raw.push_back({run::PathLineDrawer::checkpointName(int(i) + 1), cps[i]});
        if (!prepare_track::writePreviewSvg(svg, {{pointsFile.stem().string(), raw, prepared.points, prepared.length}}))
            return 1;
    }
    return 0;
}

int prepareGltf(const fs::path& in, fs::path out, fs::path svg) {
    if (out.empty()) out = in;
    if (svg.empty()) svg = fs::path(out).replace_extension(".svg");

    auto model = platform::Model::load(in);
    if (!model) return 1;  // the importer said why
    platform::Engine engine;
    Node* root = model->instantiate(engine);
    if (!root) {
        std::fprintf(stderr, "prepare_track: %s has no nodes\n", in.string().c_str());
        return 1;
    }
    const Vector3 rootPosition = root->localPosition();
    const platform::Quaternion rootRotation = root->localRotation();
    root->setLocalPosition(Vector3{});
    root->setLocalRotation(platform::Quaternion::identity());

    std::vector<Node*> groups;
    collectGroups(root, groups);
    if (groups.empty()) {
        std::fprintf(stderr, "prepare_track: %s has no node named \"...CheckPoints...\"\n", in.string().c_str());
        return 1;
    }
    std::vector<prepare_track::PreviewGroup> previews;
    bool ok = true;
    for (Node* group : groups) {
        auto* drawer = group->addComponent<run::PathLineDrawer>();
        if (!drawer->SetCPValues()) {
            std::fprintf(stderr, "prepare_track: %s: %zu checkpoints do not make a curve\n", group->path().c_str(),
                         group->childCount());
            ok = false;
            continue;
        }
        auto* extras = group->getComponent<platform::NodeExtras>();
        if (!extras) extras = group->addComponent<platform::NodeExtras>();
        extras->data.set(std::string(run::PatchCheckpoints::kPointsKey),
                         platform::ExtrasValue::vector3List(drawer->Parameterized_CPPositions));
        extras->data.set(std::string(run::PatchCheckpoints::kLengthKey), drawer->fPathLength);
        warnAboutSeams(group->path(), drawer->Parameterized_CPPositions);
        std::printf("%s: %zu checkpoints, curve length %.3f\n", group->path().c_str(), group->childCount(),
                    static_cast<double>(drawer->fPathLength));
        previews.push_back(
            {group->path(), rawCheckpoints(group), drawer->Parameterized_CPPositions, drawer->fPathLength});
    }
    if (!ok) return 1;

    root->setLocalPosition(rootPosition);
    root->setLocalRotation(rootRotation);
    platform::GltfWriter writer;
    if (model->roots.size() > 1) {
        // Several roots were gathered under a node named after the file; write them as roots again.
        for (size_t i = 0; i < root->childCount(); ++i) writer.addSubtree(*root->child(i));
    } else {
        writer.addSubtree(*root);
    }
    if (!writer.save(out)) return 1;
    std::printf("wrote %s\n", out.string().c_str());
    if (!prepare_track::writePreviewSvg(svg, previews)) return 1;
    std::printf("wrote %s\n", svg.string().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path in, out, svg, points;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](fs::path& target) {
            if (i + 1 >= argc) return false;
            target = argv[++i];
            return true;
        };
        if (a == "--out") {
            if (!value(out)) return usage();
        } else if (a == "--svg") {
            if (!value(svg)) return usage();
        } else if (a == "--points") {
            if (!value(points)) return usage();
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else if (in.empty()) {
            in = a;
        } else {
            return usage();
        }
    }
    if (!points.empty()) return in.empty() && out.empty() ? preparePlain(points, svg) : usage();
    if (in.empty()) return usage();
    return prepareGltf(in, out, svg);
}
