#pragma once
// Static forwarders to the one ResManager (ResManager::Ins()). Without a running engine there is
// no loader: loads give null, scene requests false, web requests null, callbacks are not called.
#include <string_view>

#include "plugin/Update/ResManager.h"

namespace VelmoPlugin::Update {

class UResources {
public:
    static const FileInfo* ReqFile(std::string_view path);
    // Without a type: the generic asset type.
    static AssetPtr Load(std::string_view path, platform::ResourceType type = platform::ResourceType::Any);
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path, platform::ResourceType type) {
        return std::dynamic_pointer_cast<T>(Load(path, type));
    }
    static void LoadAsync(std::string_view path, platform::ResourceType type, LoadCallback callback);
    static void LoadAsync(std::string_view path, LoadCallback callback) {
        LoadAsync(path, platform::ResourceType::Any, std::move(callback));
    }
    static bool ReqScene(std::string_view sceneName);
    static void ReqSceneAsync(std::string_view sceneName, SceneCallback callback);
    static std::string GetUpdatedStreamingAssetPath(std::string_view relativePath);
    static RequestPtr LoadStreamingAsset(std::string_view relativePath);
    static void LoadStreamingAssetAsync(std::string_view relativePath, RequestCallback callback);
    static RequestPtr LoadAsset(std::string_view cacheDir, std::string_view url);
    static void LoadAssetAsync(std::string_view cacheDir, std::string_view url, RequestCallback callback);
    static bool SaveAsset(std::string_view cacheDir, std::string_view url, const platform::WebRequest& request);
    static bool RemoveAsset(std::string_view cacheDir, std::string_view url);
};

}  // namespace VelmoPlugin::Update
