#pragma once
// Something attached to a scene node: a script, a collider, a clip player, a renderer, ...
// A node owns its components; they live until the node is destroyed.

namespace platform {

class Node;

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node* node() const { return node_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

protected:
    // Called once the component sits on its node, and before it is taken off (node destroyed).
    virtual void onAttach() {}
    virtual void onDetach() {}

private:
    friend class Node;
    friend class Engine;
    Node* node_ = nullptr;
    bool enabled_ = true;
};

}  // namespace platform
