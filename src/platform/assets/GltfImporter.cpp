/*
 * Turns glTF or GLB bytes into a Model. The bytes go to tinygltf, which hands over carried images
 * through a callback while it parses; an Importer then walks the parsed document. It builds
 * materials, meshes, nodes, skins and animations in that order, because later stages index what
 * earlier ones put into the model, whose lists keep the file's numbering. Accessor data is read
 * through a window checked against its buffer. A malformed document ends in one logged error and a
 * null result, while several kinds of unsupported content only add warnings and are left out.
 */
#include "platform/assets/GltfImporter.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/anim/AnimationClip.h"
#include "platform/assets/GltfDocument.h"
#include "platform/assets/Model.h"
#include "platform/core/AssetSource.h"
#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Skin.h"
#include "platform/render/Texture.h"

namespace platform {

using gltf::fromGltf;
using gltf::kClipRootKey;
using gltf::kMaxDepth;

namespace {

// 512 MiB. The limit also keeps the size of a loaded file well inside the unsigned int that the
// parser takes.
constexpr size_t kMaxFileBytes = size_t{512} << 20;
// About 67 million elements. It bounds accessors without a buffer view, whose count no buffer size
// can contradict, and together with the stride limit in view it keeps the span arithmetic within
// 2^38 bytes.
constexpr size_t kMaxAccessorCount = size_t{1} << 26;

// Images carried inside the file (data URIs, buffer views), decoded as the library meets them.
struct EmbeddedImages {
    // Names the source file in the decoder's messages, where the image number is added to it.
    std::string label;
    // Indexed by the file's image number. An entry is null, or the list too short to hold it, when
    // the image is external or could not be decoded.
    std::vector<std::shared_ptr<const Texture>> byIndex;
};

// Good for one run: the warnings, image slots and default material index belong to a single model.
// It keeps references to the parsed document and to the embedded images, so both must outlive it.
class Importer {
public:
    Importer(const tinygltf::Model& g, std::string label, std::filesystem::path baseDir, EmbeddedImages& embedded)
        : g_(g), label_(std::move(label)), baseDir_(std::move(baseDir)), embedded_(embedded) {}

    // The order of the stages matters. Meshes choose among the materials, nodes copy the material
    // lists the meshes left, skins check nodes against meshes, and animations need the parents and
    // roots set by the nodes. The first stage that fails ends the run, and the warnings gathered
    // so far are then dropped, leaving just the error.
    std::shared_ptr<Model> run() {
        auto model = std::make_shared<Model>();
        // A plain pointer for the stages to write through; the shared pointer here owns the model
        // until it is returned.
        model_ = model.get();
        if (!materials() || !meshes() || !nodes() || !skins() || !animations()) return nullptr;
        for (const std::string& w : warnings_) Log::warning("GltfImporter: [" + label_ + "] " + w);
        return model;
    }
    // Meaningful after run returned null; it holds the message of the failure that stopped it.
    const std::string& error() const { return error_; }

private:
    // Returns false so that a check can record its reason and leave in one statement, as in
    // "return fail(...)". Callers pass the false upwards without touching the message.
    bool fail(std::string what) {
        error_ = std::move(what);
        return false;
    }
    // Keeps the first 20 and drops the rest, so that a file with thousands of odd primitives
    // cannot flood the log.
    void warn(std::string what) {
        if (warnings_.size() < 20) warnings_.push_back(std::move(what));
    }

    // A checked window on an accessor's elements.
    struct View {
        const unsigned char* data = nullptr;  // null: all zeros (accessor without buffer view)
        // Bytes from one element to the next: larger than the element itself in interleaved
        // buffers.
        size_t stride = 0;
        size_t count = 0;
        int componentType = 0;
        int components = 0;
        // Integers stand for fractions: 0..1 when unsigned, -1..1 when signed.
        bool normalized = false;
    };

    // Fills `out` only with a range that lies inside the buffer, so component and indexAt can read
    // without checks as long as the element stays below count. It does not judge whether the
    // element type suits the use; callers do that, mostly through expect. The window points into
    // the parsed document and owns nothing.
    bool view(int index, const char* what, View& out) {
        const std::string name = std::string(what) + " accessor " + std::to_string(index);
        if (index < 0 || static_cast<size_t>(index) >= g_.accessors.size()) return fail(name + " does not exist");
        const tinygltf::Accessor& a = g_.accessors[static_cast<size_t>(index)];
        if (a.sparse.isSparse) return fail(name + " is sparse (not supported)");
        int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        // The library answers with a non-positive number for types it does not know; multiplied as
        // size_t below, that would become a huge element.
        if (components <= 0 || size <= 0) return fail(name + " has an unknown type");
        if (a.count > kMaxAccessorCount) return fail(name + " is too large");
        out = {};
        out.count = a.count;
        out.componentType = a.componentType;
        out.components = components;
        out.normalized = a.normalized;
        const size_t elem = static_cast<size_t>(components) * static_cast<size_t>(size);
        // Valid in glTF: an accessor without a buffer view is all zeros. The null data pointer
        // tells the readers so, and the count still applies.
        if (a.bufferView < 0) return true;
        if (static_cast<size_t>(a.bufferView) >= g_.bufferViews.size())
            return fail(name + " names a missing buffer view");
        const tinygltf::BufferView& bv = g_.bufferViews[static_cast<size_t>(a.bufferView)];
        if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= g_.buffers.size())
            return fail(name + " names a missing buffer");
        const std::vector<unsigned char>& buf = g_.buffers[static_cast<size_t>(bv.buffer)].data;
        // Written as a subtraction after the offset check, because adding offset and length taken
        // from the file could wrap around and pass.
        if (bv.byteOffset > buf.size() || bv.byteLength > buf.size() - bv.byteOffset)
            return fail(name + ": buffer view past the end of its buffer");
        // A stride of 0 means tightly packed: three floats then follow each other every 12 bytes.
        const size_t stride = bv.byteStride ? bv.byteStride : elem;
        if (stride < elem) return fail(name + ": stride shorter than an element");
        if (stride > 4096) return fail(name + ": stride too long");  // keeps the span below from overflowing
        if (a.count > 0) {
            // The last element needs its own size only, not a whole stride. Ten elements of 12
            // bytes at stride 32 and offset 16 span 16 + 32 * 9 + 12 = 316 bytes; asking for 10
            // full strides would refuse valid interleaved data whose last element ends the view.
            const size_t span = a.byteOffset + stride * (a.count - 1) + elem;
            if (a.byteOffset > bv.byteLength || span > bv.byteLength)
                return fail(name + ": elements past the end of the buffer view");
        }
        out.data = buf.data() + bv.byteOffset + a.byteOffset;
        out.stride = stride;
        return true;
    }

    // One component of element i as a float, whatever the storage type. The caller keeps i below
    // count and c below components. It runs for each component of each vertex, hence the forced
    // inlining. Values are copied out with memcpy because offset and stride need not leave them
    // aligned.
    [[gnu::always_inline]] static float component(const View& v, size_t i, int c) {
        if (!v.data) return 0.0f;
        const unsigned char* p = v.data + v.stride * i;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p + 4 * c, 4);
                // NaN and infinity become 0 here, so that one bad number does not spread into
                // bounds, normals or key times.
                return std::isfinite(f) ? f : 0.0f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
                float f = p[c];
                return v.normalized ? f / 255.0f : f;
            }
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                float f = static_cast<signed char>(p[c]);
                // The signed range has one more negative step than positive: -128 / 127 is about
                // -1.008, so it is held at -1.
                return v.normalized ? std::fmax(f / 127.0f, -1.0f) : f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p + 2 * c, 2);
                return v.normalized ? s / 65535.0f : static_cast<float>(s);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                int16_t s;
                std::memcpy(&s, p + 2 * c, 2);
                // Same clamp as for bytes: -32768 / 32767 would fall just below -1.
                return v.normalized ? std::fmax(s / 32767.0f, -1.0f) : static_cast<float>(s);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t u;
                std::memcpy(&u, p + 4 * c, 4);
                return static_cast<float>(u);
            }
            default: return 0.0f;
        }
    }

    // Reads indices as integers instead of through component, because a float cannot hold each
    // integer above 2^24: 16777217 would come back as 16777216 and name another vertex. The caller
    // has already limited the type to the three unsigned ones, so the default case is the 32-bit
    // one.
    static uint32_t indexAt(const View& v, size_t i) {
        if (!v.data) return 0;
        const unsigned char* p = v.data + v.stride * i;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p, 2);
                return s;
            }
            default: {
                uint32_t u;
                std::memcpy(&u, p, 4);
                return u;
            }
        }
    }

    // Checks the shape of a window that view has accepted: the component count must be one of
    // those listed and, if asked, the storage must be float. `what` goes into the error message.
    bool expect(const View& v, const char* what, std::initializer_list<int> components, bool floatOnly) {
        bool ok = false;
        for (int c : components) ok = ok || v.components == c;
        if (!ok) return fail(std::string(what) + " has the wrong element type");
        if (floatOnly && v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
            return fail(std::string(what) + " must be float");
        // view accepts doubles since their size is known, but component has no case for them and
        // would read each one as 0; refusing them here keeps that from passing silently.
        if (v.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE) return fail(std::string(what) + " uses doubles");
        return true;
    }

    // --- materials ---
    bool materials() {
        for (const tinygltf::Material& m : g_.materials) {
            auto mat = std::make_shared<Material>(m.name);
            const auto& f = m.pbrMetallicRoughness.baseColorFactor;
            if (f.size() == 4)
                mat->setColor({static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                               static_cast<float>(f[3])});
            // MASK is drawn with alpha blending like BLEND; the file's cutoff value is not read.
            mat->setBlendMode(m.alphaMode == "BLEND" || m.alphaMode == "MASK" ? BlendMode::Alpha : BlendMode::Opaque);
            int tex = m.pbrMetallicRoughness.baseColorTexture.index;
            // Textures and images are separate lists, the first naming an entry of the second. A
            // number out of range in either leaves the material without a texture and does not
            // fail the import.
            if (tex >= 0 && static_cast<size_t>(tex) < g_.textures.size()) {
                int src = g_.textures[static_cast<size_t>(tex)].source;
                if (src >= 0 && static_cast<size_t>(src) < g_.images.size()) {
                    const tinygltf::Image& img = g_.images[static_cast<size_t>(src)];
                    // Records where the texture comes from: the relative path for an external
                    // file, the image's name for one carried inside, since a data URI is the
                    // picture itself and not a usable name.
                    mat->setTexture(!img.uri.empty() && img.uri.rfind("data:", 0) != 0 ? img.uri : img.name);
                    mat->setTextureImage(image(static_cast<size_t>(src)));
                }
            }
            model_->materials.push_back(std::move(mat));
        }
        return true;
    }

    // The decoded image, once per image of the file: a file beside the model (relative to it), or
    // one carried inside. One that cannot be read or decoded is logged and leaves the material
    // untextured.
    std::shared_ptr<const Texture> image(size_t index) {
        // Sized once, on first use, so that the reference to the slot stays good. The caller has
        // checked the index against the file's images.
        if (images_.empty()) images_.resize(g_.images.size());
        auto& slot = images_[index];
        if (slot.tried) return slot.texture;
        // Set before the attempt, so an image that fails is not loaded and logged again for the
        // next material that uses it.
        slot.tried = true;
        const tinygltf::Image& img = g_.images[index];
        // An image the parser already decoded wins. What remains is looked for on a path only if
        // it has one; a carried image that failed to decode has none and stays null.
        if (index < embedded_.byIndex.size() && embedded_.byIndex[index]) {
            slot.texture = embedded_.byIndex[index];
        } else if (!img.uri.empty() && img.uri.rfind("data:", 0) != 0) {
            slot.texture = Texture::loadShared(baseDir_ / img.uri);
        }
        return slot.texture;
    }

    // Made on first need and shared by all primitives without a usable material, so a file that
    // assigns materials everywhere gets no extra entry. It must not be called before materials is
    // done, or it would take a number that belongs to a material of the file.
    int defaultMaterial() {
        if (defaultMaterial_ < 0) {
            defaultMaterial_ = static_cast<int>(model_->materials.size());
            model_->materials.push_back(std::make_shared<Material>("Default"));
        }
        return defaultMaterial_;
    }

    // --- meshes ---
    bool meshes() {
        meshMaterials_.resize(g_.meshes.size());
        // Our writer gives a mesh used with several material pairings one glTF mesh per pairing,
        // all on the same accessors: those become one Mesh again.
        std::map<std::vector<int>, std::shared_ptr<const Mesh>> byAccessors;
        for (size_t mi = 0; mi < g_.meshes.size(); ++mi) {
            const tinygltf::Mesh& gm = g_.meshes[mi];
            // The identity of the mesh's geometry: for each primitive its index accessor, its
            // mode, a hash and accessor number per attribute, and -2 as an end mark. Indices 3,
            // mode 4 and positions in accessor 0 give 3, 4, hash, 0, -2. The material is left out
            // on purpose, as it is the part that may differ between pairings.
            std::vector<int> accessors;
            for (const tinygltf::Primitive& p : gm.primitives) {
                accessors.push_back(p.indices);
                accessors.push_back(p.mode);
                for (const auto& [name, index] : p.attributes) {
                    accessors.push_back(static_cast<int>(std::hash<std::string>{}(name)&0x7FFFFFFF));
                    accessors.push_back(index);
                }
                accessors.push_back(-2);
            }
            auto same = byAccessors.find(accessors);
            // The name must agree too: two meshes on the same accessors but with different names
            // remain two.
            if (same != byAccessors.end() && same->second->name == gm.name) {
                // The geometry is reused but the materials are this mesh's own. The two skips
                // repeat those of the full import below; if they drifted apart, the materials
                // would no longer line up with the submeshes.
                for (const tinygltf::Primitive& p : gm.primitives) {
                    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) continue;
                    if (p.attributes.find("POSITION") == p.attributes.end()) continue;
                    int mat = p.material;
                    if (mat < 0 || static_cast<size_t>(mat) >= g_.materials.size()) mat = defaultMaterial();
                    meshMaterials_[mi].push_back(mat);
                }
                model_->meshes.push_back(same->second);
                continue;
            }
            auto mesh = std::make_shared<Mesh>();
            mesh->name = gm.name;
            reserveFor(gm, *mesh);
            bool hasNormals = false, hasUvs = false, hasColors = false, hasSkin = false;
            // Maps an attribute set to its first vertex in the joined mesh. Primitives that differ
            // only in indices and material then share vertices instead of copying them.
            std::map<std::vector<int>, uint32_t> baseOf;  // shared attribute sets are read once
            for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
                const tinygltf::Primitive& p = gm.primitives[pi];
                const std::string where = "mesh \"" + gm.name + "\" primitive " + std::to_string(pi);
                if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
                    warn(where + ": only triangles are imported");
                    continue;
                }
                if (!p.targets.empty()) warn(where + ": morph targets are not imported");
                auto attr = [&](const char* name) {
                    auto it = p.attributes.find(name);
                    return it == p.attributes.end() ? -1 : it->second;
                };
                const int pos = attr("POSITION"), nor = attr("NORMAL"), uv = attr("TEXCOORD_0"), col = attr("COLOR_0");
                int joints = attr("JOINTS_0"), weights = attr("WEIGHTS_0");
                if (pos < 0) {
                    warn(where + ": no positions");
                    continue;
                }
                // Either one is useless without the other, so both are dropped and the primitive
                // is read as if it had no skin. Done before the key is built, so the key reflects
                // what is really read.
                if ((joints < 0) != (weights < 0)) {
                    warn(where + ": joints without weights (or weights without joints) are not imported");
                    joints = weights = -1;
                }
                if (attr("JOINTS_1") >= 0) warn(where + ": only four joints per vertex are imported");
                std::vector<int> key = {pos, nor, uv, col, joints, weights};
                uint32_t base;
                size_t vertexCount;
                auto known = baseOf.find(key);
                View vp;
                // Runs even for a vertex set that was read before, because the count is still
                // needed to check this primitive's indices.
                if (!view(pos, "POSITION", vp) || !expect(vp, (where + " positions").c_str(), {3}, true)) return false;
                vertexCount = vp.count;
                if (known != baseOf.end()) {
                    base = known->second;
                } else {
                    base = static_cast<uint32_t>(mesh->positions.size());
                    // Indices are 32-bit and count from the start of the joined mesh, so all
                    // primitives together must stay within that range.
                    if (mesh->positions.size() + vertexCount > 0xFFFFFFFFu) return fail(where + ": too many vertices");
                    baseOf[key] = base;
                    for (size_t i = 0; i < vertexCount; ++i)
                        mesh->positions.push_back({component(vp, i, 0), component(vp, i, 1), component(vp, i, 2)});
                    if (!readAttribute(nor, "NORMAL", where, base, vertexCount, {3}, mesh->normals, hasNormals,
                                       [&](const View& v, size_t i) {
                                           return Vector3{component(v, i, 0), component(v, i, 1), component(v, i, 2)};
                                       }))
                        return false;
                    if (!readAttribute(uv, "TEXCOORD_0", where, base, vertexCount, {2}, mesh->uvs, hasUvs,
                                       [&](const View& v, size_t i) {
                                           return Vector2{component(v, i, 0), component(v, i, 1)};
                                       }))
                        return false;
                    if (!readAttribute(col, "COLOR_0", where, base, vertexCount, {3, 4}, mesh->colors, hasColors,
                                       [&](const View& v, size_t i) {
                                           return Color{component(v, i, 0), component(v, i, 1), component(v, i, 2),
                                                        v.components == 4 ? component(v, i, 3) : 1.0f};
                                       }))
                        return false;
                    if (!readSkin(joints, weights, where, base, vertexCount, mesh->skin, hasSkin)) return false;
                }
                // Remembers where this primitive's indices start; the count is filled in once they
                // have been added.
                SubMesh sub{static_cast<uint32_t>(mesh->indices.size()), 0};
                if (p.indices >= 0) {
                    View vi;
                    if (!view(p.indices, "index", vi)) return false;
                    if (vi.components != 1 || (vi.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                               vi.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                                               vi.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
                        return fail(where + ": indices must be unsigned integers");
                    for (size_t i = 0; i < vi.count; ++i) {
                        uint32_t idx = indexAt(vi, i);
                        // Checked against this primitive's own vertices, before the base is added.
                        // Against the joined mesh, a bad index could land unnoticed in a
                        // neighbouring primitive.
                        if (idx >= vertexCount)
                            return fail(where + ": index " + std::to_string(idx) + " past the " +
                                        std::to_string(vertexCount) + " vertices");
                        // The file counts vertices per primitive, the mesh counts them all: with
                        // 100 vertices before this set, index 5 becomes 105.
                        mesh->indices.push_back(base + idx);
                    }
                } else {
                    // Without indices the vertices form triangles in the order they are stored, so
                    // 0, 1, 2 and so on are written out for them.
                    for (size_t i = 0; i < vertexCount; ++i) mesh->indices.push_back(base + static_cast<uint32_t>(i));
                }
                // Earlier primitives passed the same check, so the total is a multiple of 3
                // exactly when this primitive's count is.
                if (mesh->indices.size() % 3 != 0) return fail(where + ": index count is not a multiple of 3");
                sub.indexCount = static_cast<uint32_t>(mesh->indices.size()) - sub.firstIndex;
                mesh->subMeshes.push_back(sub);
                int mat = p.material;
                if (mat < 0 || static_cast<size_t>(mat) >= g_.materials.size()) {
                    // A primitive that names no material is normal and gets the default silently;
                    // only a number beyond the list is worth a warning.
                    if (mat >= 0) warn(where + ": unknown material " + std::to_string(mat));
                    mat = defaultMaterial();
                }
                meshMaterials_[mi].push_back(mat);
            }
            // Primitives after the last that has an attribute get its neutral value too; the
            // lists keep no room beyond what they hold (a model's meshes stay for the session).
            const size_t count = mesh->positions.size();
            if (hasNormals) mesh->normals.resize(count);
            if (hasUvs) mesh->uvs.resize(count);
            if (hasColors) mesh->colors.resize(count, Color::white());
            if (hasSkin) mesh->skin.resize(count);
            mesh->positions.shrink_to_fit();
            mesh->normals.shrink_to_fit();
            mesh->uvs.shrink_to_fit();
            mesh->colors.shrink_to_fit();
            mesh->skin.shrink_to_fit();
            mesh->indices.shrink_to_fit();
            mesh->recalculateBounds();
            // The last word on the finished mesh: a complaint here fails the import, so no mesh
            // that its own class rejects gets into the model.
            std::string bad = mesh->validate();
            if (!bad.empty()) return fail("mesh \"" + gm.name + "\": " + bad);
            // Remembered only after validation, so later meshes with the same accessors can take
            // it over without checking it again.
            byAccessors[accessors] = mesh;
            model_->meshes.push_back(std::move(mesh));
        }
        return true;
    }

    // Room for every vertex and index of the mesh at once, so its lists are not grown (and
    // copied) primitive by primitive and hold no spare room at the end. Counts come from the
    // accessors, not yet checked: only as many as the file's buffers could hold are believed.
    void reserveFor(const tinygltf::Mesh& gm, Mesh& mesh) {
        size_t bytes = 0;
        for (const tinygltf::Buffer& b : g_.buffers) bytes += b.data.size();
        auto count = [&](int accessor, size_t elementBytes) -> size_t {
            if (accessor < 0 || static_cast<size_t>(accessor) >= g_.accessors.size()) return 0;
            const size_t n = g_.accessors[static_cast<size_t>(accessor)].count;
            // A claimed billion one-byte indices in a file with 1024 bytes of buffers counts as 0,
            // so the claim cannot force a giant allocation. Dividing the bytes, not multiplying
            // the count, avoids overflow.
            return n <= bytes / elementBytes ? n : 0;
        };
        // The same six accessors as the key of baseOf in meshes, so that vertices shared by
        // several primitives are counted once here as they are stored once there.
        std::set<std::vector<int>> sets;
        size_t vertices = 0, indices = 0;
        for (const tinygltf::Primitive& p : gm.primitives) {
            if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) continue;
            auto attr = [&](const char* name) {
                auto it = p.attributes.find(name);
                return it == p.attributes.end() ? -1 : it->second;
            };
            const int pos = attr("POSITION");
            if (pos < 0) continue;
            const size_t n = count(pos, sizeof(Vector3));
            if (sets.insert(
                        {pos, attr("NORMAL"), attr("TEXCOORD_0"), attr("COLOR_0"), attr("JOINTS_0"), attr("WEIGHTS_0")})
                    .second)
                vertices += n;
            // A primitive without indices gets one per vertex. Indices are assumed to take a
            // single byte, the smallest type allowed, so that honest counts are not turned down.
            indices += p.indices >= 0 ? count(p.indices, 1) : n;
        }
        // Kept for readAttribute and readSkin, which reserve their lists only when the attribute
        // first turns up.
        meshVertices_ = vertices;
        mesh.positions.reserve(vertices);
        mesh.indices.reserve(indices);
    }

    // Appends one optional attribute for vertices base to base + vertexCount - 1. It keeps the
    // rule that, once any primitive has had the attribute, the list is as long as the positions
    // read so far; until then it is empty. `read` turns one element of the window into a T. False
    // means the error is recorded.
    template <class T, class Read>
    bool readAttribute(int accessor, const char* name, const std::string& where, size_t base, size_t vertexCount,
                       std::initializer_list<int> components, std::vector<T>& out, bool& present, Read read) {
        // Primitives without this attribute get neutral values (white for colours) beside those
        // that have it; none at all while no primitive has it, so a mesh without it holds nothing.
        auto neutralTo = [&out](size_t size) {
            if constexpr (std::is_same_v<T, Color>)
                out.resize(size, Color::white());
            else
                out.resize(size, T{});
        };
        if (accessor < 0) {
            if (present) neutralTo(base + vertexCount);
            return true;
        }
        View v;
        if (!view(accessor, name, v) || !expect(v, (where + " " + name).c_str(), components, false)) return false;
        // Attributes are matched to positions by number alone, so a differing count would shift or
        // miss values for the vertices that follow.
        if (v.count != vertexCount) return fail(where + ": " + name + " count differs from the positions");
        present = true;
        out.reserve(std::max(base + vertexCount, meshVertices_));
        // Fills in for earlier primitives that lacked the attribute. If the first had 100 vertices
        // without normals and this one has 50 with them, the list first grows to 100 and then ends
        // at 150. When the list is already up to date this changes nothing.
        neutralTo(base);
        for (size_t i = 0; i < vertexCount; ++i) out.push_back(read(v, i));
        return true;
    }

    // Up to four joints per vertex and their weights, made to sum to 1 (a vertex whose weights
    // are all zero follows its first joint). Primitives without them follow joint 0.
    bool readSkin(int joints, int weights, const std::string& where, size_t base, size_t vertexCount,
                  std::vector<VertexSkin>& out, bool& present) {
        // The caller has made sure that joints and weights are either both there or both absent,
        // so testing one is enough.
        if (joints < 0) {
            if (present) out.resize(base + vertexCount);
            return true;
        }
        View vj, vw;
        if (!view(joints, "JOINTS_0", vj) || !view(weights, "WEIGHTS_0", vw)) return false;
        if (vj.components != 4 || (vj.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                   vj.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT))
            return fail(where + ": joints must be four unsigned bytes or shorts");
        if (!expect(vw, (where + " weights").c_str(), {4}, false)) return false;
        if (vj.count != vertexCount || vw.count != vertexCount)
            return fail(where + ": joint or weight count differs from the positions");
        present = true;
        out.reserve(std::max(base + vertexCount, meshVertices_));
        out.resize(base);
        for (size_t i = 0; i < vertexCount; ++i) {
            VertexSkin v;
            float sum = 0;
            for (int k = 0; k < 4; ++k) {
                v.joints[k] = static_cast<uint16_t>(component(vj, i, k));
                // Negative weights are cut to 0, so they can neither cancel others in the sum nor
                // pull a vertex the wrong way.
                v.weights[k] = std::max(component(vw, i, k), 0.0f);
                sum += v.weights[k];
            }
            if (sum > 0) {
                // Weights 2, 1, 1, 0 sum to 4 and become 0.5, 0.25, 0.25, 0. This also evens out
                // the rounding of weights stored as bytes.
                for (float& w : v.weights) w /= sum;
            } else {
                v.weights[0] = 1;
            }
            out.push_back(v);
        }
        return true;
    }

    // --- skins ---
    bool skins() {
        const size_t n = model_->nodes.size();
        for (size_t si = 0; si < g_.skins.size(); ++si) {
            const tinygltf::Skin& gs = g_.skins[si];
            const std::string where = "skin \"" + gs.name + "\"";
            auto skin = std::make_shared<Skin>();
            skin->name = gs.name;
            ModelSkin ms;
            for (int j : gs.joints) {
                // Nodes are already in the model under the file's numbers, so a joint number can
                // be kept as it is once it is known to exist.
                if (j < 0 || static_cast<size_t>(j) >= n) return fail(where + " names a missing joint node");
                ms.joints.push_back(j);
            }
            // One matrix per joint even when the file gives none; those then keep the default
            // value of the matrix type.
            skin->inverseBindMatrices.resize(ms.joints.size());
            if (gs.inverseBindMatrices >= 0) {
                View v;
                if (!view(gs.inverseBindMatrices, "inverse bind matrix", v) ||
                    !expect(v, (where + " inverse bind matrices").c_str(), {16}, true))
                    return false;
                // More matrices than joints are allowed and the surplus is ignored; fewer would
                // leave joints without one.
                if (v.count < ms.joints.size()) return fail(where + ": fewer inverse bind matrices than joints");
                // The 16 numbers are copied in the order in which the file stores them, column by
                // column.
                for (size_t j = 0; j < ms.joints.size(); ++j)
                    for (int c = 0; c < 16; ++c) skin->inverseBindMatrices[j].m[c] = component(v, j, c);
            }
            if (ms.joints.size() > kMaxSkinJoints)
                warn(where + ": " + std::to_string(ms.joints.size()) + " joints, more than the " +
                     std::to_string(kMaxSkinJoints) + " drawn; it is drawn unbent");
            ms.skin = std::move(skin);
            model_->skins.push_back(std::move(ms));
        }
        // From here on, node.skin is set only when the mesh has joints and weights and the skin
        // has at least as many joints as the mesh uses. Code that looks up a vertex's joint in the
        // skin can rely on that.
        for (size_t i = 0; i < n; ++i) {
            const int si = g_.nodes[i].skin;
            ModelNode& node = model_->nodes[i];
            if (si < 0) continue;
            if (static_cast<size_t>(si) >= model_->skins.size()) {
                warn("node \"" + node.name + "\" names a missing skin");
                continue;
            }
            // A skin on a node without a mesh has nothing to bend and is ignored without a
            // warning. This also covers nodes whose mesh number was refused in nodes, so the
            // lookup below stays in range.
            if (node.mesh < 0) continue;
            const Mesh& mesh = *model_->meshes[static_cast<size_t>(node.mesh)];
            if (!mesh.skinned()) {
                warn("node \"" + node.name + "\": a skin on a mesh without joints and weights; drawn unbent");
                continue;
            }
            if (mesh.jointsUsed() > model_->skins[static_cast<size_t>(si)].joints.size()) {
                warn("node \"" + node.name + "\": the mesh names joints its skin does not have; drawn unbent");
                continue;
            }
            node.skin = si;
        }
        return true;
    }

    // --- nodes ---
    bool nodes() {
        const size_t n = g_.nodes.size();
        // All nodes exist before the first is filled, since children may come before or after
        // their parent in the file. The list does not grow afterwards, which keeps the references
        // taken below good.
        model_->nodes.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const tinygltf::Node& gn = g_.nodes[i];
            ModelNode& node = model_->nodes[i];
            node.name = !gn.name.empty() ? gn.name : "Node" + std::to_string(i);
            if (!transform(gn, node)) return fail("node \"" + node.name + "\" has a malformed transform");
            if (gn.mesh >= 0) {
                if (static_cast<size_t>(gn.mesh) < model_->meshes.size()) {
                    node.mesh = gn.mesh;
                    // The materials belong to the node, not to the mesh, which is how one shared
                    // Mesh can be drawn with different materials.
                    node.materials = meshMaterials_[static_cast<size_t>(gn.mesh)];
                } else {
                    warn("node \"" + node.name + "\" names a missing mesh");
                }
            }
            extras(gn, node);
            for (int c : gn.children) {
                if (c < 0 || static_cast<size_t>(c) >= n) return fail("node \"" + node.name + "\" has a missing child");
                ModelNode& child = model_->nodes[static_cast<size_t>(c)];
                // A node may be claimed once. A second parent, the same child listed twice, and a
                // node that is its own child all fail here, and depth relies on this.
                if (child.parent != -1 || static_cast<size_t>(c) == i)
                    return fail("node " + std::to_string(c) + " has more than one parent");
                child.parent = static_cast<int>(i);
                node.children.push_back(c);
            }
        }
        // Roots: the default scene's nodes (the first scene's when none is named), else every
        // node without a parent. A named scene that is not there is the file's fault: say so.
        int scene = g_.defaultScene != -1 ? g_.defaultScene : (g_.scenes.empty() ? -1 : 0);
        if (scene != -1 && (scene < 0 || static_cast<size_t>(scene) >= g_.scenes.size())) {
            Log::error("GltfImporter: [" + label_ + "] scene " + std::to_string(scene) + " does not exist (" +
                       std::to_string(g_.scenes.size()) + " scenes); every node without a parent is a root");
            scene = -1;
        }
        if (scene >= 0) {
            for (int r : g_.scenes[static_cast<size_t>(scene)].nodes) {
                if (r < 0 || static_cast<size_t>(r) >= n) return fail("the scene names a missing node");
                // A scene root below another node would be reached twice, once as a root and once
                // as a child.
                if (model_->nodes[static_cast<size_t>(r)].parent != -1)
                    return fail("scene root \"" + model_->nodes[static_cast<size_t>(r)].name + "\" has a parent");
                model_->roots.push_back(r);
            }
        } else {
            for (size_t i = 0; i < n; ++i)
                if (model_->nodes[i].parent == -1) model_->roots.push_back(static_cast<int>(i));
        }
        // A root without children has depth 1, so a chain of 256 nodes passes and one of 257 is
        // refused.
        for (int r : model_->roots)
            if (depth(r) > kMaxDepth) return fail("node hierarchy deeper than " + std::to_string(kMaxDepth));
        return true;
    }

    // Counts the levels from this node down, itself included, by taking the deepest child and
    // adding one. It must start from a root for the bound below to hold.
    int depth(int index) const {
        int d = 0;
        for (int c : model_->nodes[static_cast<size_t>(index)].children) d = std::max(d, depth(c));
        return d + 1;  // bounded: every node has one parent and roots have none, so no cycles
    }

    // True for an empty list as well, so optional fields that are absent pass.
    static bool finite(const std::vector<double>& v) {
        for (double d : v)
            if (!std::isfinite(d)) return false;
        return true;
    }

    // Reads a node's placement either from a 4x4 matrix, which takes precedence, or from separate
    // translation, rotation and scale. Parts that are absent keep the node's defaults. False means
    // a wrong number of values, a value that is not finite, or a rotation of zero length.
    static bool transform(const tinygltf::Node& gn, ModelNode& node) {
        if (!gn.matrix.empty()) {
            if (gn.matrix.size() != 16 || !finite(gn.matrix)) return false;
            const auto& m = gn.matrix;  // column-major
            Vector3 cx{float(m[0]), float(m[1]), float(m[2])}, cy{float(m[4]), float(m[5]), float(m[6])},
                cz{float(m[8]), float(m[9]), float(m[10])};
            node.position = {float(m[12]), float(m[13]), float(m[14])};
            // The length of each of the first three columns is the scale along that axis, and the
            // fourth column is the position. Any shear in the matrix has no place in position,
            // rotation and scale.
            float sx = cx.magnitude(), sy = cy.magnitude(), sz = cz.magnitude();
            // A negative determinant means the matrix mirrors, which no rotation can express, so
            // the mirroring goes into the x scale. For a diagonal of -2, 3, 4 the lengths are 2,
            // 3, 4 and sx becomes -2; dividing the first column by it gives (1, 0, 0), and the
            // rotation left over is the identity.
            if (Vector3::dot(Vector3::cross(cx, cy), cz) < 0) sx = -sx;
            node.scale = {sx, sy, sz};
            // A flattened axis has no direction to recover and would divide by zero. Position and
            // scale are kept, and the rotation stays at its default.
            if (sx == 0 || sy == 0 || sz == 0) return true;
            cx = cx / sx;
            cy = cy / sy;
            cz = cz / sz;
            // Rotation matrix (columns cx, cy, cz) to quaternion.
            float trace = cx.x + cy.y + cz.z;
            Quaternion q;
            // Each branch divides by four times the component it takes from the diagonal, so the
            // one chosen is kept away from zero. The identity has trace 3: s is 4, w is 1, the
            // rest 0. A half turn about x has diagonal 1, -1, -1 and trace -1; the next branch
            // then gives s = 4 and x = 1, where this one would take the root of zero.
            if (trace > 0) {
                float s = std::sqrt(trace + 1.0f) * 2;
                q = {(cy.z - cz.y) / s, (cz.x - cx.z) / s, (cx.y - cy.x) / s, 0.25f * s};
            } else if (cx.x > cy.y && cx.x > cz.z) {
                float s = std::sqrt(1.0f + cx.x - cy.y - cz.z) * 2;
                q = {0.25f * s, (cy.x + cx.y) / s, (cz.x + cx.z) / s, (cy.z - cz.y) / s};
            } else if (cy.y > cz.z) {
                float s = std::sqrt(1.0f + cy.y - cx.x - cz.z) * 2;
                q = {(cy.x + cx.y) / s, 0.25f * s, (cz.y + cy.z) / s, (cz.x - cx.z) / s};
            } else {
                float s = std::sqrt(1.0f + cz.z - cx.x - cy.y) * 2;
                q = {(cz.x + cx.z) / s, (cz.y + cy.z) / s, 0.25f * s, (cx.y - cy.x) / s};
            }
            // Normalised again, since rounding or columns not quite at right angles leave the
            // length slightly off 1.
            node.rotation = q.normalized();
            return true;
        }
        if ((!gn.translation.empty() && gn.translation.size() != 3) ||
            (!gn.rotation.empty() && gn.rotation.size() != 4) || (!gn.scale.empty() && gn.scale.size() != 3))
            return false;
        if (!finite(gn.translation) || !finite(gn.rotation) || !finite(gn.scale)) return false;
        if (gn.translation.size() == 3)
            node.position = {float(gn.translation[0]), float(gn.translation[1]), float(gn.translation[2])};
        if (gn.rotation.size() == 4) {
            Quaternion q{float(gn.rotation[0]), float(gn.rotation[1]), float(gn.rotation[2]), float(gn.rotation[3])};
            // A quaternion of nearly no length has no direction, and normalising it would divide
            // by almost zero.
            if (Quaternion::dot(q, q) < 1e-12f) return false;
            node.rotation = q.normalized();
        }
        if (gn.scale.size() == 3) node.scale = {float(gn.scale[0]), float(gn.scale[1]), float(gn.scale[2])};
        return true;
    }

    // Takes the entries the engine understands out of the node's extras and keeps the rest with
    // the node as they are. For a layer of 5 and one foreign key, node.layer becomes 5 and only
    // the foreign key remains in node.extras. Nothing here fails the import; bad entries are
    // warned about.
    void extras(const tinygltf::Node& gn, ModelNode& node) {
        if (!gn.extras.IsObject()) {
            // Having no extras at all is the usual case and passes silently; only extras of
            // another type are reported.
            if (gn.extras.Type() != tinygltf::NULL_TYPE) warn("node \"" + node.name + "\": extras are not an object");
            return;
        }
        ExtrasValue x = fromGltf(gn.extras);
        if (const ExtrasValue* box = x.find(GltfKeys::boxCollider)) {
            auto one = [&](const ExtrasValue& b) {
                if (!b.isObject()) {
                    warn("node \"" + node.name + "\": a box collider is not an object");
                    return;
                }
                ModelBoxCollider c;
                c.center = b[GltfKeys::center].asVector3();
                // A collider without a size becomes a unit box.
                c.size = b[GltfKeys::size].asVector3(Vector3::one());
                c.trigger = b[GltfKeys::isTrigger].asBool(false);
                node.colliders.push_back(c);
            };
            // One collider may be written as a plain object, several as an array of objects. A bad
            // element is skipped and the others are still taken.
            if (box->isArray())
                for (const ExtrasValue& b : box->items()) one(b);
            else
                one(*box);
            // Comes after the last use of `box`, which points into x.
            x.erase(GltfKeys::boxCollider);
        }
        if (const ExtrasValue* layer = x.find(GltfKeys::layer)) {
            // A value that is not a number is meant to fall back to -1 and fail the range test
            // along with numbers out of range; the node then keeps its default layer.
            int l = layer->asInt(-1);
            if (l >= 0 && l < 32)
                node.layer = l;
            else
                warn("node \"" + node.name + "\": layer must be 0..31");
            x.erase(GltfKeys::layer);
        }
        // An object emptied by the steps above is not stored.
        if (x.size() > 0) node.extras = std::move(x);
    }

    // --- animations ---
    // Path of `target` below `root` ("" for the root itself); false when it is not below it.
    bool pathBelow(int root, int target, std::string& path) const {
        std::vector<const std::string*> names;
        int n = target;
        while (n != root) {
            if (n < 0) return false;
            names.push_back(&model_->nodes[static_cast<size_t>(n)].name);
            n = model_->nodes[static_cast<size_t>(n)].parent;
        }
        path.clear();
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (!path.empty()) path += '/';
            path += **it;
        }
        return true;
    }

    // Makes one clip per animation and one track per imported channel. Channels of unsupported
    // kinds or outside the clip's root are skipped with a warning; references to missing nodes or
    // samplers, and counts that do not match, fail the import.
    bool animations() {
        for (size_t ai = 0; ai < g_.animations.size(); ++ai) {
            const tinygltf::Animation& ga = g_.animations[ai];
            auto clip = std::make_shared<AnimationClip>();
            clip->name = !ga.name.empty() ? ga.name : "Take" + std::to_string(ai);
            const std::string where = "animation \"" + clip->name + "\"";
            ExtrasValue x = fromGltf(ga.extras);
            std::string wrap = x[GltfKeys::wrapMode].asString("Once");
            // Any other text, like a missing entry, plays once.
            clip->wrapMode = wrap == "Loop"           ? WrapMode::Loop
                             : wrap == "ClampForever" ? WrapMode::ClampForever
                                                      : WrapMode::Once;
            // The node the paths are relative to: as authored, else the instance root.
            int holder = x[kClipRootKey].asInt(-1);
            // A root number beyond the nodes is treated as if none were given.
            if (holder >= static_cast<int>(model_->nodes.size())) holder = -1;
            // With several roots there is no single node to start from, so holder stays negative.
            if (holder < 0 && model_->roots.size() == 1) holder = model_->roots[0];

            for (const tinygltf::AnimationChannel& ch : ga.channels) {
                if (ch.target_path == "weights") {
                    warn(where + ": morph weights are not imported");
                    continue;
                }
                if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= model_->nodes.size())
                    return fail(where + " targets a missing node");
                if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= ga.samplers.size())
                    return fail(where + " names a missing sampler");
                const tinygltf::AnimationSampler& s = ga.samplers[static_cast<size_t>(ch.sampler)];
                std::string path;
                // Tracks find their node by path, so one outside the holder could not be
                // addressed.
                if (!pathBelow(holder, ch.target_node, path)) {
                    warn(where + " animates a node outside its root; channel skipped");
                    continue;
                }
                View in, out;
                if (!view(s.input, "animation input", in) || !expect(in, (where + " times").c_str(), {1}, true))
                    return false;
                if (!view(s.output, "animation output", out)) return false;
                const bool cubic = s.interpolation == "CUBICSPLINE";
                if (cubic) warn(where + ": cubic splines are imported as linear");
                const size_t keys = in.count;
                // A cubic spline stores three values per key: incoming tangent, value, outgoing
                // tangent. Three keys therefore need nine outputs.
                if (out.count != (cubic ? keys * 3 : keys)) return fail(where + ": key and value counts differ");
                const Interpolation interp = s.interpolation == "STEP" ? Interpolation::Step : Interpolation::Linear;
                // Picks the middle one of each three for splines, so key 2 reads output 7;
                // otherwise key and output have the same number.
                auto value = [&](size_t k) { return cubic ? 3 * k + 1 : k; };
                std::vector<float> times(keys);
                for (size_t k = 0; k < keys; ++k) times[k] = component(in, k, 0);
                if (ch.target_path == "rotation") {
                    if (!expect(out, (where + " rotations").c_str(), {4}, false)) return false;
                    RotationTrack t{path, times, {}, interp};
                    for (size_t k = 0; k < keys; ++k) {
                        size_t j = value(k);
                        Quaternion q{component(out, j, 0), component(out, j, 1), component(out, j, 2),
                                     component(out, j, 3)};
                        // Unlike a node's own rotation, a key of zero length does not fail the
                        // import; it becomes the default quaternion.
                        t.values.push_back(Quaternion::dot(q, q) > 1e-12f ? q.normalized() : Quaternion{});
                    }
                    clip->rotations.push_back(std::move(t));
                } else if (ch.target_path == "translation" || ch.target_path == "scale") {
                    if (!expect(out, (where + " " + ch.target_path).c_str(), {3}, false)) return false;
                    Vector3Track t{path, times, {}, interp};
                    for (size_t k = 0; k < keys; ++k) {
                        size_t j = value(k);
                        t.values.push_back({component(out, j, 0), component(out, j, 1), component(out, j, 2)});
                    }
                    (ch.target_path == "scale" ? clip->scales : clip->translations).push_back(std::move(t));
                } else {
                    warn(where + ": unknown target \"" + ch.target_path + "\"");
                }
            }
            // Computed after all tracks are in, as it depends on their key times, and before the
            // check, so that the finished clip is what gets validated.
            clip->length = clip->computeLength();
            std::string why;
            if (!clip->validate(&why)) return fail(where + ": " + why);
            // The holder goes along with the clip, because the track paths mean nothing without
            // the node they start from.
            model_->clips.push_back({clip, holder});
        }
        return true;
    }

    const tinygltf::Model& g_;
    std::string label_;
    std::filesystem::path baseDir_;
    EmbeddedImages& embedded_;
    // `tried` separates an image not yet looked at from one that failed; the texture is null in
    // both cases.
    struct ImageSlot {
        bool tried = false;
        std::shared_ptr<const Texture> texture;
    };
    std::vector<ImageSlot> images_;
    // Set at the start of run and valid only while it lasts.
    Model* model_ = nullptr;
    std::string error_;
    std::vector<std::string> warnings_;
    size_t meshVertices_ = 0;  // of the mesh being read
    // Per glTF mesh, the material number of each submesh. Written by meshes, copied into the
    // nodes.
    std::vector<std::vector<int>> meshMaterials_;
    // Place of the default material in the model's list, or -1 while nothing has needed it.
    int defaultMaterial_ = -1;
};

// Called for images inside the file only (external ones are read by the importer from their
// path). A broken one is logged by the decoder and left out; the model loads regardless.
bool decodeEmbeddedImage(tinygltf::Image*, const int index, std::string*, std::string*, int, int,
                         const unsigned char* bytes, int size, void* user) {
    auto& out = *static_cast<EmbeddedImages*>(user);
    if (index < 0 || !bytes || size <= 0) return true;
    // Grown to fit the number at hand: if image 3 is the first one carried inside, the list gets
    // four entries and the first three stay null.
    if (out.byIndex.size() <= static_cast<size_t>(index)) out.byIndex.resize(static_cast<size_t>(index) + 1);
    out.byIndex[static_cast<size_t>(index)] =
        Texture::decode(std::vector<std::uint8_t>(bytes, bytes + size), out.label + ":image " + std::to_string(index));
    return true;
}

// `spent`, when given, holds `bytes` and is let go as soon as they are parsed: the parsed file
// has its own copy of the buffers, and a piece of track is megabytes.
std::shared_ptr<const Model> importGltf(const std::vector<unsigned char>& bytes, std::vector<unsigned char>* spent,
                                        const std::string& label, const std::filesystem::path& baseDir) {
    auto failed = [&](const std::string& what) -> std::shared_ptr<const Model> {
        Log::error("GltfImporter: [" + label + "] " + what);
        return nullptr;
    };
    if (bytes.empty()) return failed("empty file");
    tinygltf::TinyGLTF loader;
    EmbeddedImages embedded{label, {}};
    // The loader keeps a pointer to `embedded`, which is filled while parsing and read by the
    // Importer afterwards.
    loader.SetImageLoader(decodeEmbeddedImage, &embedded);
    // Buffers in files of their own come through the content reader too (from the package).
    tinygltf::FsCallbacks fs{};
    fs.FileExists = [](const std::string& f, void*) { return AssetFiles::isFile(f); };
    fs.ExpandFilePath = [](const std::string& f, void*) { return f; };
    fs.ReadWholeFile = [](std::vector<unsigned char>* out, std::string* err, const std::string& f, void*) {
        if (readFileBytes(f, *out)) return true;
        if (err) *err += "cannot read " + f;
        return false;
    };
    fs.WriteWholeFile = [](std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
        if (err) *err += "models are not written here";
        return false;
    };
    loader.SetFsCallbacks(fs);
    tinygltf::Model g;
    std::string err, warn;
    const std::string base = baseDir.string();
    bool ok;
    // Decided by content, not by file name: a binary glTF starts with these four characters, while
    // the text form is JSON.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
        ok = loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), base);
    } else {
        ok = loader.LoadASCIIFromString(&g, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<unsigned int>(bytes.size()), base);
    }
    // Swapping with an empty vector gives the memory back, which clear would not have to do. When
    // `spent` is given, `bytes` is the same vector and is empty from here on, so nothing below may
    // read it.
    if (spent) std::vector<unsigned char>().swap(*spent);
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
        // Line breaks inside the message become spaces, so that the error stays a single line in
        // the log.
        for (char& c : err)
            if (c == '\n') c = ' ';
        if (err.size() > 300) err = err.substr(0, 300) + "...";  // messages may quote whole data URIs
        return failed("not valid glTF: " + (err.empty() ? std::string("unknown error") : err));
    }
    Importer importer(g, label, baseDir, embedded);
    std::shared_ptr<Model> model = importer.run();
    if (!model) return failed(importer.error());
    // File name without folder and extension: "cars/van.glb" gives "van".
    model->name = std::filesystem::path(label).stem().string();
    // The folder that relative image paths were resolved against.
    model->directory = baseDir;
    return model;
}

}  // namespace

// For bytes the caller already holds; they are left untouched, which is why nothing is passed as
// spent. `label` names the source in messages and gives the model its name, and `baseDir` is where
// external buffers and images are looked for. Null on failure, with the reason logged.
std::shared_ptr<const Model> GltfImporter::loadFromMemory(const std::vector<unsigned char>& bytes,
                                                          const std::string& label,
                                                          const std::filesystem::path& baseDir) {
    return importGltf(bytes, nullptr, label, baseDir);
}

// Reads the file through the content reader, so it need not be a plain file on disk. External
// buffers and images are looked for in the folder it lies in. Null on failure, with the reason
// logged.
std::shared_ptr<const Model> GltfImporter::load(const std::filesystem::path& file) {
    const std::string label = file.string();
    if (!AssetFiles::isFile(file)) {
        Log::error("GltfImporter: [" + label + "] cannot open file");
        return nullptr;
    }
    std::error_code ec;
    // When there is a local file its size is asked first, so that an oversized one is refused
    // before it is read into memory.
    if (auto local = AssetFiles::localFile(file); local && std::filesystem::file_size(*local, ec) > kMaxFileBytes) {
        Log::error("GltfImporter: [" + label + "] file too large");
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    if (!readFileBytes(file, bytes)) {
        Log::error("GltfImporter: [" + label + "] read failed");
        return nullptr;
    }
    // Asked again on what was really read, since content without a local file had no size check
    // before this.
    if (bytes.size() > kMaxFileBytes) {
        Log::error("GltfImporter: [" + label + "] file too large");
        return nullptr;
    }
    // The same vector goes in twice: as the input, and as the one to be emptied once it has been
    // parsed.
    return importGltf(bytes, &bytes, label, file.parent_path());
}

// Same result and failure behaviour as the importer's load: a shared model, or null with the
// reason logged.
std::shared_ptr<const Model> Model::load(const std::filesystem::path& file) { return GltfImporter::load(file); }

}  // namespace platform
