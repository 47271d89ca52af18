// The glTF library, compiled once for the importer and the writer, with the conversions they share.
#define TINYGLTF_IMPLEMENTATION
#include "platform/assets/GltfDocument.h"

#include <cmath>

namespace platform::gltf {

// Converts a glTF extras value by recursion, one depth step per array or object level. Integers
// and reals both become doubles; a kind not tested for here ends in the default value at the
// bottom.
ExtrasValue fromGltf(const tinygltf::Value& v, int depth) {
    // Bounds the recursion on deeply nested input: a value below kMaxDepth is replaced by a
    // default one, while its siblings higher up are kept.
    if (depth > kMaxDepth) return {};
    if (v.IsBool()) return ExtrasValue(v.Get<bool>());
    if (v.IsNumber()) return ExtrasValue(v.GetNumberAsDouble());
    if (v.IsString()) return ExtrasValue(v.Get<std::string>());
    if (v.IsArray()) {
        ExtrasValue out = ExtrasValue::array();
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

// The reverse of fromGltf, used when extras are written.
tinygltf::Value toGltf(const ExtrasValue& v) {
    switch (v.type()) {
        case ExtrasValue::Type::Null: return {};
        case ExtrasValue::Type::Bool: return tinygltf::Value(v.asBool());
        case ExtrasValue::Type::Number: {
            double n = v.asNumber();
            // Whole numbers go out as integers, so 3.0 is written as 3 while 2.5 stays a double.
            // The range test comes before the cast because converting a double outside int's range
            // is undefined.
            if (n == std::floor(n) && std::fabs(n) < 2147483647.0) return tinygltf::Value(static_cast<int>(n));
            // JSON has no infinity or NaN, so both are written as 0.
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

// Gives the spelling used for the "wrapMode" extras key. A mode other than the two listed is
// written as "Once".
const char* wrapName(WrapMode w) {
    switch (w) {
        case WrapMode::Loop: return "Loop";
        case WrapMode::ClampForever: return "ClampForever";
        default: return "Once";
    }
}

}  // namespace platform::gltf
