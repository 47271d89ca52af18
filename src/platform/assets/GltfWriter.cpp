/*
 * Collects a scene as flat lists of nodes, meshes, materials, skins and clips that refer to one
 * another by index, then writes them as a .gltf or .glb file. The add and set calls fill the
 * lists, and addSubtree makes those calls for a live node tree. A bad node index or parent does
 * not stop the caller but is kept in errors_, and save refuses to write while that list has an
 * entry. save passes the data through an Exporter, which packs the numbers into one buffer. Nodes,
 * materials and skins keep their indices in the file, while meshes are renumbered. A parent must
 * be added before its children, and save comes last.
 */
#include "platform/assets/GltfWriter.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "platform/anim/AnimationState.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/assets/GltfDocument.h"
#include "platform/assets/GltfImporter.h"
#include "platform/assets/NodeExtras.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Node.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace platform {

using gltf::kClipRootKey;
using gltf::toGltf;
using gltf::wrapName;

// The setters below reach their node through here, so a bad index becomes a recorded error and the
// write lands in a throwaway node. The reference is good only until the next addNode, which may
// move the vector's storage.
ModelNode& GltfWriter::node(int index) {
    static ModelNode scratch;
    if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) {
        errors_.push_back("unknown node index " + std::to_string(index));
        // Reset on each bad call, so that values written by an earlier one, such as its colliders,
        // do not pile up.
        scratch = {};
        return scratch;
    }
    return nodes_[static_cast<size_t>(index)];
}

// The parent must already be in the list, or be -1 for a root. With three nodes present the new
// one gets index 3 and accepts parents 0 to 2 or -1. Another value records an error, yet the node
// is still added, so the returned index is usable and later indices do not shift.
int GltfWriter::addNode(std::string name, int parent) {
    int index = static_cast<int>(nodes_.size());
    ModelNode n;
    n.name = std::move(name);
    n.parent = parent;
    nodes_.push_back(std::move(n));
    // The name is read back from the stored node in the error below because the parameter has been
    // moved from.
    if (parent >= 0 && parent < index)
        nodes_[static_cast<size_t>(parent)].children.push_back(index);
    else if (parent != -1)
        errors_.push_back("node \"" + nodes_.back().name + "\" has an unknown parent");
    return index;
}

void GltfWriter::setTransform(int index, const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    ModelNode& n = node(index);
    n.position = position;
    n.rotation = rotation;
    n.scale = scale;
}

// Meshes are shared by address, not by content: the same pointer gives the same index again, while
// two equal copies get two. The list's shared pointer keeps the mesh alive, so its address stays a
// valid key. Null gives -1, which a node takes as no mesh.
int GltfWriter::addMesh(std::shared_ptr<const Mesh> mesh) {
    if (!mesh) return -1;
    auto it = meshIndex_.find(mesh.get());
    if (it != meshIndex_.end()) return it->second;
    int index = static_cast<int>(meshes_.size());
    // The key must be taken before the pointer is moved into the list on the next line.
    meshIndex_[mesh.get()] = index;
    meshes_.push_back(std::move(mesh));
    return index;
}

// Works as addMesh does; the -1 for a null material is a legal slot value and leaves that sub-mesh
// without a material.
int GltfWriter::addMaterial(std::shared_ptr<const Material> material) {
    if (!material) return -1;
    auto it = materialIndex_.find(material.get());
    if (it != materialIndex_.end()) return it->second;
    int index = static_cast<int>(materials_.size());
    materialIndex_[material.get()] = index;
    materials_.push_back(std::move(material));
    return index;
}

// Neither the mesh nor the material indices are checked here. save does that, so they may be set
// before the things they name are added. Slot i of the list belongs to sub-mesh i.
void GltfWriter::setRenderer(int index, int mesh, std::vector<int> materials) {
    ModelNode& n = node(index);
    n.mesh = mesh;
    n.materials = std::move(materials);
}

void GltfWriter::addBoxCollider(int index, const ModelBoxCollider& box) { node(index).colliders.push_back(box); }

// A negative layer counts as not set and is left out of the file.
void GltfWriter::setLayer(int index, int layer) { node(index).layer = layer; }

void GltfWriter::setExtras(int index, ExtrasValue extras) { node(index).extras = std::move(extras); }

// Takes a copy of the clip, whose track paths are relative to rootNode. The root, the clip and its
// paths are checked in save.
void GltfWriter::addAnimation(const AnimationClip& clip, int rootNode) { animations_.push_back({clip, rootNode}); }

// An empty inverseBind asks save to work the matrices out from the rest pose; otherwise there must
// be one for each joint, in the same order.
int GltfWriter::addSkin(std::string name, std::vector<int> joints, std::vector<Matrix4> inverseBind) {
    skins_.push_back({std::move(name), std::move(joints), std::move(inverseBind)});
    return static_cast<int>(skins_.size()) - 1;
}

void GltfWriter::setSkin(int index, int skin) { node(index).skin = skin; }

namespace {

// The node's world matrix with every node at its written transform (identity for no node).
glm::mat4 restWorld(const std::vector<ModelNode>& nodes, int index) {
    glm::mat4 world(1.0f);
    // Climbs from the node to its root. A negative index ends the loop at once and leaves the
    // identity.
    for (int n = index; n >= 0 && static_cast<size_t>(n) < nodes.size(); n = nodes[static_cast<size_t>(n)].parent) {
        const ModelNode& mn = nodes[static_cast<size_t>(n)];
        // Scale is applied first, then rotation, then translation, as glTF defines a node's
        // transform. The glm::quat constructor takes w first.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), glm::vec3(mn.position.x, mn.position.y, mn.position.z)) *
                          glm::mat4_cast(glm::quat(mn.rotation.w, mn.rotation.x, mn.rotation.y, mn.rotation.z)) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(mn.scale.x, mn.scale.y, mn.scale.z));
        // The parent's matrix goes on the left because the loop moves outwards. A node at (0,2,0)
        // under a parent at (1,0,0) ends up at (1,2,0).
        world = local * world;
    }
    return world;
}

}  // namespace

// From the skinned node's mesh space at rest to the joint's space at rest.
Matrix4 GltfWriter::inverseBind(int joint, int skinned) const {
    Matrix4 out;
    // Goes from mesh space up to the world, then down into the joint. With the mesh node at x = 5
    // and the joint at x = 2, both unrotated and unscaled, the mesh's origin lies at x = 3 in the
    // joint's space.
    const glm::mat4 m = glm::inverse(restWorld(nodes_, joint)) * restWorld(nodes_, skinned);
    // glm keeps its matrices column by column, which is also the order glTF stores, so the floats
    // are later written out as they are.
    std::memcpy(out.m, glm::value_ptr(m), sizeof out.m);
    return out;
}

// Works in passes: the walk adds the nodes and notes the skinned renderers and clip players, and
// only then are skins and clips added. A joint may come later in the walk than the mesh it moves,
// so its index is not known earlier. Returns the index given to src.
int GltfWriter::addSubtree(const Node& src, int parent) {
    std::unordered_map<const Node*, int> indexOf;
    std::vector<const ClipPlayer*> players;
    std::vector<std::pair<int, const MeshRenderer*>> skinned;

    // The lambda receives itself as an argument in order to recurse. It adds a node before its
    // children, which addNode needs to accept the parent index.
    auto visit = [&](auto& self, const Node& n, int under) -> int {
        int index = addNode(n.name(), under);
        indexOf[&n] = index;
        setTransform(index, n.localPosition(), n.localRotation(), n.localScale());
        for (const auto& c : n.components()) {
            if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
                std::vector<int> mats;
                // A null material is kept as -1 rather than skipped, so the later slots still
                // match their sub-meshes.
                for (const auto& m : r->sharedMaterials()) mats.push_back(addMaterial(m));
                setRenderer(index, addMesh(r->mesh()), std::move(mats));
                if (r->skin()) skinned.push_back({index, r});
            } else if (auto* b = dynamic_cast<const BoxCollider*>(c.get())) {
                addBoxCollider(index, {b->center(), b->size(), b->isTrigger()});
                // The file holds one layer per node, so with several colliders each box is kept
                // but the last one's layer stands.
                setLayer(index, b->layer());
            } else if (auto* x = dynamic_cast<const NodeExtras*>(c.get())) {
                setExtras(index, x->data);
            } else if (auto* p = dynamic_cast<const ClipPlayer*>(c.get())) {
                players.push_back(p);
            }
        }
        for (size_t i = 0; i < n.childCount(); ++i) self(self, *n.child(i), index);
        return index;
    };
    int root = visit(visit, src, parent);

    for (auto [index, r] : skinned) {
        std::vector<int> joints;
        for (const NodeHandle& j : r->joints()) {
            auto it = j ? indexOf.find(j.get()) : indexOf.end();
            // Stopping early leaves the list short, and the size check below turns that into an
            // error. It happens for an empty handle and for a joint outside the copied subtree.
            if (it == indexOf.end()) break;
            joints.push_back(it->second);
        }
        if (joints.size() != r->joints().size() || joints.size() != r->skin()->jointCount()) {
            errors_.push_back("node \"" + nodes_[static_cast<size_t>(index)].name +
                              "\": its skin's joints are not all in the subtree");
            // Skipping the skin does not rescue the export: the recorded error makes save fail.
            continue;
        }
        setSkin(index, addSkin(r->skin()->name, std::move(joints), r->skin()->inverseBindMatrices));
    }

    for (const ClipPlayer* p : players) {
        for (size_t i = 0; i < p->clipCount(); ++i) {
            // Works on a copy, since the name and wrap mode come from the player's state and may
            // differ from those stored in the clip.
            AnimationClip clip = p->clipState(i)->clip();
            clip.name = p->clipState(i)->name();
            clip.wrapMode = p->clipState(i)->wrapMode;
            // Paths stay relative to the player's node, which becomes the clip's root.
            addAnimation(clip, indexOf[p->node()]);
        }
    }
    return root;
}

// --- saving

namespace {

// Builds the tinygltf model that save serialises. Its methods append to g and return the index of
// what they added, so the order of calls decides the numbering in the file.
class Exporter {
public:
    tinygltf::Model g;
    std::string error;

    Exporter() {
        g.asset.version = "2.0";
        g.asset.generator = "Runaway GltfWriter";
        // Everything goes into this one buffer, and accessor relies on its being at index 0.
        g.buffers.emplace_back();
    }

    // Appends raw bytes and describes them with a buffer view and an accessor of their own,
    // returning the accessor's index. count is in elements, not bytes or components. A target of 0
    // is for data that is neither vertices nor indices, such as key times and matrices.
    int accessor(const void* data, size_t bytes, size_t count, int componentType, int type, int target) {
        // glTF wants data aligned to its component size, and 4 suits each type used here. After
        // three 16-bit indices the buffer is 6 bytes long, so two zeros are added and the next
        // view starts at 8.
        auto& buf = g.buffers[0].data;
        while (buf.size() % 4) buf.push_back(0);
        tinygltf::BufferView bv;
        bv.buffer = 0;
        bv.byteOffset = buf.size();
        bv.byteLength = bytes;
        bv.target = target;
        const unsigned char* p = static_cast<const unsigned char*>(data);
        buf.insert(buf.end(), p, p + bytes);
        g.bufferViews.push_back(bv);
        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(g.bufferViews.size()) - 1;
        a.componentType = componentType;
        a.count = count;
        a.type = type;
        g.accessors.push_back(a);
        return static_cast<int>(g.accessors.size()) - 1;
    }

    // Takes a flat list whose length must be a multiple of comps: 12 floats with comps 3 make 4
    // elements. glTF demands minimum and maximum values for positions and key times, so those
    // callers pass minMax.
    int floats(const std::vector<float>& v, int type, int comps, int target, bool minMax = false) {
        int a = accessor(v.data(), v.size() * sizeof(float), v.size() / static_cast<size_t>(comps),
                         TINYGLTF_COMPONENT_TYPE_FLOAT, type, target);
        if (minMax && !v.empty()) {
            auto& acc = g.accessors[static_cast<size_t>(a)];
            acc.minValues.assign(static_cast<size_t>(comps), std::numeric_limits<double>::max());
            // lowest() and not min(), which for a double is the smallest positive value and would
            // give a wrong maximum for negative data.
            acc.maxValues.assign(static_cast<size_t>(comps), std::numeric_limits<double>::lowest());
            for (size_t i = 0; i < v.size(); ++i) {
                // The remainder picks the component. For {1,2,3,-4,5,6} with comps 3 the minimum
                // becomes {-4,2,3} and the maximum {1,5,6}.
                size_t c = i % static_cast<size_t>(comps);
                acc.minValues[c] = std::min(acc.minValues[c], double(v[i]));
                acc.maxValues[c] = std::max(acc.maxValues[c], double(v[i]));
            }
        }
        return a;
    }

    // The vertex attributes are stored once and shared by the primitives of the mesh; only the
    // index accessors differ between sub-meshes.
    struct MeshAccessors {
        std::map<std::string, int> attributes;
        std::vector<int> indices;  // per sub-mesh
    };

    // Expects a mesh that has passed validate, as the ranges of the sub-meshes are used here
    // without a check. Optional vertex data gets an attribute only if the mesh has it.
    MeshAccessors meshAccessors(const Mesh& m) {
        MeshAccessors out;
        std::vector<float> f;
        for (const Vector3& p : m.positions) f.insert(f.end(), {p.x, p.y, p.z});
        out.attributes["POSITION"] = floats(f, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
        if (!m.normals.empty()) {
            f.clear();
            for (const Vector3& n : m.normals) f.insert(f.end(), {n.x, n.y, n.z});
            out.attributes["NORMAL"] = floats(f, TINYGLTF_TYPE_VEC3, 3, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        if (!m.uvs.empty()) {
            f.clear();
            for (const Vector2& t : m.uvs) f.insert(f.end(), {t.x, t.y});
            out.attributes["TEXCOORD_0"] = floats(f, TINYGLTF_TYPE_VEC2, 2, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        if (!m.colors.empty()) {
            f.clear();
            for (const Color& c : m.colors) f.insert(f.end(), {c.r, c.g, c.b, c.a});
            out.attributes["COLOR_0"] = floats(f, TINYGLTF_TYPE_VEC4, 4, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        if (m.skinned()) {
            std::vector<uint16_t> joints;
            f.clear();
            for (const VertexSkin& v : m.skin) {
                joints.insert(joints.end(), std::begin(v.joints), std::end(v.joints));
                f.insert(f.end(), std::begin(v.weights), std::end(v.weights));
            }
            out.attributes["JOINTS_0"] =
                accessor(joints.data(), joints.size() * 2, m.skin.size(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                         TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
            out.attributes["WEIGHTS_0"] = floats(f, TINYGLTF_TYPE_VEC4, 4, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        std::vector<SubMesh> subs = m.subMeshes;
        // A mesh with indices but no sub-meshes is treated as one sub-mesh over all of them. The
        // list is a copy, so the mesh itself stays unchanged.
        if (subs.empty() && !m.indices.empty()) subs.push_back({0, static_cast<uint32_t>(m.indices.size())});
        const bool small = m.indexFormat() == IndexFormat::UInt16;
        for (const SubMesh& s : subs) {
            if (small) {
                // The mesh keeps 32-bit indices, so they are narrowed into a temporary list first.
                // A sub-mesh with firstIndex 6 and indexCount 3 copies entries 6, 7 and 8.
                std::vector<uint16_t> idx(m.indices.begin() + s.firstIndex,
                                          m.indices.begin() + s.firstIndex + s.indexCount);
                out.indices.push_back(accessor(idx.data(), idx.size() * 2, idx.size(),
                                               TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                                               TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER));
            } else {
                out.indices.push_back(accessor(m.indices.data() + s.firstIndex, s.indexCount * 4u, s.indexCount,
                                               TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                               TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER));
            }
        }
        return out;
    }

    // save calls this once for each material in list order, so a material's index in the writer is
    // also its index in the file.
    int material(const Material& m) {
        tinygltf::Material gm;
        gm.name = m.name();
        const Color& c = m.color();
        gm.pbrMetallicRoughness.baseColorFactor = {c.r, c.g, c.b, c.a};
        // Written out because glTF takes a missing metallic factor as 1, which would make the
        // surface fully metallic in other programs.
        gm.pbrMetallicRoughness.metallicFactor = 0.0;
        gm.pbrMetallicRoughness.roughnessFactor = 1.0;
        gm.alphaMode = m.blendMode() == BlendMode::Alpha ? "BLEND" : "OPAQUE";
        if (!m.texture().empty()) {
            int image = -1;
            // Materials with the same texture URI share one image entry, though each gets its own
            // texture entry pointing at it.
            for (size_t i = 0; i < g.images.size(); ++i)
                if (g.images[i].uri == m.texture()) image = static_cast<int>(i);
            if (image < 0) {
                tinygltf::Image img;
                img.uri = m.texture();
                g.images.push_back(img);
                image = static_cast<int>(g.images.size()) - 1;
            }
            tinygltf::Texture t;
            t.source = image;
            g.textures.push_back(t);
            gm.pbrMetallicRoughness.baseColorTexture.index = static_cast<int>(g.textures.size()) - 1;
        }
        g.materials.push_back(gm);
        return static_cast<int>(g.materials.size()) - 1;
    }
};

std::vector<double> vec(const Vector3& v) { return {v.x, v.y, v.z}; }

}  // namespace

// Checks and serialises everything in memory before touching the disk, so a model that is refused
// leaves an existing file as it was. Each failure is logged with the file's name and returns
// false.
bool GltfWriter::save(const std::filesystem::path& file) const {
    const std::string label = file.string();
    auto failed = [&](const std::string& what) {
        Log::error("GltfWriter: [" + label + "] " + what);
        return false;
    };
    if (!errors_.empty()) return failed(errors_.front());

    Exporter ex;
    for (const auto& m : materials_) ex.material(*m);
    std::vector<Exporter::MeshAccessors> meshAcc;
    for (const auto& m : meshes_) {
        std::string bad = m->validate();
        if (!bad.empty()) return failed("mesh \"" + m->name + "\": " + bad);
        // Kept in the same order as meshes_, so a node's mesh index also finds its accessors.
        meshAcc.push_back(ex.meshAccessors(*m));
    }
    // glTF binds materials to meshes, we bind them to nodes: one glTF mesh per pairing in use.
    std::map<std::pair<int, std::vector<int>>, int> gltfMesh;

    for (size_t i = 0; i < nodes_.size(); ++i) {
        const ModelNode& n = nodes_[i];
        tinygltf::Node gn;
        gn.name = n.name;
        gn.translation = vec(n.position);
        // glTF stores the quaternion with w last.
        gn.rotation = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
        gn.scale = vec(n.scale);
        gn.children = n.children;
        if (n.mesh >= 0) {
            if (static_cast<size_t>(n.mesh) >= meshes_.size())
                return failed("node \"" + n.name + "\" has an unknown mesh");
            // Only the upper bound is tested, since -1 is allowed and means no material.
            for (int m : n.materials)
                if (m >= static_cast<int>(materials_.size()))
                    return failed("node \"" + n.name + "\" has an unknown material");
            // If two nodes use mesh 0 with materials {1} and a third uses it with {2}, two glTF
            // meshes are written. Both point to the same accessors, so the vertex data is not
            // repeated.
            auto key = std::make_pair(n.mesh, n.materials);
            auto it = gltfMesh.find(key);
            if (it == gltfMesh.end()) {
                const Mesh& mesh = *meshes_[static_cast<size_t>(n.mesh)];
                const auto& acc = meshAcc[static_cast<size_t>(n.mesh)];
                tinygltf::Mesh gm;
                gm.name = mesh.name;
                for (size_t s = 0; s < acc.indices.size(); ++s) {
                    tinygltf::Primitive p;
                    p.attributes = acc.attributes;
                    p.indices = acc.indices[s];
                    p.mode = TINYGLTF_MODE_TRIANGLES;
                    // Sub-meshes beyond the end of the material list get no material, and surplus
                    // materials are ignored.
                    p.material = s < n.materials.size() ? n.materials[s] : -1;
                    gm.primitives.push_back(p);
                }
                ex.g.meshes.push_back(gm);
                it = gltfMesh.emplace(key, static_cast<int>(ex.g.meshes.size()) - 1).first;
            }
            gn.mesh = it->second;
        }
        if (n.skin >= 0) {
            if (static_cast<size_t>(n.skin) >= skins_.size())
                return failed("node \"" + n.name + "\" has an unknown skin");
            // The skins are added after this loop but in the order of skins_, so the index already
            // fits.
            gn.skin = n.skin;
        }
        // A copy, because the collider and layer keys are added to it. Null extras start as an
        // empty object; any other kind of value cannot hold keys and is refused just below.
        ExtrasValue x = n.extras.isObject() ? n.extras : ExtrasValue::object();
        if (!n.extras.isNull() && !n.extras.isObject())
            return failed("node \"" + n.name + "\": extras must be an object");
        if (!n.colliders.empty()) {
            ExtrasValue boxes = ExtrasValue::array();
            for (const ModelBoxCollider& c : n.colliders) {
                ExtrasValue b = ExtrasValue::object();
                b.set(GltfKeys::center, c.center).set(GltfKeys::size, c.size).set(GltfKeys::isTrigger, c.trigger);
                boxes.push(std::move(b));
            }
            // One box is written as a plain object and several as an array; the importer accepts
            // both.
            x.set(GltfKeys::boxCollider, boxes.size() == 1 ? boxes.at(0) : boxes);
        }
        if (n.layer >= 0) x.set(GltfKeys::layer, n.layer);
        if (x.size() > 0) gn.extras = toGltf(x);
        ex.g.nodes.push_back(std::move(gn));
    }

    for (size_t si = 0; si < skins_.size(); ++si) {
        const SkinEntry& sk = skins_[si];
        int skinned = -1;
        // Finds the first node that uses the skin, whose rest pose serves as mesh space for
        // computed matrices. If none does, skinned stays -1 and counts as the identity.
        for (size_t i = 0; i < nodes_.size() && skinned < 0; ++i)
            if (nodes_[i].skin == static_cast<int>(si)) skinned = static_cast<int>(i);
        tinygltf::Skin gs;
        gs.name = sk.name;
        std::vector<float> f;
        for (size_t j = 0; j < sk.joints.size(); ++j) {
            const int joint = sk.joints[j];
            if (joint < 0 || static_cast<size_t>(joint) >= nodes_.size())
                return failed("skin \"" + sk.name + "\" has an unknown joint");
            gs.joints.push_back(joint);
            const Matrix4 m = j < sk.inverseBind.size() ? sk.inverseBind[j] : inverseBind(joint, skinned);
            f.insert(f.end(), std::begin(m.m), std::end(m.m));
        }
        // Either no matrices are given and all are computed above, or there is one per joint. A
        // list of another length is refused, not filled up.
        if (!sk.inverseBind.empty() && sk.inverseBind.size() != sk.joints.size())
            return failed("skin \"" + sk.name + "\": inverse bind matrices and joints differ in number");
        if (!gs.joints.empty()) gs.inverseBindMatrices = ex.floats(f, TINYGLTF_TYPE_MAT4, 16, 0);
        ex.g.skins.push_back(std::move(gs));
    }

    tinygltf::Scene scene;
    // Only roots are listed, as the other nodes are reached through their parents' children.
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].parent == -1) scene.nodes.push_back(static_cast<int>(i));
    ex.g.scenes.push_back(scene);
    ex.g.defaultScene = 0;

    for (const Anim& a : animations_) {
        if (a.root < 0 || static_cast<size_t>(a.root) >= nodes_.size())
            return failed("animation \"" + a.clip.name + "\" has an unknown root node");
        std::string why;
        if (!a.clip.validate(&why)) return failed("animation \"" + a.clip.name + "\": " + why);
        // Walks down from the clip's root one name at a time. "Hips/Spine" first looks for a child
        // "Hips", then for "Spine" below it, and an empty path is the root itself. Among siblings
        // of the same name the first wins, and a name containing a slash cannot be found.
        auto resolve = [&](const std::string& path) -> int {
            int n = a.root;
            size_t start = 0;
            while (start < path.size()) {
                size_t end = path.find('/', start);
                if (end == std::string::npos) end = path.size();
                const std::string part = path.substr(start, end - start);
                int next = -1;
                for (int c : nodes_[static_cast<size_t>(n)].children)
                    if (nodes_[static_cast<size_t>(c)].name == part) {
                        next = c;
                        break;
                    }
                if (next < 0) return -1;
                n = next;
                start = end + 1;
            }
            return n;
        };
        tinygltf::Animation ga;
        ga.name = a.clip.name;
        // Adds one sampler and one channel for a track. The path is resolved first, so a failed
        // lookup adds nothing to the buffer.
        auto channel = [&](const std::string& path, const char* target, const std::vector<float>& times,
                           const std::vector<float>& values, int type, int comps, Interpolation interp) {
            int node = resolve(path);
            if (node < 0) return false;
            tinygltf::AnimationSampler s;
            s.input = ex.floats(times, TINYGLTF_TYPE_SCALAR, 1, 0, true);
            s.output = ex.floats(values, type, comps, 0);
            s.interpolation = interp == Interpolation::Step ? "STEP" : "LINEAR";
            ga.samplers.push_back(s);
            tinygltf::AnimationChannel ch;
            ch.sampler = static_cast<int>(ga.samplers.size()) - 1;
            ch.target_node = node;
            ch.target_path = target;
            ga.channels.push_back(ch);
            return true;
        };
        // The path of the first track whose node is not found, if any.
        auto vectors = [&](const std::vector<Vector3Track>& tracks, const char* target) -> std::optional<std::string> {
            for (const Vector3Track& t : tracks) {
                std::vector<float> v;
                for (const Vector3& p : t.values) v.insert(v.end(), {p.x, p.y, p.z});
                if (!channel(t.path, target, t.times, v, TINYGLTF_TYPE_VEC3, 3, t.interpolation)) return t.path;
            }
            return std::nullopt;
        };
        auto rotations = [&](const std::vector<RotationTrack>& tracks) -> std::optional<std::string> {
            for (const RotationTrack& t : tracks) {
                std::vector<float> v;
                for (const Quaternion& q : t.values) v.insert(v.end(), {q.x, q.y, q.z, q.w});
                if (!channel(t.path, "rotation", t.times, v, TINYGLTF_TYPE_VEC4, 4, t.interpolation)) return t.path;
            }
            return std::nullopt;
        };
        std::optional<std::string> bad = vectors(a.clip.translations, "translation");
        if (!bad) bad = vectors(a.clip.scales, "scale");
        if (!bad) bad = rotations(a.clip.rotations);
        if (bad) return failed("animation \"" + a.clip.name + "\": no node at path \"" + *bad + "\"");
        ExtrasValue x = ExtrasValue::object();
        // Channels name their target nodes directly, so the root that the clip's paths started
        // from would be lost. Its node index is kept in the extras for that reason.
        x.set(GltfKeys::wrapMode, wrapName(a.clip.wrapMode)).set(kClipRootKey, a.root);
        ga.extras = toGltf(x);
        ex.g.animations.push_back(std::move(ga));
    }
    // glTF does not allow an empty buffer, and a model of bare nodes has no data to put in one.
    if (ex.g.buffers[0].data.empty()) ex.g.buffers.clear();

    std::string ext = file.extension().string();
    // The cast to unsigned char matters because tolower is undefined for negative values. ".GLB"
    // thus counts as binary, and any extension other than .glb gives JSON text.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool binary = ext == ".glb";
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&ex.g, out, !binary, binary)) return failed("serialising failed");
    const std::string text = out.str();

    std::error_code ec;
    // The result is not looked at here: if the directory cannot be made, opening the file below
    // fails and reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temp = file;
    // The temporary file sits beside the target, "a.gltf.tmp" for "a.gltf", so the rename normally
    // stays on one volume. The old file remains in place until the new one is complete.
    temp += ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) return failed("cannot create file");
        f.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Pushes the buffered bytes out now, so that a full disk shows in the stream's state
        // before it is tested.
        f.flush();
        if (!f) {
            // Closed before removal, because Windows does not delete a file that is still open
            // this way. On success the end of the block closes it ahead of the rename for the same
            // reason.
            f.close();
            std::filesystem::remove(temp, ec);
            return failed("write failed");
        }
    }
    // Replaces an existing file of that name. If that fails, the temporary file is removed and the
    // old one is kept.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return failed("cannot replace the file");
    }
    return true;
}

}  // namespace platform
