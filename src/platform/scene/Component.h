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
    // For components that keep world-space caches (colliders): after listenToNode(true), called
    // whenever the node's world transform may have changed or it became active or inactive in
    // the hierarchy. Keep it cheap and leave the scene alone; note the change, act on it later.
    virtual void onNodeChanged() {}
    // Called when setEnabled changes the flag.
    virtual void onEnabledChanged() {}
    void listenToNode(bool on);

private:
    friend class Node;
    friend class Engine;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool listening_ = false;
};

}  // namespace platform
