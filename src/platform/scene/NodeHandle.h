#pragma once
// A weak handle to a scene node: it reads the node while the node lives and empty once the node
// is freed, so code that holds a node it does not own (a clip player's animated bones, a tween's
// target, a widget's peer, a callback that arrives later) never touches a dead one.
//
// When it reads empty: as soon as the node's memory goes. For Node::destroy that is at the end
// of the frame it was asked in, after the subtree's onDestroy and onDetach calls (during those
// the handle still reads the node, with destroyPending() set); for nodes of an unloaded scene,
// when the scene goes; for every node, when its engine goes. A handle never reads another node,
// even one created later at the same address.
//
// Threads: a handle may be copied, stored and dropped on any thread (a callback may carry one);
// get() reads it on the main thread only, where nodes are created and freed.
//
// Cost: the first handle to a node makes one small shared cell that the node clears when it
// goes; later handles share it. Copying a handle is a reference count, get() two loads.
#include <memory>

namespace platform {

class Node;

class NodeHandle {
public:
    NodeHandle() = default;
    // Null gives an empty handle.
    explicit NodeHandle(Node* node);

    Node* get() const { return cell_ ? *cell_ : nullptr; }
    Node* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { cell_.reset(); }

    // True when both read the same live node, or both read empty.
    bool operator==(const NodeHandle& other) const { return get() == other.get(); }
    bool operator==(const Node* node) const { return get() == node; }

private:
    friend class Node;
    explicit NodeHandle(std::shared_ptr<Node*> cell) : cell_(std::move(cell)) {}
    std::shared_ptr<Node*> cell_;
};

}  // namespace platform
