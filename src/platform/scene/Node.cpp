/*
 * Keeps the scene tree: a node owns its children and components and points back at its parent
 * without owning it. Transform setters write local values and mark the subtree dirty; world values
 * are worked out on the next read, from the parent's down. The active flag goes the other way
 * about: it is pushed through the subtree as soon as it changes, so reading it costs nothing. Both
 * kinds of change reach components that asked to listen.
 */
#include "platform/scene/Node.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace platform {

bool Component::isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on && node_ && node_->engine_) node_->engine_->scriptsMayBeDue_ = true;
    onEnabledChanged();
}

void Component::listenToNode(bool on) {
    // Returning when nothing changes keeps the node's listener count equal to its listening
    // components. Without a node the request is dropped, so call this once attached.
    if (on == listening_ || !node_) return;
    listening_ = on;
    if (on)
        ++node_->listeners_;
    else
        --node_->listeners_;
}

void Node::notifyListeners() {
    for (auto& c : components_)
        if (c->listening_) c->onNodeChanged();
}

Node::Node(Engine* engine, std::string name, Node* parent, bool isRoot)
    : engine_(engine), name_(std::move(name)), parent_(parent), isRoot_(isRoot) {
    activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
}

Node::~Node() {
    // Runs before the members are destroyed, so handles already read empty while this node's
    // children and components are being freed.
    if (handleCell_) *handleCell_ = nullptr;
}

NodeHandle Node::handle() {
    if (!handleCell_) handleCell_ = std::make_shared<Node*>(this);
    return NodeHandle(handleCell_);
}

NodeHandle::NodeHandle(Node* node) {
    if (node) *this = node->handle();
}

Node* Node::createChild(std::string name) {
    return adopt(std::unique_ptr<Node>(new Node(engine_, std::move(name), this)));
}

Node* Node::adopt(std::unique_ptr<Node> child) {
    Node* c = child.get();
    c->parent_ = this;
    children_.push_back(std::move(child));
    c->markDirty();
    c->refreshActive(activeInHierarchy_);
    return c;
}

std::unique_ptr<Node> Node::detachChild(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void Node::setParent(Node* newParent, bool keepWorld) {
    if (!parent_ || isRoot_) return;
    if (!newParent) newParent = engine_->scenes().rootOf(this);
    for (Node* p = newParent; p; p = p->parent_)
        if (p == this) return;  // no cycles
    // A copy, not a reference: the move marks the node dirty, and the next read overwrites the
    // cached world values.
    World before = world();
    // The node is owned by this local between the two calls. Moving it under the parent it already
    // has makes it the last child.
    std::unique_ptr<Node> self = parent_->detachChild(this);
    newParent->adopt(std::move(self));
    if (keepWorld) {
        setPosition(before.position);
        setRotation(before.rotation);
        // The root's transform takes no part in world values, so its scale counts as one. Under a
        // parent of scale 2, a world scale of 6 becomes a local 3.
        Vector3 ps = newParent->isRoot_ ? Vector3::one() : newParent->lossyScale();
        setLocalScale({ps.x != 0 ? before.scale.x / ps.x : 0, ps.y != 0 ? before.scale.y / ps.y : 0,
                       ps.z != 0 ? before.scale.z / ps.z : 0});
    }
}

int Node::siblingIndex() const {
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return 0;
}

Node* Node::find(std::string_view path) const {
    const Node* cur = this;
    // Each pass takes one name and looks among direct children only; the first match wins, with no
    // return to a later twin. Empty parts are skipped, so "A//B" finds the same node as "A/B", and
    // an empty path gives null.
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name_ == part) {
                next = ch.get();
                break;
            }
        cur = next;
    }
    return const_cast<Node*>(cur == this ? nullptr : cur);
}

Node* Node::findDescendant(std::string_view name) const {
    for (auto& ch : children_) {
        // A child is tested before its own subtree, and that subtree before the next child, so a
        // deep match can win over a later direct child.
        if (ch->name_ == name) return ch.get();
        if (Node* n = ch->findDescendant(name)) return n;
    }
    return nullptr;
}

std::string Node::path() const {
    if (!parent()) return name_;
    return parent()->path() + "/" + name_;
}

void Node::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::error("Node: layer " + std::to_string(layer) + " of \"" + name_ + "\" is outside 0..31");
        return;
    }
    layer_ = static_cast<uint8_t>(layer);
}

void Node::setActive(bool active) {
    if (isRoot_) return;
    activeSelf_ = active;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    bool changed = now != activeInHierarchy_;
    // Stored before the listeners run, so they see this node's new state; its descendants still
    // hold their old flags until the loop below.
    activeInHierarchy_ = now;
    if (changed && now && engine_) engine_->scriptsMayBeDue_ = true;
    if (changed && listeners_) notifyListeners();
    for (auto& ch : children_) ch->refreshActive(now);
}

void Node::dontDestroyOnLoad() { engine_->scenes().makePersistent(this); }

bool Node::persistent() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return n == engine_->scenes().persistentRoot();
}

void Node::destroy(Node* node) {
    // The pending check keeps a node from being queued again once it is marked.
    if (node && !node->destroyPending_ && !node->isRoot_) node->engine_->queueDestroy(node);
}

// --- transform ---

void Node::markDirty() {
    ++transformVersion_;
    if (listeners_) notifyListeners();
    if (worldDirty_) {
        // Children of a dirty node are dirty already; only their versions move on.
        for (auto& ch : children_) ch->markDirty();
        return;
    }
    worldDirty_ = true;
    for (auto& ch : children_) ch->markDirty();
}

const Node::World& Node::refreshWorld() const {
    if (!parent_ || parent_->isRoot_) {
        world_ = {localPosition_, localRotation_, localScale_};
    } else {
        // Reading the parent through world() first refreshes any dirty ancestors. With an
        // unrotated parent at x = 10 and scale 2, a local x of 3 gives 10 + 2 * 3 = 16.
        const World& p = parent_->world();
        world_.position = p.position + p.rotation * Vector3::scale(p.scale, localPosition_);
        world_.rotation = p.rotation * localRotation_;
        world_.scale = Vector3::scale(p.scale, localScale_);
    }
    worldDirty_ = false;
    return world_;
}

void Node::setLocalPosition(const Vector3& p) {
    localPosition_ = p;
    markDirty();
}

void Node::setLocalRotationKeepEuler(const Quaternion& q, const Vector3& euler) {
    localRotation_ = q;
    localEuler_ = euler;
    // The given angles stay valid, so 370 degrees reads back as 370; setLocalRotation marks them
    // stale instead.
    eulerStale_ = false;
    markDirty();
}

void Node::setLocalRotation(const Quaternion& q) {
    localRotation_ = q.normalized();
    eulerStale_ = true;
    markDirty();
}

void Node::setLocalEulerAngles(const Vector3& degrees) {
    setLocalRotationKeepEuler(Quaternion::euler(degrees), degrees);
}

void Node::setLocalScale(const Vector3& s) {
    localScale_ = s;
    markDirty();
}

void Node::setPosition(const Vector3& p) {
    if (!parent_ || parent_->isRoot_) return setLocalPosition(p);
    const World& w = parent_->world();
    // Undoes refreshWorld in reverse order: x = 16 under an unrotated parent at 10 with scale 2
    // gives 6 / 2 = 3. An axis with zero scale gets 0 instead of a division by zero.
    Vector3 local = w.rotation.inverse() * (p - w.position);
    setLocalPosition({w.scale.x != 0 ? local.x / w.scale.x : 0, w.scale.y != 0 ? local.y / w.scale.y : 0,
                      w.scale.z != 0 ? local.z / w.scale.z : 0});
}

void Node::setRotation(const Quaternion& q) {
    if (!parent_ || parent_->isRoot_) return setLocalRotation(q);
    setLocalRotation(parent_->world().rotation.inverse() * q);
}

Vector3 Node::transformPoint(const Vector3& local) const {
    const World& w = world();
    return w.position + w.rotation * Vector3::scale(w.scale, local);
}

Vector3 Node::inverseTransformPoint(const Vector3& p) const {
    const World& w = world();
    Vector3 l = w.rotation.inverse() * (p - w.position);
    return {w.scale.x != 0 ? l.x / w.scale.x : 0, w.scale.y != 0 ? l.y / w.scale.y : 0,
            w.scale.z != 0 ? l.z / w.scale.z : 0};
}

void Node::rotate(const Vector3& eulerDegrees, Space space) {
    Quaternion r = Quaternion::euler(eulerDegrees);
    // Multiplying on the right turns about the node's own axes, on the left about the world's.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}

void Node::translate(const Vector3& delta, Space space) {
    // Only the rotation is applied to delta, so a scaled node still moves by delta's length in
    // world units.
    if (space == Space::Self)
        setPosition(position() + rotation() * delta);
    else
        setPosition(position() + delta);
}

// --- components ---

void Node::attach(std::unique_ptr<Component> c) {
    // The node is set and the component listed before onAttach, so that hook can already use its
    // node and be found by getComponent.
    c->node_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    raw->onAttach();
}

void Node::registerScript(Script* s) { engine_->registerScript(s); }

}  // namespace platform
