#pragma once
// Built-in resources: files shipped in the game's resource folder "<assets>/Resources/", loaded by
// name (a relative path without extension, "/" separated) and type.
//
// The assets root is the mounted asset package when there is one (core/AssetSource.h: its files
// are read from inside it), else $RUNAWAY_ASSETS when set, else "<executable dir>/assets" when
// that exists, else the source tree's "assets". Loads are synchronous, read the file on every call and never
// throw: a missing or unreadable resource logs an error naming it and gives an empty optional.
//
// Asset loads (load, loadAsync) hand out shared assets; they answer "nothing there" quietly with
// null, since callers probe for resources that may or may not ship (the update loader falls back
// to them), and log only refused names and unreadable files. An asynchronous load does its work
// in a later frame, on the main thread, before routines resume, so a routine that waits for it
// resumes in that frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AsyncOperation.h"

namespace platform {

enum class ResourceType {
    Text,       // ".txt", ".json", ".xml", ".csv", ".bytes" as UTF-8 text
    Bytes,      // ".bytes", then the text extensions, as raw bytes
    KeyAsset,   // ".bytes" holding "key=" and "iv=" lines
    Any,        // the generic asset type: the text extensions first, then any file of that name
    Texture,    // ".png" (also ".jpg", ".tga", ".bmp"): a TextureAsset
    Model,      // ".glb", ".gltf": a ModelAsset
    AudioClip,  // ".ogg", ".wav": an AudioClipAsset
};

// A cipher key and IV, as the texts the cipher helpers prepare into bytes.
struct KeyAsset {
    std::string key;
    std::string iv;
};

// Something loaded by name from the resources or a bundle. Shared: the update loader caches them.
class Asset {
public:
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    // The file name without extension ("atlas" for "ui/atlas.png").
    const std::string& name() const { return name_; }

protected:
    explicit Asset(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

// A file's contents, read as text or as bytes.
class TextAsset final : public Asset {
public:
    TextAsset(std::string name, std::vector<std::uint8_t> bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
    std::vector<std::uint8_t> bytes_;
};

class Texture;
class Model;
class AudioClip;

// Decoded content, shared: every holder of the asset sees the same texture, model or clip.
class TextureAsset final : public Asset {
public:
    TextureAsset(std::string name, std::shared_ptr<const Texture> t) : Asset(std::move(name)), texture(std::move(t)) {}
    const std::shared_ptr<const Texture> texture;
};
class ModelAsset final : public Asset {
public:
    ModelAsset(std::string name, std::shared_ptr<const Model> m) : Asset(std::move(name)), model(std::move(m)) {}
    const std::shared_ptr<const Model> model;
};
class AudioClipAsset final : public Asset {
public:
    AudioClipAsset(std::string name, std::shared_ptr<const AudioClip> c) : Asset(std::move(name)), clip(std::move(c)) {}
    const std::shared_ptr<const AudioClip> clip;
};

// An operation whose work runs later on the main thread: at the start of the current engine's
// next frame (posted work, Engine::post), or at once when no engine runs. Loads of resources and bundles are built on
// it.
class DeferredOperation : public AsyncOperation, public std::enable_shared_from_this<DeferredOperation> {
public:
    bool isDone() const override { return done_; }
    // Runs the work now if it has not run yet (a caller that cannot wait).
    void complete();

protected:
    DeferredOperation() = default;
    // Queues the work; call once, after construction.
    void schedule();
    virtual void run() = 0;

private:
    bool done_ = false;
};

// A built-in resource loaded in a later frame.
class ResourceRequest final : public DeferredOperation {
public:
    ResourceRequest(std::string name, ResourceType type) : name_(std::move(name)), type_(type) {}
    // Null until done, and when there is no such resource.
    const std::shared_ptr<Asset>& asset() const { return asset_; }

private:
    friend class Resources;
    void run() override;
    std::string name_;
    ResourceType type_;
    std::shared_ptr<Asset> asset_;
};

class Resources {
public:
    // The resource as a shared asset: a TextureAsset, ModelAsset or AudioClipAsset for those
    // types, a TextAsset for the others but KeyAsset, which never loads this way (key assets
    // stay with loadKeyAsset). Null when there is none or it does not decode. Every call reads
    // the file again.
    static std::shared_ptr<Asset> load(std::string_view name, ResourceType type = ResourceType::Any);
    static std::shared_ptr<ResourceRequest> loadAsync(std::string_view name, ResourceType type = ResourceType::Any);

    static std::optional<std::string> loadText(std::string_view name);
    static std::optional<std::vector<std::uint8_t>> loadBytes(std::string_view name);
    // Key assets are deployment secrets. They are looked for first in a key folder chosen for the
    // build or the run ($RUNAWAY_KEY_DIR at run time, else the RUNAWAY_KEY_DIR the build was
    // configured with); only when neither is set do the development keys in the resource folder
    // serve. A key folder that lacks the asset is an error: it never falls back to development keys.
    // Nothing of the asset's content is ever logged.
    static std::optional<KeyAsset> loadKeyAsset(std::string_view name);

    // The file a resource name resolves to, or empty when the name is refused or nothing exists.
    static std::optional<std::filesystem::path> find(std::string_view name, ResourceType type);

    static std::filesystem::path assetsRoot();
    static std::filesystem::path resourceFolder() { return assetsRoot() / "Resources"; }
    // The key folder in force (run time before build time), empty for the development keys.
    static std::filesystem::path keyFolder();

    // A resource name is relative, non-empty, and has no "." or ".." parts, so it cannot reach
    // outside the resource folder.
    static bool isValidName(std::string_view name);
};

}  // namespace platform
