#pragma once
// Scenes by name. A scene is built by a builder function; loading one replaces the current
// scene at the end of the frame in which the load was asked for, keeping the nodes marked to
// survive. A background load first runs the scene's preload steps, one per frame, with a
// progress from 0 to 1 (steps done / steps), keeps it at 1 for one more frame, and then switches
// at the end of the next frame like an immediate load. The window does not draw a switch frame,
// so that one frame is the one that shows a loading bar full.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AsyncOperation.h"

namespace platform {

class Engine;
class Node;

class SceneLoadOperation : public AsyncOperation {
public:
    bool isDone() const override { return done_; }
    float progress() const override { return done_ ? 1.0f : progress_; }
    const std::string& sceneName() const { return name_; }

private:
    friend class SceneManager;
    std::string name_;
    size_t nextStep_ = 0;
    float progress_ = 0.0f;
    bool shownComplete_ = false;
    bool done_ = false;
};

class SceneManager {
public:
    using Builder = std::function<void(Engine&)>;
    using Step = std::function<void()>;

    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // `preload` steps run one per frame during a background load (for example, reading content
    // files), so that the switch itself is quick.
    void registerScene(std::string name, Builder builder, std::vector<Step> preload = {});
    bool hasScene(std::string_view name) const;

    // Takes effect at the end of the current frame. Unknown names are logged and ignored.
    void loadScene(std::string_view name);
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view name);
    // Builds a scene right now (start-up, tests). Runs the awake handlers of its scripts.
    bool loadSceneNow(std::string_view name);

    const std::string& activeSceneName() const { return active_; }
    // Scenes switched to so far; it changes with every load, the same scene loaded again too,
    // so code that holds nodes of the scene knows when to look them up afresh.
    uint64_t loadCount() const { return loads_; }
    // Called after each scene load with the new scene's name.
    void addSceneLoadedListener(std::function<void(const std::string&)> listener);

    // A node by name or path ("A/B/C") in the active scene, then among the surviving nodes.
    Node* find(std::string_view nameOrPath) const;
    Node* sceneRoot() const { return sceneRoot_.get(); }
    Node* persistentRoot() const { return persistentRoot_.get(); }
    Node* rootOf(const Node* node) const;
    void makePersistent(Node* node);

    // The end-of-frame step: runs a preload step or switches scenes. Called by the engine.
    void endOfFrame();
    // Destroys every node, surviving ones too (engine shutdown).
    void clear();

private:
    struct Entry {
        std::string name;
        Builder builder;
        std::vector<Step> preload;
    };
    const Entry* entry(std::string_view name) const;
    void switchTo(const Entry& e);

    Engine& engine_;
    std::vector<Entry> scenes_;
    std::string active_;
    uint64_t loads_ = 0;
    std::unique_ptr<Node> sceneRoot_;
    std::unique_ptr<Node> persistentRoot_;
    std::string pending_;
    std::shared_ptr<SceneLoadOperation> pendingAsync_;
    std::vector<std::function<void(const std::string&)>> listeners_;
};

}  // namespace platform
