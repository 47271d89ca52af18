// glTF reading and writing through tinygltf: the only file that includes it. Images are never
// decoded here (the renderer loads textures by path), so stb is left out.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "platform/anim/AnimationClip.h"
#include "platform/assets/GltfImporter.h"
#include "platform/assets/GltfWriter.h"
#include "platform/assets/Model.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace platform {

namespace {

// 512 MiB (536,870,912 bytes). load() compares the file size with it before reading anything into
// memory.
constexpr size_t kMaxFileBytes = size_t{512} << 20;
// 67,108,864 elements. Together with the 4096-byte stride limit in view() it keeps count times
// stride below 2^38, far from overflowing a 64-bit size_t.
constexpr size_t kMaxAccessorCount = size_t{1} << 26;
// Serves two limits: how deep extras are followed in fromGltf, and how deep the node hierarchy may
// be in nodes().
constexpr int kMaxDepth = 256;
// Extras key under which GltfWriter::save stores the index of a clip's root node and from which
// Importer::animations reads it back.
constexpr const char* kClipRootKey = "root";

// ---------------------------------------------------------------- extras <-> tinygltf values

ExtrasValue fromGltf(const tinygltf::Value& v, int depth = 0) {
    // The outermost value has depth 0, so values down to depth 256 are kept and anything nested
    // deeper becomes null instead of recursing further.
    if (depth > kMaxDepth) return {};
    if (v.IsBool()) return ExtrasValue(v.Get<bool>());
    // Covers both integers and reals; ExtrasValue has a single number kind, so both end up as
    // double.
    if (v.IsNumber()) return ExtrasValue(v.GetNumberAsDouble());
    if (v.IsString()) return ExtrasValue(v.Get<std::string>());
    if (v.IsArray()) {
        ExtrasValue out = ExtrasValue::array();
        // A null element is pushed as well, so the entries keep their indices.
        for (size_t i = 0; i < v.ArrayLen(); ++i) out.push(fromGltf(v.Get(static_cast<int>(i)), depth + 1));
        return out;
    }
    if (v.IsObject()) {
        ExtrasValue out = ExtrasValue::object();
        for (const std::string& key : v.Keys()) out.set(key, fromGltf(v.Get(key), depth + 1));
        return out;
    }
    return {};
}

// Reverse of fromGltf, used by GltfWriter::save for node and animation extras.
tinygltf::Value toGltf(const ExtrasValue& v) {
    switch (v.type()) {
        case ExtrasValue::Type::Null: return {};
        case ExtrasValue::Type::Bool: return tinygltf::Value(v.asBool());
        case ExtrasValue::Type::Number: {
            double n = v.asNumber();
            // Whole numbers are stored as integers, so a layer of 3 is written as 3 and not as a
            // real. The strict comparison leaves 2147483647 itself as a double, and infinity,
            // which equals its own floor, falls through to the next line.
            if (n == std::floor(n) && std::fabs(n) < 2147483647.0) return tinygltf::Value(static_cast<int>(n));
            // JSON cannot express NaN or infinity, so both are written as 0.
            return tinygltf::Value(std::isfinite(n) ? n : 0.0);
        }
        case ExtrasValue::Type::String: return tinygltf::Value(v.asString());
        case ExtrasValue::Type::Array: {
            tinygltf::Value::Array a;
            for (const ExtrasValue& item : v.items()) a.push_back(toGltf(item));
            return tinygltf::Value(std::move(a));
        }
        case ExtrasValue::Type::Object: {
            tinygltf::Value::Object o;
            for (size_t i = 0; i < v.size(); ++i) o[v.keys()[i]] = toGltf(v.at(i));
            return tinygltf::Value(std::move(o));
        }
    }
    return {};
}

// These strings are the ones Importer::animations compares against. A mode without its own case is
// written as "Once", which is also what the importer assumes for text it does not know.
const char* wrapName(WrapMode w) {
    switch (w) {
        case WrapMode::Loop: return "Loop";
        case WrapMode::ClampForever: return "ClampForever";
        default: return "Once";
    }
}

// ---------------------------------------------------------------- import

class Importer {
public:
    // Only a reference to the glTF model is kept, so `g` must outlive the importer; loadFromMemory
    // holds both as locals.
    Importer(const tinygltf::Model& g, std::string label) : g_(g), label_(std::move(label)) {}

    std::shared_ptr<Model> run() {
        auto model = std::make_shared<Model>();
        model_ = model.get();
        // The order matters. meshes() checks material indices and may append a default material
        // after the imported ones, nodes() copies the material lists that meshes() collected, and
        // animations() needs the finished names, parents and roots. The first step to fail ends
        // the import with error_ set and the partial model is dropped.
        if (!materials() || !meshes() || !nodes() || !animations()) return nullptr;
        // Warnings are logged only when the import succeeds; after a failure the caller logs just
        // error().
        for (const std::string& w : warnings_) Log::warning("GltfImporter: [" + label_ + "] " + w);
        return model;
    }
    const std::string& error() const { return error_; }

private:
    // Returns false so that a check can record its message and leave in one statement, as in
    // `return fail(...)`.
    bool fail(std::string what) {
        error_ = std::move(what);
        return false;
    }
    void warn(std::string what) {
        // Capped at 20, so a file with thousands of odd primitives cannot flood the log; further
        // messages are dropped silently.
        if (warnings_.size() < 20) warnings_.push_back(std::move(what));
    }

    // A checked window on an accessor's elements.
    struct View {
        const unsigned char* data = nullptr;  // null: all zeros (accessor without buffer view)
        // Bytes from the start of one element to the start of the next. Positions and normals
        // interleaved as floats give 24, although one position takes only 12.
        size_t stride = 0;
        size_t count = 0;
        int componentType = 0;
        int components = 0;
        bool normalized = false;
    };

    // Checks an accessor, its buffer view and its buffer, and describes the elements in `out`.
    // After it returns true, component() and indexAt() can read any element below `count` without
    // further bounds checks. `data` points into the buffers of g_, nothing is copied. On failure
    // error_ is set, and `what` names the accessor in the message.
    bool view(int index, const char* what, View& out) {
        const std::string name = std::string(what) + " accessor " + std::to_string(index);
        if (index < 0 || static_cast<size_t>(index) >= g_.accessors.size()) return fail(name + " does not exist");
        const tinygltf::Accessor& a = g_.accessors[static_cast<size_t>(index)];
        if (a.sparse.isSparse) return fail(name + " is sparse (not supported)");
        int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        if (components <= 0 || size <= 0) return fail(name + " has an unknown type");
        if (a.count > kMaxAccessorCount) return fail(name + " is too large");
        // Clears what an earlier use of the same View may have left, so data is null if the
        // function returns before reaching a buffer.
        out = {};
        out.count = a.count;
        out.componentType = a.componentType;
        out.components = components;
        out.normalized = a.normalized;
        // Size of one element without any gap: three floats take 3 * 4 = 12 bytes.
        const size_t elem = static_cast<size_t>(components) * static_cast<size_t>(size);
        // glTF defines an accessor without a buffer view as all zeros, so this is valid and data
        // stays null.
        if (a.bufferView < 0) return true;
        if (static_cast<size_t>(a.bufferView) >= g_.bufferViews.size())
            return fail(name + " names a missing buffer view");
        const tinygltf::BufferView& bv = g_.bufferViews[static_cast<size_t>(a.bufferView)];
        if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= g_.buffers.size())
            return fail(name + " names a missing buffer");
        const std::vector<unsigned char>& buf = g_.buffers[static_cast<size_t>(bv.buffer)].data;
        // Written as a subtraction because byteOffset + byteLength could wrap around for huge
        // values and pass. The first comparison keeps the subtraction from going below zero.
        if (bv.byteOffset > buf.size() || bv.byteLength > buf.size() - bv.byteOffset)
            return fail(name + ": buffer view past the end of its buffer");
        // A byteStride of 0 means the elements are tightly packed.
        const size_t stride = bv.byteStride ? bv.byteStride : elem;
        if (stride < elem) return fail(name + ": stride shorter than an element");
        if (stride > 4096) return fail(name + ": stride too long");  // keeps the span below from overflowing
        // With no elements there is nothing to measure, and count - 1 would wrap.
        if (a.count > 0) {
            // The last element needs only its own size, not a whole stride. Three 12-byte normals
            // at offset 12 with stride 24 end at 12 + 24 * 2 + 12 = 72, so a 72-byte view is just
            // enough.
            const size_t span = a.byteOffset + stride * (a.count - 1) + elem;
            // The offset is compared on its own as well, because a huge one could wrap the sum and
            // make the span look small.
            if (a.byteOffset > bv.byteLength || span > bv.byteLength)
                return fail(name + ": elements past the end of the buffer view");
        }
        out.data = buf.data() + bv.byteOffset + a.byteOffset;
        out.stride = stride;
        return true;
    }

    // Reads component `c` of element `i` as a float, whatever the storage type. The caller keeps
    // `i` below count and `c` below components. Multi-byte values go through memcpy because
    // nothing checks that the data is aligned for them.
    static float component(const View& v, size_t i, int c) {
        if (!v.data) return 0.0f;
        const unsigned char* p = v.data + v.stride * i;
        switch (v.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p + 4 * c, 4);
                // NaN and infinity become 0, so they never reach positions, bounds or key times.
                return std::isfinite(f) ? f : 0.0f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
                float f = p[c];
                // A normalized 255 becomes 1.0; without the flag it stays 255.
                return v.normalized ? f / 255.0f : f;
            }
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                float f = static_cast<signed char>(p[c]);
                // The signed range is lopsided: -128 / 127 is about -1.008, so the result is
                // clamped to -1. The 16-bit case below does the same for -32768.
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
                return v.normalized ? std::fmax(s / 32767.0f, -1.0f) : static_cast<float>(s);
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                uint32_t u;
                std::memcpy(&u, p + 4 * c, 4);
                // Not scaled, even when the accessor is marked normalized. Values above 2^24 may
                // be rounded, as a float has no more exact integers there.
                return static_cast<float>(u);
            }
            // Types without a case give 0. Doubles do not get this far, because expect() rejects
            // them before values are read.
            default: return 0.0f;
        }
    }

    // Reads an index as an integer, since a float would lose precision for large ones. An accessor
    // without data gives index 0 throughout.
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
            // Means 32-bit here: meshes() lets only the three unsigned integer types through
            // before calling this.
            default: {
                uint32_t u;
                std::memcpy(&u, p, 4);
                return u;
            }
        }
    }

    // Called after view() to check the shape of the data. `components` lists the accepted counts,
    // such as {3, 4} for colours. `floatOnly` is set for positions and key times; other data may
    // also use integer types, which component() converts.
    bool expect(const View& v, const char* what, std::initializer_list<int> components, bool floatOnly) {
        bool ok = false;
        for (int c : components) ok = ok || v.components == c;
        if (!ok) return fail(std::string(what) + " has the wrong element type");
        if (floatOnly && v.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
            return fail(std::string(what) + " must be float");
        if (v.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE) return fail(std::string(what) + " uses doubles");
        return true;
    }

    // --- materials ---
    bool materials() {
        for (const tinygltf::Material& m : g_.materials) {
            auto mat = std::make_shared<Material>(m.name);
            const auto& f = m.pbrMetallicRoughness.baseColorFactor;
            // A factor of any other length is ignored and the material keeps its own default
            // colour.
            if (f.size() == 4)
                mat->setColor({static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                               static_cast<float>(f[3])});
            // MASK is treated like BLEND; the alpha cutoff is not read.
            mat->setBlendMode(m.alphaMode == "BLEND" || m.alphaMode == "MASK" ? BlendMode::Alpha : BlendMode::Opaque);
            int tex = m.pbrMetallicRoughness.baseColorTexture.index;
            // The path goes from material to texture to image. An index out of range at either
            // step leaves the material without a texture instead of failing the import.
            if (tex >= 0 && static_cast<size_t>(tex) < g_.textures.size()) {
                int src = g_.textures[static_cast<size_t>(tex)].source;
                if (src >= 0 && static_cast<size_t>(src) < g_.images.size()) {
                    const tinygltf::Image& img = g_.images[static_cast<size_t>(src)];
                    // An embedded image has no usable path: its URI is empty or starts with
                    // "data:", so the image's name is used. A URI such as "ui/atlas.png" is kept
                    // as it is.
                    mat->setTexture(!img.uri.empty() && img.uri.rfind("data:", 0) != 0 ? img.uri : img.name);
                }
            }
            // Exactly one material is added per glTF material, in order, so glTF material indices
            // stay valid in the model.
            model_->materials.push_back(std::move(mat));
        }
        return true;
    }

    // Creates the fallback material on first use and returns the same index from then on. It goes
    // after the imported materials, so with three of them in the file it gets index 3 and shifts
    // none. materials() must have run before.
    int defaultMaterial() {
        if (defaultMaterial_ < 0) {
            defaultMaterial_ = static_cast<int>(model_->materials.size());
            model_->materials.push_back(std::make_shared<Material>("Default"));
        }
        return defaultMaterial_;
    }

    // --- meshes ---
    bool meshes() {
        // One list per glTF mesh, with one material index per imported primitive. nodes() copies
        // the list into each node that uses the mesh.
        meshMaterials_.resize(g_.meshes.size());
        // Our writer gives a mesh used with several material pairings one glTF mesh per pairing,
        // all on the same accessors: those become one Mesh again.
        std::map<std::vector<int>, std::shared_ptr<const Mesh>> byAccessors;
        for (size_t mi = 0; mi < g_.meshes.size(); ++mi) {
            const tinygltf::Mesh& gm = g_.meshes[mi];
            // Signature of the mesh's geometry: indices, mode and attributes of each primitive.
            // The material is left out on purpose, so that meshes differing only in materials get
            // the same signature.
            std::vector<int> accessors;
            for (const tinygltf::Primitive& p : gm.primitives) {
                accessors.push_back(p.indices);
                accessors.push_back(p.mode);
                for (const auto& [name, index] : p.attributes) {
                    // The name's hash is masked to 31 bits so that it fits a non-negative int in
                    // the signature.
                    accessors.push_back(static_cast<int>(std::hash<std::string>{}(name)&0x7FFFFFFF));
                    accessors.push_back(index);
                }
                // Marks the end of a primitive, so that attributes of one cannot be mistaken for
                // the start of the next.
                accessors.push_back(-2);
            }
            auto same = byAccessors.find(accessors);
            // The name must match too; equal geometry under another name is imported as a mesh of
            // its own.
            if (same != byAccessors.end() && same->second->name == gm.name) {
                // Only the materials are collected here. The two skips mirror those of the full
                // import below, otherwise the list would no longer line up with the shared mesh's
                // sub-meshes.
                for (const tinygltf::Primitive& p : gm.primitives) {
                    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) continue;
                    if (p.attributes.find("POSITION") == p.attributes.end()) continue;
                    int mat = p.material;
                    if (mat < 0 || static_cast<size_t>(mat) >= g_.materials.size()) mat = defaultMaterial();
                    meshMaterials_[mi].push_back(mat);
                }
                // The shared mesh is added again, so model_->meshes keeps one entry per glTF mesh
                // and a node's mesh index can be used unchanged.
                model_->meshes.push_back(same->second);
                continue;
            }
            auto mesh = std::make_shared<Mesh>();
            mesh->name = gm.name;
            // Each flag turns true once any primitive really has the attribute. They decide below
            // whether the array is kept or holds nothing but filler.
            bool hasNormals = false, hasUvs = false, hasColors = false;
            std::map<std::vector<int>, uint32_t> baseOf;  // shared attribute sets are read once
            for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
                const tinygltf::Primitive& p = gm.primitives[pi];
                const std::string where = "mesh \"" + gm.name + "\" primitive " + std::to_string(pi);
                // Mode -1 means the file gave none, and glTF's default is triangles.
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
                if (pos < 0) {
                    warn(where + ": no positions");
                    continue;
                }
                // Primitives with the same four accessors share one copy of the vertices and
                // differ only in their indices, which is how the exporter writes sub-meshes.
                std::vector<int> key = {pos, nor, uv, col};
                uint32_t base;
                size_t vertexCount;
                auto known = baseOf.find(key);
                View vp;
                // Repeated for an attribute set that is already known, because the vertex count is
                // needed to check this primitive's indices.
                if (!view(pos, "POSITION", vp) || !expect(vp, (where + " positions").c_str(), {3}, true)) return false;
                vertexCount = vp.count;
                if (known != baseOf.end()) {
                    base = known->second;
                } else {
                    // Position of this primitive's first vertex in the merged arrays. If the first
                    // primitive brought 100 vertices, the second starts at 100 and its index 5 is
                    // stored as 105.
                    base = static_cast<uint32_t>(mesh->positions.size());
                    // Indices are 32-bit, so the total vertex count has to fit as well.
                    if (mesh->positions.size() + vertexCount > 0xFFFFFFFFu) return fail(where + ": too many vertices");
                    baseOf[key] = base;
                    for (size_t i = 0; i < vertexCount; ++i)
                        mesh->positions.push_back({component(vp, i, 0), component(vp, i, 1), component(vp, i, 2)});
                    // This call and the two below each append exactly vertexCount entries, present
                    // or not, so normals, uvs and colours stay parallel to the positions.
                    if (!readAttribute(nor, "NORMAL", where, vertexCount, {3}, mesh->normals, hasNormals,
                                       [&](const View& v, size_t i) {
                                           return Vector3{component(v, i, 0), component(v, i, 1), component(v, i, 2)};
                                       }))
                        return false;
                    if (!readAttribute(uv, "TEXCOORD_0", where, vertexCount, {2}, mesh->uvs, hasUvs,
                                       [&](const View& v, size_t i) {
                                           return Vector2{component(v, i, 0), component(v, i, 1)};
                                       }))
                        return false;
                    if (!readAttribute(col, "COLOR_0", where, vertexCount, {3, 4}, mesh->colors, hasColors,
                                       [&](const View& v, size_t i) {
                                           // Colours with three components get an alpha of 1.
                                           return Color{component(v, i, 0), component(v, i, 1), component(v, i, 2),
                                                        v.components == 4 ? component(v, i, 3) : 1.0f};
                                       }))
                        return false;
                }
                // The count is filled in once the indices have been appended.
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
                        // Compared with this primitive's own vertex count before the base is
                        // added; otherwise a wrong index could silently pick a vertex of another
                        // primitive.
                        if (idx >= vertexCount)
                            return fail(where + ": index " + std::to_string(idx) + " past the " +
                                        std::to_string(vertexCount) + " vertices");
                        mesh->indices.push_back(base + idx);
                    }
                } else {
                    // Without an index accessor the vertices are used in order, three per
                    // triangle.
                    for (size_t i = 0; i < vertexCount; ++i) mesh->indices.push_back(base + static_cast<uint32_t>(i));
                }
                // Earlier primitives passed the same check, so a remainder in the running total
                // can come only from this one.
                if (mesh->indices.size() % 3 != 0) return fail(where + ": index count is not a multiple of 3");
                sub.indexCount = static_cast<uint32_t>(mesh->indices.size()) - sub.firstIndex;
                mesh->subMeshes.push_back(sub);
                int mat = p.material;
                // A primitive without a material gets the default silently; an index past the end
                // of the list also gives a warning.
                if (mat < 0 || static_cast<size_t>(mat) >= g_.materials.size()) {
                    if (mat >= 0) warn(where + ": unknown material " + std::to_string(mat));
                    mat = defaultMaterial();
                }
                meshMaterials_[mi].push_back(mat);
            }
            // If no primitive had the attribute, the array holds only filler and is emptied, so
            // that the mesh counts as having none.
            if (!hasNormals) mesh->normals.clear();
            if (!hasUvs) mesh->uvs.clear();
            if (!hasColors) mesh->colors.clear();
            mesh->recalculateBounds();
            std::string bad = mesh->validate();
            if (!bad.empty()) return fail("mesh \"" + gm.name + "\": " + bad);
            // Stored only after validation, so a later repeat can only refer to a mesh that
            // passed. The pointer is copied here because the next line moves it away.
            byAccessors[accessors] = mesh;
            model_->meshes.push_back(std::move(mesh));
        }
        return true;
    }

    // Appends one value per vertex to `out`, converted by `read`. An accessor of -1 means the
    // primitive lacks the attribute; `present` then stays as it was, since an earlier primitive
    // may have set it. It is never reset to false here.
    template <class T, class Read>
    bool readAttribute(int accessor, const char* name, const std::string& where, size_t vertexCount,
                       std::initializer_list<int> components, std::vector<T>& out, bool& present, Read read) {
        const size_t start = out.size();
        // Primitives without this attribute get neutral values (white for colours) beside those
        // that have it.
        if (accessor < 0) {
            if constexpr (std::is_same_v<T, Color>)
                out.resize(start + vertexCount, Color::white());
            else
                out.resize(start + vertexCount, T{});
            return true;
        }
        View v;
        if (!view(accessor, name, v) || !expect(v, (where + " " + name).c_str(), components, false)) return false;
        // A shorter or longer attribute would shift the values of all vertices that follow it in
        // the merged array.
        if (v.count != vertexCount) return fail(where + ": " + name + " count differs from the positions");
        present = true;
        out.reserve(start + vertexCount);
        for (size_t i = 0; i < vertexCount; ++i) out.push_back(read(v, i));
        return true;
    }

    // --- nodes ---
    bool nodes() {
        const size_t n = g_.nodes.size();
        // All nodes exist before any is filled in, because a child may have a higher index than
        // its parent, and because references into the vector must stay valid during the loop.
        model_->nodes.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const tinygltf::Node& gn = g_.nodes[i];
            ModelNode& node = model_->nodes[i];
            // Animation paths are built from names, so a nameless node gets one from its index,
            // such as "Node3".
            node.name = !gn.name.empty() ? gn.name : "Node" + std::to_string(i);
            if (!transform(gn, node)) return fail("node \"" + node.name + "\" has a malformed transform");
            if (gn.mesh >= 0) {
                if (static_cast<size_t>(gn.mesh) < model_->meshes.size()) {
                    node.mesh = gn.mesh;
                    // Each node gets its own copy of the material list, since the model binds
                    // materials to nodes and not to meshes.
                    node.materials = meshMaterials_[static_cast<size_t>(gn.mesh)];
                } else {
                    warn("node \"" + node.name + "\" names a missing mesh");
                }
            }
            if (gn.skin >= 0) warn("node \"" + node.name + "\": skins are not imported");
            extras(gn, node);
            for (int c : gn.children) {
                if (c < 0 || static_cast<size_t>(c) >= n) return fail("node \"" + node.name + "\" has a missing child");
                ModelNode& child = model_->nodes[static_cast<size_t>(c)];
                // A parent of -1 means no node has claimed the child yet. A second claim fails,
                // even from the same child list, and so does a node naming itself.
                if (child.parent != -1 || static_cast<size_t>(c) == i)
                    return fail("node " + std::to_string(c) + " has more than one parent");
                child.parent = static_cast<int>(i);
                node.children.push_back(c);
            }
        }
        // Roots: the default scene's nodes, else every node without a parent.
        int scene = g_.defaultScene >= 0 ? g_.defaultScene : (g_.scenes.empty() ? -1 : 0);
        // Nodes outside the chosen scene stay in the model's node list but are not reachable from
        // its roots.
        if (scene >= 0 && static_cast<size_t>(scene) < g_.scenes.size()) {
            for (int r : g_.scenes[static_cast<size_t>(scene)].nodes) {
                if (r < 0 || static_cast<size_t>(r) >= n) return fail("the scene names a missing node");
                // A root that is also someone's child would be reached twice, once by itself and
                // once below its parent.
                if (model_->nodes[static_cast<size_t>(r)].parent != -1)
                    return fail("scene root \"" + model_->nodes[static_cast<size_t>(r)].name + "\" has a parent");
                model_->roots.push_back(r);
            }
        } else {
            for (size_t i = 0; i < n; ++i)
                if (model_->nodes[i].parent == -1) model_->roots.push_back(static_cast<int>(i));
        }
        // A single node counts as depth 1, so a chain of 256 nodes passes and one of 257 fails.
        for (int r : model_->roots)
            if (depth(r) > kMaxDepth) return fail("node hierarchy deeper than " + std::to_string(kMaxDepth));
        return true;
    }

    int depth(int index) const {
        int d = 0;
        for (int c : model_->nodes[static_cast<size_t>(index)].children) d = std::max(d, depth(c));
        return d + 1;  // bounded: every node has one parent and roots have none, so no cycles
    }

    static bool finite(const std::vector<double>& v) {
        for (double d : v)
            if (!std::isfinite(d)) return false;
        return true;
    }

    // Fills in position, rotation and scale from either a matrix or separate values; a matrix wins
    // if both are there. Parts that are absent keep the node's defaults. Returns false only for
    // wrong lengths, non-finite numbers or a rotation close to zero.
    static bool transform(const tinygltf::Node& gn, ModelNode& node) {
        if (!gn.matrix.empty()) {
            if (gn.matrix.size() != 16 || !finite(gn.matrix)) return false;
            const auto& m = gn.matrix;  // column-major
            // The first three entries of each column are the node's transformed axes; the bottom
            // row is ignored.
            Vector3 cx{float(m[0]), float(m[1]), float(m[2])}, cy{float(m[4]), float(m[5]), float(m[6])},
                cz{float(m[8]), float(m[9]), float(m[10])};
            node.position = {float(m[12]), float(m[13]), float(m[14])};
            // The length of each axis column is the scale along that axis.
            float sx = cx.magnitude(), sy = cy.magnitude(), sz = cz.magnitude();
            // A negative triple product means the matrix mirrors, which no rotation can express,
            // so the mirroring goes into the x scale. For a diagonal of -2, 3, 4 the length of cx
            // is 2 and sx becomes -2; dividing by it gives (1, 0, 0), and the rotation is the
            // identity.
            if (Vector3::dot(Vector3::cross(cx, cy), cz) < 0) sx = -sx;
            node.scale = {sx, sy, sz};
            // A flattened axis has no direction left and would mean dividing by zero. Position and
            // scale are kept, the rotation stays at its default.
            if (sx == 0 || sy == 0 || sz == 0) return true;
            cx = cx / sx;
            cy = cy / sy;
            cz = cz / sz;
            // Rotation matrix (columns cx, cy, cz) to quaternion.
            float trace = cx.x + cy.y + cz.z;
            Quaternion q;
            // Each branch solves for a component that is large in its case and divides by four
            // times that component, so the divisor stays well away from zero. For the identity the
            // trace is 3, s is sqrt(4) * 2 = 4 and w is 0.25 * 4 = 1. For half a turn around x the
            // trace is -1, the next branch runs, and x comes out as 1.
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
            // Rounding, or a matrix with shear, leaves the quaternion slightly off unit length.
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
            // A quaternion this close to zero has no direction and cannot be normalised.
            if (Quaternion::dot(q, q) < 1e-12f) return false;
            node.rotation = q.normalized();
        }
        if (gn.scale.size() == 3) node.scale = {float(gn.scale[0]), float(gn.scale[1]), float(gn.scale[2])};
        return true;
    }

    // Moves the keys the engine knows, box colliders and layer, into fields of the node and keeps
    // the remaining ones as free-form extras. Bad content here only gives warnings and does not
    // fail the import. GltfWriter::save does the reverse.
    void extras(const tinygltf::Node& gn, ModelNode& node) {
        if (!gn.extras.IsObject()) {
            if (gn.extras.Type() != tinygltf::NULL_TYPE) warn("node \"" + node.name + "\": extras are not an object");
            return;
        }
        ExtrasValue x = fromGltf(gn.extras);
        if (const ExtrasValue* box = x.find(GltfKeys::boxCollider)) {
            // Reads one collider. A missing or malformed centre, size or trigger flag takes its
            // default, which for the size is one on each axis.
            auto one = [&](const ExtrasValue& b) {
                if (!b.isObject()) {
                    warn("node \"" + node.name + "\": a box collider is not an object");
                    return;
                }
                ModelBoxCollider c;
                c.center = b[GltfKeys::center].asVector3();
                c.size = b[GltfKeys::size].asVector3(Vector3::one());
                c.trigger = b[GltfKeys::isTrigger].asBool(false);
                node.colliders.push_back(c);
            };
            // The writer stores a single collider as a plain object and several as an array, so
            // both forms are read.
            if (box->isArray())
                for (const ExtrasValue& b : box->items()) one(b);
            else
                one(*box);
            // `box` points into x, so the key may be removed only after its last use.
            x.erase(GltfKeys::boxCollider);
        }
        if (const ExtrasValue* layer = x.find(GltfKeys::layer)) {
            // Anything but a whole number gives -1 and so fails the range check: 3.5 leads to the
            // warning, just like 32.
            int l = layer->asInt(-1);
            if (l >= 0 && l < 32)
                node.layer = l;
            else
                warn("node \"" + node.name + "\": layer must be 0..31");
            // Removed even when the value was bad, so that no stale layer remains in the extras.
            x.erase(GltfKeys::layer);
        }
        if (x.size() > 0) node.extras = std::move(x);
    }

    // --- animations ---
    // Path of `target` below `root` ("" for the root itself); false when it is not below it.
    bool pathBelow(int root, int target, std::string& path) const {
        // Collects names while walking up from the target to the root, then joins them in reverse.
        // With Hand below Arm below the root the result is "Arm/Hand".
        std::vector<const std::string*> names;
        int n = target;
        while (n != root) {
            // The top was passed without meeting the root. With a root of -1 the loop ends at the
            // top instead, and the path then starts with the name of the topmost node.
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

    bool animations() {
        for (size_t ai = 0; ai < g_.animations.size(); ++ai) {
            const tinygltf::Animation& ga = g_.animations[ai];
            auto clip = std::make_shared<AnimationClip>();
            clip->name = !ga.name.empty() ? ga.name : "Take" + std::to_string(ai);
            const std::string where = "animation \"" + clip->name + "\"";
            // Missing extras become a null value, on which each lookup gives the caller's default.
            ExtrasValue x = fromGltf(ga.extras);
            std::string wrap = x[GltfKeys::wrapMode].asString("Once");
            clip->wrapMode = wrap == "Loop"           ? WrapMode::Loop
                             : wrap == "ClampForever" ? WrapMode::ClampForever
                                                      : WrapMode::Once;
            // The node the paths are relative to: as authored, else the instance root.
            int holder = x[kClipRootKey].asInt(-1);
            // An index past the nodes counts as absent. A single scene root then takes over; with
            // several roots the holder stays -1 and each path begins with a root's name.
            if (holder >= static_cast<int>(model_->nodes.size())) holder = -1;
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
                // Paths can only lead downwards from the holder, so a node elsewhere cannot be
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
                // tangent. Four keys therefore need 12 values.
                if (out.count != (cubic ? keys * 3 : keys)) return fail(where + ": key and value counts differ");
                // Cubic splines end up as Linear here, since only "STEP" is singled out.
                const Interpolation interp = s.interpolation == "STEP" ? Interpolation::Step : Interpolation::Linear;
                // Maps a key to its value and skips the tangents of cubic splines: key 2 is found
                // at 3 * 2 + 1 = 7.
                auto value = [&](size_t k) { return cubic ? 3 * k + 1 : k; };
                std::vector<float> times(keys);
                for (size_t k = 0; k < keys; ++k) times[k] = component(in, k, 0);
                if (ch.target_path == "rotation") {
                    // Rotations may be stored as normalized integers, so float is not required;
                    // component() scales them.
                    if (!expect(out, (where + " rotations").c_str(), {4}, false)) return false;
                    RotationTrack t{path, times, {}, interp};
                    for (size_t k = 0; k < keys; ++k) {
                        size_t j = value(k);
                        Quaternion q{component(out, j, 0), component(out, j, 1), component(out, j, 2),
                                     component(out, j, 3)};
                        // A key close to zero cannot be normalised. Unlike a node's rotation it
                        // does not fail the import but becomes a default quaternion.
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
            // The length is derived from the tracks, so they must all be in place by now.
            clip->length = clip->computeLength();
            std::string why;
            if (!clip->validate(&why)) return fail(where + ": " + why);
            // The holder is kept next to the clip, because the track paths mean nothing without
            // the node they start from.
            model_->clips.push_back({clip, holder});
        }
        return true;
    }

    const tinygltf::Model& g_;
    std::string label_;
    // Borrowed from the shared pointer in run() and meant for use only during that call.
    Model* model_ = nullptr;
    std::string error_;
    std::vector<std::string> warnings_;
    // Outer index: glTF mesh. Inner index: sub-mesh of the imported mesh.
    std::vector<std::vector<int>> meshMaterials_;
    int defaultMaterial_ = -1;
};

// With stb left out tinygltf has no image loader of its own, so it needs this callback. Returning
// false would make the whole file fail to load.
bool noImageDecoding(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                     void*) {
    return true;  // textures are loaded by path when drawn; keep only the reference
}

}  // namespace

// Tells the two glTF containers apart by content and not by file extension, lets tinygltf parse
// the bytes, and has Importer build the model. `baseDir` is where tinygltf looks for external
// buffers, and `label` appears in messages and supplies the model's name. Each failure is logged
// once, through `failed`, and gives null.
std::shared_ptr<const Model> GltfImporter::loadFromMemory(const std::vector<unsigned char>& bytes,
                                                          const std::string& label,
                                                          const std::filesystem::path& baseDir) {
    auto failed = [&](const std::string& what) -> std::shared_ptr<const Model> {
        Log::error("GltfImporter: [" + label + "] " + what);
        return nullptr;
    };
    if (bytes.empty()) return failed("empty file");
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(noImageDecoding, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    const std::string base = baseDir.string();
    bool ok;
    // Binary glTF starts with these four bytes; anything else is parsed as JSON text. The size is
    // tested first so that the comparison does not read past a shorter input.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
        ok = loader.LoadBinaryFromMemory(&g, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()), base);
    } else {
        ok = loader.LoadASCIIFromString(&g, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<unsigned int>(bytes.size()), base);
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
        // Parser errors can span several lines; they are joined to keep the log message on one.
        for (char& c : err)
            if (c == '\n') c = ' ';
        if (err.size() > 300) err = err.substr(0, 300) + "...";  // messages may quote whole data URIs
        return failed("not valid glTF: " + (err.empty() ? std::string("unknown error") : err));
    }
    Importer importer(g, label);
    std::shared_ptr<Model> model = importer.run();
    if (!model) return failed(importer.error());
    // "models/hero.glb" gives the name "hero".
    model->name = std::filesystem::path(label).stem().string();
    model->directory = baseDir;
    return model;
}

std::shared_ptr<const Model> GltfImporter::load(const std::filesystem::path& file) {
    const std::string label = file.string();
    std::error_code ec;
    // The overloads taking an error code report a missing file through `ec` instead of throwing.
    auto size = std::filesystem::file_size(file, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) {
        Log::error("GltfImporter: [" + label + "] cannot open file");
        return nullptr;
    }
    // Checked before the read, so an oversized file is never brought into memory.
    if (size > kMaxFileBytes) {
        Log::error("GltfImporter: [" + label + "] file too large");
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        Log::error("GltfImporter: [" + label + "] read failed");
        return nullptr;
    }
    // The file's own directory is passed on so that buffers named by relative paths are found
    // beside it.
    return loadFromMemory(bytes, label, file.parent_path());
}

std::shared_ptr<const Model> Model::load(const std::filesystem::path& file) { return GltfImporter::load(file); }

// ---------------------------------------------------------------- export

namespace {

// Collects everything for one file in a tinygltf model. All binary data goes into buffer 0, and
// each accessor gets a buffer view of its own. The methods return indices into g, which stay valid
// because entries are only ever appended while save() runs.
class Exporter {
public:
    tinygltf::Model g;
    std::string error;

    Exporter() {
        g.asset.version = "2.0";
        g.asset.generator = "Runaway GltfWriter";
        // accessor() writes to buffers[0] without checking, so that buffer must exist from the
        // start.
        g.buffers.emplace_back();
    }

    // Appends a block of tightly packed data and returns the index of the new accessor. `target`
    // tells vertex data from index data; animation data passes 0, meaning none.
    int accessor(const void* data, size_t bytes, size_t count, int componentType, int type, int target) {
        // glTF wants data aligned to its component size, and four bytes suit each type written
        // here. After three 16-bit indices (6 bytes) two zeros are added, so the next block starts
        // at 8.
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

    // Writes floats in groups of `comps`, so the length of `v` must be a multiple of it. `minMax`
    // is set for positions and key times, where glTF requires the bounds.
    int floats(const std::vector<float>& v, int type, int comps, int target, bool minMax = false) {
        int a = accessor(v.data(), v.size() * sizeof(float), v.size() / static_cast<size_t>(comps),
                         TINYGLTF_COMPONENT_TYPE_FLOAT, type, target);
        if (minMax && !v.empty()) {
            auto& acc = g.accessors[static_cast<size_t>(a)];
            // Starting from the opposite extremes lets the first value replace both bounds.
            acc.minValues.assign(static_cast<size_t>(comps), std::numeric_limits<double>::max());
            acc.maxValues.assign(static_cast<size_t>(comps), std::numeric_limits<double>::lowest());
            for (size_t i = 0; i < v.size(); ++i) {
                // Values cycle through the components: for 1, 5, 2, 4, 0, 6 in groups of three the
                // minimum is (1, 0, 2) and the maximum (4, 5, 6).
                size_t c = i % static_cast<size_t>(comps);
                acc.minValues[c] = std::min(acc.minValues[c], double(v[i]));
                acc.maxValues[c] = std::max(acc.maxValues[c], double(v[i]));
            }
        }
        return a;
    }

    // Made once per mesh and reused by each glTF mesh written for it. These shared accessor
    // indices are what lets the importer recognise the copies and merge them.
    struct MeshAccessors {
        std::map<std::string, int> attributes;
        std::vector<int> indices;  // per sub-mesh
    };

    // Writes the vertex data once for the whole mesh and one index accessor per sub-mesh. Indices
    // already refer to the whole mesh, so they need no rebasing. The mesh must have passed
    // validate(), since the sub-mesh ranges are used here unchecked.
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
        std::vector<SubMesh> subs = m.subMeshes;
        // A mesh with indices but no sub-meshes is written as one primitive covering them all;
        // otherwise its triangles would be lost.
        if (subs.empty() && !m.indices.empty()) subs.push_back({0, static_cast<uint32_t>(m.indices.size())});
        // Decided for the whole mesh, so its sub-meshes all use the same index size.
        const bool small = m.indexFormat() == IndexFormat::UInt16;
        for (const SubMesh& s : subs) {
            if (small) {
                std::vector<uint16_t> idx(m.indices.begin() + s.firstIndex,
                                          m.indices.begin() + s.firstIndex + s.indexCount);
                out.indices.push_back(accessor(idx.data(), idx.size() * 2, idx.size(),
                                               TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                                               TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER));
            } else {
                // The mesh stores 32-bit indices already, so the range can be taken directly
                // without an intermediate copy.
                out.indices.push_back(accessor(m.indices.data() + s.firstIndex, s.indexCount * 4u, s.indexCount,
                                               TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                               TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER));
            }
        }
        return out;
    }

    int material(const Material& m) {
        tinygltf::Material gm;
        gm.name = m.name();
        const Color& c = m.color();
        gm.pbrMetallicRoughness.baseColorFactor = {c.r, c.g, c.b, c.a};
        // glTF's default metallic factor is 1, so 0 has to be written out for other viewers to
        // show a non-metal surface.
        gm.pbrMetallicRoughness.metallicFactor = 0.0;
        gm.pbrMetallicRoughness.roughnessFactor = 1.0;
        gm.alphaMode = m.blendMode() == BlendMode::Alpha ? "BLEND" : "OPAQUE";
        if (!m.texture().empty()) {
            int image = -1;
            // Materials using the same texture path share one image entry, though each gets its
            // own texture entry.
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

// Builds the complete glTF model in memory, serialises it, and only then touches the disk. Each
// problem found on the way is logged with the file's name and gives false, which leaves an
// existing file as it was.
bool GltfWriter::save(const std::filesystem::path& file) const {
    const std::string label = file.string();
    auto failed = [&](const std::string& what) {
        Log::error("GltfWriter: [" + label + "] " + what);
        return false;
    };
    // Only the first entry is reported; nothing is exported while there are any.
    if (!errors_.empty()) return failed(errors_.front());

    Exporter ex;
    // Materials are added in their own order to an empty list, so the indices held by the nodes
    // are valid in the file unchanged.
    for (const auto& m : materials_) ex.material(*m);
    std::vector<Exporter::MeshAccessors> meshAcc;
    for (const auto& m : meshes_) {
        // Must come before meshAccessors(), which slices the index list by sub-mesh ranges.
        std::string bad = m->validate();
        if (!bad.empty()) return failed("mesh \"" + m->name + "\": " + bad);
        meshAcc.push_back(ex.meshAccessors(*m));
    }
    // glTF binds materials to meshes, we bind them to nodes: one glTF mesh per pairing in use.
    std::map<std::pair<int, std::vector<int>>, int> gltfMesh;

    // Nodes too are written one for one and in order. Child lists, the scene and animation roots
    // all use these indices without translation.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const ModelNode& n = nodes_[i];
        tinygltf::Node gn;
        gn.name = n.name;
        gn.translation = vec(n.position);
        gn.rotation = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
        gn.scale = vec(n.scale);
        gn.children = n.children;
        if (n.mesh >= 0) {
            if (static_cast<size_t>(n.mesh) >= meshes_.size())
                return failed("node \"" + n.name + "\" has an unknown mesh");
            // Negative indices pass: they mean no material, and the importer gives such a
            // primitive its default one.
            for (int m : n.materials)
                if (m >= static_cast<int>(materials_.size()))
                    return failed("node \"" + n.name + "\" has an unknown material");
            // Mesh 0 with materials {1} and mesh 0 with {2} become two glTF meshes on the same
            // accessors; a further node with mesh 0 and {1} reuses the first.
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
                    // If the node lists fewer materials than there are sub-meshes, the rest are
                    // written without one.
                    p.material = s < n.materials.size() ? n.materials[s] : -1;
                    gm.primitives.push_back(p);
                }
                ex.g.meshes.push_back(gm);
                it = gltfMesh.emplace(key, static_cast<int>(ex.g.meshes.size()) - 1).first;
            }
            gn.mesh = it->second;
        }
        // Works on a copy, because collider and layer keys are added for the file only.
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
            // Replaces a key of the same name in the node's free-form extras, so the real
            // colliders win.
            x.set(GltfKeys::boxCollider, boxes.size() == 1 ? boxes.at(0) : boxes);
        }
        // A negative layer means none was set, and the key is left out.
        if (n.layer >= 0) x.set(GltfKeys::layer, n.layer);
        if (x.size() > 0) gn.extras = toGltf(x);
        ex.g.nodes.push_back(std::move(gn));
    }

    tinygltf::Scene scene;
    // A parent of -1 marks a root; the other nodes are reached through their parents' child lists.
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].parent == -1) scene.nodes.push_back(static_cast<int>(i));
    ex.g.scenes.push_back(scene);
    ex.g.defaultScene = 0;

    for (const Anim& a : animations_) {
        if (a.root < 0 || static_cast<size_t>(a.root) >= nodes_.size())
            return failed("animation \"" + a.clip.name + "\" has an unknown root node");
        std::string why;
        if (!a.clip.validate(&why)) return failed("animation \"" + a.clip.name + "\": " + why);
        // Counterpart of the importer's pathBelow: follows the names in "Arm/Hand" down from the
        // animation's root and returns the node index, or -1 when a name has no match. An empty
        // path gives the root itself. If several children share a name, the first one is taken.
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
        // Adds a sampler and a channel for one track. The path is resolved first, so an unknown
        // one returns false before anything is written.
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
        // Writes the tracks of one kind and stops at the first whose path does not resolve,
        // returning that path. The one-character string "\x01" stands for success, and the code
        // after it tests for that before going on.
        auto vectors = [&](const std::vector<Vector3Track>& tracks, const char* target) {
            for (const Vector3Track& t : tracks) {
                std::vector<float> v;
                for (const Vector3& p : t.values) v.insert(v.end(), {p.x, p.y, p.z});
                if (!channel(t.path, target, t.times, v, TINYGLTF_TYPE_VEC3, 3, t.interpolation)) return t.path;
            }
            return std::string("\x01");
        };
        std::string bad = vectors(a.clip.translations, "translation");
        if (bad == "\x01") bad = vectors(a.clip.scales, "scale");
        if (bad == "\x01")
            for (const RotationTrack& t : a.clip.rotations) {
                std::vector<float> v;
                for (const Quaternion& q : t.values) v.insert(v.end(), {q.x, q.y, q.z, q.w});
                if (!channel(t.path, "rotation", t.times, v, TINYGLTF_TYPE_VEC4, 4, t.interpolation)) {
                    bad = t.path;
                    break;
                }
            }
        if (bad != "\x01") return failed("animation \"" + a.clip.name + "\": no node at path \"" + bad + "\"");
        ExtrasValue x = ExtrasValue::object();
        // The root is stored as a node index, which stays correct because nodes keep their order
        // in the file.
        x.set(GltfKeys::wrapMode, wrapName(a.clip.wrapMode)).set(kClipRootKey, a.root);
        ga.extras = toGltf(x);
        ex.g.animations.push_back(std::move(ga));
    }
    // glTF does not allow an empty buffer, so a file with neither geometry nor animation is
    // written without one.
    if (ex.g.buffers[0].data.empty()) ex.g.buffers.clear();

    std::string ext = file.extension().string();
    // Lower-cased so that ".GLB" selects the binary form too. Any other extension gives JSON text.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool binary = ext == ".glb";
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    // The two flags ask for indented text or for the binary container. Writing to a memory stream
    // means that a failure here leaves no file, and that the JSON form carries its buffer inline,
    // as there is no second file to put it in.
    if (!writer.WriteGltfSceneToStream(&ex.g, out, !binary, binary)) return failed("serialising failed");
    const std::string text = out.str();

    std::error_code ec;
    // An error is not checked here, since opening the temporary file then fails and is reported.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // "hero.glb" is first written as "hero.glb.tmp" in the same directory and then renamed, so a
    // write that fails halfway cannot damage an existing file.
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) return failed("cannot create file");
        f.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Pushes buffered data out now, so that a full disk shows in the stream's state and is
        // caught by the check below.
        f.flush();
        if (!f) {
            f.close();
            std::filesystem::remove(temp, ec);
            return failed("write failed");
        }
    }
    // The stream was closed at the end of the block above; some platforms refuse to rename a file
    // that is still open.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return failed("cannot replace the file");
    }
    return true;
}

}  // namespace platform
