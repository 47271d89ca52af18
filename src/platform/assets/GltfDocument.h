#pragma once
// Inside the glTF importer and writer only: the glTF library with the options we build it with,
// and the conversions both sides share. The library itself is compiled once, in GltfLibrary.cpp.
// Not for other files: the library's header is heavy.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include "platform/anim/AnimationClip.h"
#include "platform/assets/ExtrasValue.h"

namespace platform::gltf {

// Animation extras: the index of the node the clip's track paths start from.
constexpr const char* kClipRootKey = "root";
// Nesting kept when extras are read.
constexpr int kMaxDepth = 256;

ExtrasValue fromGltf(const tinygltf::Value& v, int depth = 0);
tinygltf::Value toGltf(const ExtrasValue& v);
const char* wrapName(WrapMode w);

}  // namespace platform::gltf
