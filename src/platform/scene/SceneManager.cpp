/*
 * Holds the registered scenes and swaps the nodes under sceneRoot_ when one is loaded; nodes moved
 * under persistentRoot_ survive. loadScene and loadSceneAsync only record a request, which
 * endOfFrame carries out, while loadSceneNow switches at once. The switch itself is in switchTo,
 * which empties the old scene, builds the new one, wakes its scripts and then tells the listeners.
 */
#include "platform/scene/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace platform {

SceneManager::SceneManager(Engine& engine)
    : engine_(engine),
      sceneRoot_(new Node(&engine, "<scene>", nullptr, true)),
      persistentRoot_(new Node(&engine, "<persistent>", nullptr, true)) {}

// Defined here because destroying a unique_ptr<Node> needs the complete Node type, which the
// header only declares.
SceneManager::~SceneManager() = default;

void SceneManager::registerScene(std::string name, Builder builder, std::vector<Step> preload) {
    for (auto& e : scenes_)
        if (e.name == name) {
            e.builder = std::move(builder);
            e.preload = std::move(preload);
            return;
        }
    scenes_.push_back({std::move(name), std::move(builder), std::move(preload)});
}

const SceneManager::Entry* SceneManager::entry(std::string_view name) const {
    for (auto& e : scenes_)
        if (e.name == name) return &e;
    return nullptr;
}

bool SceneManager::hasScene(std::string_view name) const { return entry(name) != nullptr; }

void SceneManager::loadScene(std::string_view name) {
    if (!entry(name)) {
        Log::error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        return;
    }
    pending_ = std::string(name);
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = std::string(name);
    if (!entry(name)) {
        Log::error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        return op;  // never completes, as a load that cannot start
    }
    pendingAsync_ = op;
    return op;
}

bool SceneManager::loadSceneNow(std::string_view name) {
    const Entry* e = entry(name);
    if (!e) {
        Log::error("Scene '" + std::string(name) + "' couldn't be loaded because it has not been registered");
        return false;
    }
    switchTo(*e);
    return true;
}

void SceneManager::addSceneLoadedListener(std::function<void(const std::string&)> listener) {
    listeners_.push_back(std::move(listener));
}

// With 2 preload steps, the first two calls run them (progress 0.5, then 1), the third only holds
// the full bar and the fourth switches. With none, the first call holds and the second switches.
void SceneManager::endOfFrame() {
    if (!pending_.empty()) {
        std::string name = std::move(pending_);
        // Emptied before the switch, so a load requested by the new scene's builder or scripts
        // waits for the next call instead of being lost.
        pending_.clear();
        pendingAsync_.reset();  // an immediate load wins over a background one
        if (const Entry* e = entry(name)) switchTo(*e);
        return;
    }
    if (!pendingAsync_) return;
    SceneLoadOperation& op = *pendingAsync_;
    const Entry* e = entry(op.name_);
    size_t steps = e->preload.size();
    if (op.nextStep_ < steps) {
        e->preload[op.nextStep_++]();
        op.progress_ = static_cast<float>(op.nextStep_) / static_cast<float>(steps);
        return;
    }
    if (!op.shownComplete_) {
        // All prepared. The frame at whose end the switch happens is not drawn, so without this
        // frame a loading screen would leave with its bar short of full (8 of 9 steps, 89 %).
        op.shownComplete_ = true;
        op.progress_ = 1.0f;
        return;
    }
    // Keeps the operation alive once pendingAsync_ is let go, which happens first so that a
    // background load started during the switch isn't wiped. done_ is set last, when the scene
    // stands.
    auto keep = pendingAsync_;
    pendingAsync_.reset();
    switchTo(*e);
    keep->done_ = true;
}

void SceneManager::switchTo(const Entry& e) {
    std::string name = e.name;
    Builder builder = e.builder;  // the builder may register scenes
    while (sceneRoot_->childCount() > 0) engine_.destroyNow(sceneRoot_->child(sceneRoot_->childCount() - 1));
    // Set before the builder runs, so it and the waking scripts already see the new name and
    // count.
    active_ = name;
    ++loads_;
    builder(engine_);
    engine_.awakeNewScripts();
    for (auto& l : listeners_) l(name);
}

// A bare name matches at any depth; a path must start at a top node, so "House/Door" needs House
// directly under a root.
Node* SceneManager::find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    for (Node* root : {sceneRoot_.get(), persistentRoot_.get()}) {
        if (slash == std::string_view::npos) {
            if (Node* n = root->findDescendant(nameOrPath)) return n;
        } else {
            if (Node* n = root->find(nameOrPath)) return n;
        }
    }
    return nullptr;
}

Node* SceneManager::rootOf(const Node* node) const {
    const Node* n = node;
    while (n->parent_) n = n->parent_;
    return const_cast<Node*>(n);
}

void SceneManager::makePersistent(Node* node) {
    if (node->isRoot_ || rootOf(node) == persistentRoot_.get()) return;
    // Read before detaching, while the old parents still count; under the persistent root the
    // local pose is the world pose. The local scale stays as it is.
    Vector3 pos = node->position();
    Quaternion rot = node->rotation();
    std::unique_ptr<Node> owned = node->parent_->detachChild(node);
    persistentRoot_->adopt(std::move(owned));
    node->setPosition(pos);
    node->setRotation(rot);
}

void SceneManager::clear() {
    pending_.clear();
    pendingAsync_.reset();
    for (Node* root : {sceneRoot_.get(), persistentRoot_.get()})
        while (root->childCount() > 0) engine_.destroyNow(root->child(root->childCount() - 1));
}

}  // namespace platform
