#pragma once
// A node of the scene graph: a name, a parent and ordered children, a transform, an active
// flag and the components it owns. Nodes are created through the engine (in the current scene)
// or as children of another node, and destroyed with Node::destroy (at the end of the frame).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/NodeHandle.h"
#include "platform/scene/Script.h"

namespace platform {

class Engine;

class Node {
public:
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Engine* engine() const { return engine_; }
    // A weak handle that reads empty once this node is freed (NodeHandle.h).
    NodeHandle handle();

    // --- hierarchy ---
    // Null for a node at the top of its scene.
    Node* parent() const { return parent_ && !parent_->isRoot_ ? parent_ : nullptr; }
    size_t childCount() const { return children_.size(); }
    Node* child(size_t i) const { return children_[i].get(); }
    Node* createChild(std::string name);
    // Moves this node under `parent` (null: the top of the scene it is in). With keepWorld the
    // world position, rotation and scale stay as they are; otherwise the local ones do.
    void setParent(Node* parent, bool keepWorld = false);
    int siblingIndex() const;
    // A child by path below this node: "PlayerRotation/PlayerMesh/Prisoner".
    Node* find(std::string_view path) const;
    // The first descendant with this name, depth first.
    Node* findDescendant(std::string_view name) const;
    // Full path from the top of the scene, for messages.
    std::string path() const;

    // --- active state ---
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // The layer (0..31) cameras choose what they draw by (Camera::cullingMask); 0 unless set. A
    // layer outside 0..31 is logged and ignored. Children do not inherit it.
    int layer() const { return layer_; }
    void setLayer(int layer);

    // Keeps this node (and its subtree) alive across scene loads.
    void dontDestroyOnLoad();
    bool persistent() const;
    // Destroys the node and its subtree at the end of the current frame.
    static void destroy(Node* node);
    bool destroyPending() const { return destroyPending_; }

    // --- transform ---
    const Vector3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vector3& p);
    const Quaternion& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quaternion& q);
    // Degrees. Keeps the angles it was given, as an editor would show them; after a rotation
    // set any other way, the angles are recomputed, each in [0, 360).
    const Vector3& localEulerAngles() const {
        // Worked out when asked for: most rotations set (a skeleton's joints) are never read back.
        if (eulerStale_) {
            localEuler_ = localRotation_.eulerAngles();
            eulerStale_ = false;
        }
        return localEuler_;
    }
    void setLocalEulerAngles(const Vector3& degrees);
    const Vector3& localScale() const { return localScale_; }
    void setLocalScale(const Vector3& s);

    Vector3 position() const { return world().position; }
    void setPosition(const Vector3& p);
    Quaternion rotation() const { return world().rotation; }
    void setRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return world().rotation.eulerAngles(); }
    void setEulerAngles(const Vector3& degrees) { setRotation(Quaternion::euler(degrees)); }
    Vector3 lossyScale() const { return world().scale; }

    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }

    Vector3 transformPoint(const Vector3& local) const;
    Vector3 inverseTransformPoint(const Vector3& world) const;
    Vector3 transformDirection(const Vector3& local) const { return rotation() * local; }

    enum class Space { Self, World };
    void rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void translate(const Vector3& delta, Space space = Space::Self);

    // Goes up whenever the world transform of this node may have changed.
    uint32_t transformVersion() const { return transformVersion_; }

    // --- drawing what moves in fixed steps (MotionInterpolation.h) ---
    // An interpolated node is drawn between its poses before and after the last fixed step, by
    // the fraction of a step the clock stands past it (position and scale along a line, rotation
    // along the shorter arc); scripts, physics and traces go on seeing its transform as it is.
    void setInterpolated(bool on);
    bool interpolated() const { return motion_ != nullptr; }
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale{1, 1, 1};
    };
    // The world pose to draw: the world transform, with every interpolated node on the way down
    // from the top of the scene (this one included) where it is drawn.
    Pose drawnPose() const;
    // Called in a fixed step whose motion holds a jump the eye should not see (a runner carried
    // an extra step onto a new track piece): the node is drawn `offset` (in its parent's space)
    // short of where it is, and the gap closes evenly over the next `fixedSteps` steps, so the
    // jump is drawn as a slightly longer stride over a moment. Only what is drawn changes.
    // Ignored on a node that is not interpolated.
    void spreadDrawnJump(const Vector3& offset, int fixedSteps);

    // --- components ---
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* c = owned.get();
        attach(std::move(owned));
        if constexpr (std::is_base_of_v<Script, T>) registerScript(c);
        return c;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // On this node or an active descendant, depth first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class SceneManager;
    friend class Component;
    friend class MotionInterpolation;
    struct Motion {
        Vector3 fromPosition, toPosition;
        Quaternion fromRotation, toRotation;
        Vector3 fromScale, toScale;
        // How far the drawn position stays short of the real one, before and after the last
        // step, and what of it each further step takes back.
        Vector3 fromLag, toLag, lagStep;
        int lagSteps = 0;
        bool lagFresh = false;  // added in the step under way: taken back from the next one on
    };
    struct World {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale{1, 1, 1};
    };

    Node(Engine* engine, std::string name, Node* parent, bool isRoot = false);
    // Inline while clean: pooled items read their own and the runner's place every frame.
    const World& world() const { return worldDirty_ ? refreshWorld() : world_; }
    const World& refreshWorld() const;
    void markDirty();
    void notifyListeners();
    void refreshActive(bool parentActive);
    void attach(std::unique_ptr<Component> c);
    void registerScript(Script* s);
    Node* adopt(std::unique_ptr<Node> child);
    std::unique_ptr<Node> detachChild(Node* child);
    void setLocalRotationKeepEuler(const Quaternion& q, const Vector3& euler);

    Engine* engine_;
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vector3 localPosition_;
    Quaternion localRotation_;
    mutable Vector3 localEuler_;
    Vector3 localScale_{1, 1, 1};
    mutable World world_;
    mutable bool worldDirty_ = true;
    mutable bool eulerStale_ = false;  // localEuler_ is to be worked out from localRotation_
    uint32_t transformVersion_ = 0;
    uint32_t listeners_ = 0;             // components listening for changes (Component::listenToNode)
    std::shared_ptr<Node*> handleCell_;  // made for the first handle, cleared when the node goes
    std::unique_ptr<Motion> motion_;     // the last fixed step's local poses, when interpolated

    uint8_t layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool isRoot_ = false;
};

template <class T>
T* Script::require(Node* on, std::string_view nodeName) const {
    T* t = on ? on->getComponent<T>() : nullptr;
    if (!t) reportMissing(typeid(T), nodeName);
    return t;
}

template <class T>
T* Script::require(std::string_view nameOrPath) const {
    return require<T>(findNode(nameOrPath), nameOrPath);
}

}  // namespace platform
