/*
 * Gives game code static calls for loading assets, scenes and web files without holding a loader.
 * Each call asks ResManager::Ins() for the instance again, then hands its arguments on unchanged;
 * no pointer is kept between calls, so a replaced instance is picked up by the next call. Nothing
 * is cached or checked here beyond the null test on the loader.
 */
#include "plugin/Update/UResources.h"

#include "platform/net/WebRequest.h"

namespace VelmoPlugin::Update {

const FileInfo* UResources::ReqFile(std::string_view path) {
    ResManager* m = ResManager::Ins();
    return m ? m->ReqFile(path) : nullptr;
}

AssetPtr UResources::Load(std::string_view path, platform::ResourceType type) {
    ResManager* m = ResManager::Ins();
    return m ? m->Load(path, type) : nullptr;
}

void UResources::LoadAsync(std::string_view path, platform::ResourceType type, LoadCallback callback) {
    // The callback is moved on, so this function has no copy left; a caller that waits for it has
    // to cope with it staying uncalled.
    if (ResManager* m = ResManager::Ins()) m->LoadAsync(path, type, std::move(callback));
}

bool UResources::ReqScene(std::string_view sceneName) {
    ResManager* m = ResManager::Ins();
    // False covers two cases, no loader and a scene that cannot be loaded; the caller cannot tell
    // them apart.
    return m && m->ReqScene(sceneName);
}

void UResources::ReqSceneAsync(std::string_view sceneName, SceneCallback callback) {
    if (ResManager* m = ResManager::Ins()) m->ReqSceneAsync(sceneName, std::move(callback));
}

std::string UResources::GetUpdatedStreamingAssetPath(std::string_view relativePath) {
    ResManager* m = ResManager::Ins();
    return m ? m->GetUpdatedStreamingAssetPath(relativePath) : std::string();
}

RequestPtr UResources::LoadStreamingAsset(std::string_view relativePath) {
    ResManager* m = ResManager::Ins();
    // Null means no loader, so test the pointer before reading the request's text, bytes or error.
    return m ? m->LoadStreamingAsset(relativePath) : nullptr;
}

void UResources::LoadStreamingAssetAsync(std::string_view relativePath, RequestCallback callback) {
    if (ResManager* m = ResManager::Ins()) m->LoadStreamingAssetAsync(relativePath, std::move(callback));
}

RequestPtr UResources::LoadAsset(std::string_view cacheDir, std::string_view url) {
    ResManager* m = ResManager::Ins();
    return m ? m->LoadAsset(cacheDir, url) : nullptr;
}

void UResources::LoadAssetAsync(std::string_view cacheDir, std::string_view url, RequestCallback callback) {
    if (ResManager* m = ResManager::Ins()) m->LoadAssetAsync(cacheDir, url, std::move(callback));
}

bool UResources::SaveAsset(std::string_view cacheDir, std::string_view url, const platform::WebRequest& request) {
    ResManager* m = ResManager::Ins();
    return m && m->SaveAsset(cacheDir, url, request);
}

bool UResources::RemoveAsset(std::string_view cacheDir, std::string_view url) {
    ResManager* m = ResManager::Ins();
    return m && m->RemoveAsset(cacheDir, url);
}

}  // namespace VelmoPlugin::Update
