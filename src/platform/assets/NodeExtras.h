#pragma once
// The free-form data a content file gave a node (its glTF extras, minus what became engine
// components: colliders and the physics layer), for game code to read, e.g. a track piece's
// prepared checkpoint data:
//   auto* x = node->getComponent<NodeExtras>();
//   std::vector<Vector3> points; x->data["Parameterized_CPPositions"].asVector3List(points);
//   float length = x->data["fPathLength"].asFloat(3000);
#include "platform/assets/ExtrasValue.h"
#include "platform/scene/Component.h"

namespace platform {

class NodeExtras : public Component {
public:
    NodeExtras() : data(ExtrasValue::object()) {}
    explicit NodeExtras(ExtrasValue value) : data(std::move(value)) {}

    const ExtrasValue& operator[](std::string_view key) const { return data[key]; }
    bool has(std::string_view key) const { return data.has(key); }

    ExtrasValue data;  // an object
};

}  // namespace platform
