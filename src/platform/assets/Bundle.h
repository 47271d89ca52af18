#pragma once
// Asset bundles: zip archives that an updater downloads, holding named assets and, for scene
// bundles, scene paths (entries ending in ".scene", in archive order).
//
// An asset is found by its entry path ("ui/atlas.png"), that path without extension, or its file
// name without extension ("atlas"), exactly as written; the first entry in archive order that
// matches and whose extension suits the type wins. Loaded assets are copies: they stay valid
// after the bundle is unloaded. A bundle that is not a zip archive, and an entry that does not
// read back (bad checksum, truncated, larger than 256 MiB), are logged and give null.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Resources.h"

namespace platform {

class BundleCreateRequest;
class BundleAssetRequest;

class Bundle : public std::enable_shared_from_this<Bundle> {
public:
    // The bundle keeps `bytes` while it is open. `label` names it in log messages.
    static std::shared_ptr<Bundle> loadFromMemory(std::vector<std::uint8_t> bytes, std::string label = "<memory>");
    static std::shared_ptr<Bundle> loadFromFile(const std::filesystem::path& file);
    // Opens in a later frame (see DeferredOperation).
    static std::shared_ptr<BundleCreateRequest> loadFromMemoryAsync(std::vector<std::uint8_t> bytes,
                                                                    std::string label = "<memory>");

    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    const std::string& label() const { return label_; }
    // False once unloaded.
    bool isOpen() const { return archive_ != nullptr; }
    // Entry paths of the assets (files that are not scene paths), in archive order.
    const std::vector<std::string>& assetNames() const { return assets_; }
    const std::vector<std::string>& allScenePaths() const { return scenes_; }
    bool isStreamedSceneBundle() const { return !scenes_.empty(); }
    bool contains(std::string_view name) const;

    // Null when the bundle is closed, has no such asset, or the entry does not read.
    std::shared_ptr<Asset> loadAsset(std::string_view name, ResourceType type = ResourceType::Any);
    std::shared_ptr<BundleAssetRequest> loadAssetAsync(std::string_view name, ResourceType type = ResourceType::Any);
    // Closes the archive and frees its bytes. Assets already loaded stay as they are.
    void unload();

private:
    struct ZipArchive;
    Bundle() = default;
    const std::string* match(std::string_view name, ResourceType type) const;

    std::string label_;
    std::vector<std::uint8_t> bytes_;
    ZipArchive* archive_ = nullptr;
    std::vector<std::string> assets_;
    std::vector<std::string> scenes_;
};

class BundleCreateRequest final : public DeferredOperation {
public:
    BundleCreateRequest(std::vector<std::uint8_t> bytes, std::string label)
        : bytes_(std::move(bytes)), label_(std::move(label)) {}
    // Null until done, and when the bytes are not a bundle.
    const std::shared_ptr<Bundle>& bundle() const { return bundle_; }

private:
    friend class Bundle;
    void run() override;
    std::vector<std::uint8_t> bytes_;
    std::string label_;
    std::shared_ptr<Bundle> bundle_;
};

class BundleAssetRequest final : public DeferredOperation {
public:
    BundleAssetRequest(std::shared_ptr<Bundle> bundle, std::string name, ResourceType type)
        : bundle_(std::move(bundle)), name_(std::move(name)), type_(type) {}
    const std::shared_ptr<Asset>& asset() const { return asset_; }

private:
    friend class Bundle;
    void run() override;
    std::shared_ptr<Bundle> bundle_;
    std::string name_;
    ResourceType type_;
    std::shared_ptr<Asset> asset_;
};

}  // namespace platform
