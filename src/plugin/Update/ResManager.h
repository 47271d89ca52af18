#pragma once
// The loader through which the game reads its packaged raw files (streaming assets), built-in
// resources, bundles that the updater downloaded, and web resources cached on disk. One instance
// lives on a node that survives scene loads; UResources forwards to it.
//
// Downloaded files sit in FullDownloadDir() ("<persistent data path>/Update/"), flat: the bundle
// for the asset path a/b/c is the file "a_!_b_!_c", a scene bundle is named after its scene, and
// a file "language" replaces the raw file "language.txt". Only files found by the directory
// listing at start-up are ever opened (by the path the listing gave), so no name passed in,
// "../" or absolute ones included, reaches any other file. Symbolic links are not listed.
//
// Assets loaded from bundles are cached by path until the frame after the next scene load;
// built-in resources are not cached.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/Resources.h"
#include "platform/scene/Script.h"

namespace platform {
class Bundle;
class WebRequest;
}  // namespace platform

namespace VelmoPlugin::Update {

using AssetPtr = std::shared_ptr<platform::Asset>;
using RequestPtr = std::shared_ptr<platform::WebRequest>;
using LoadCallback = std::function<void(AssetPtr)>;
using SceneCallback = std::function<void(bool)>;
using RequestCallback = std::function<void(RequestPtr)>;

// A file of the download directory, as the listing found it.
struct FileInfo {
    std::string Name;                // with extension
    std::filesystem::path FullName;  // absolute
    std::uintmax_t Length = 0;
};

class ResManager : public platform::Script {
public:
    static constexpr std::string_view DOWNLOAD_DIR_NAME = "/Update/";
    static constexpr std::string_view DIR_SPLIT = "_!_";

    // The current instance; without one, a new node "ResManager(AUTO)" that survives scene
    // loads, carrying a new instance. Null (and logged) only when no engine runs.
    static ResManager* Ins();
    // The current instance or null; never creates one.
    static ResManager* Current() { return instance_; }

    // Persistent data path + "/Update/".
    static std::string FullDownloadDir();
    // Path with every "/" replaced by "_!_".
    static std::string BundleKey(std::string_view path);
    // FNV-1a, 32 bits, of the URL's UTF-8 bytes; stable across runs and builds.
    static std::uint32_t UrlHash(std::string_view url);
    // The cache directory text immediately followed by the URL's hash in decimal.
    static std::string CacheFile(std::string_view cacheDir, std::string_view url);

    const FileInfo* ReqFile(std::string_view path) const;
    AssetPtr Load(std::string_view path, platform::ResourceType type = platform::ResourceType::Any);
    // One load serves every caller of the same path; callbacks run in call order.
    void LoadAsync(std::string_view path, platform::ResourceType type, LoadCallback callback);
    // Whether the engine can load the scene, after opening its downloaded bundle if there is one.
    bool ReqScene(std::string_view sceneName);
    void ReqSceneAsync(std::string_view sceneName, SceneCallback callback);

    std::string GetUpdatedStreamingAssetPath(std::string_view relativePath) const;
    // Blocks until the request is done (or failed); the caller reads its text, bytes and error.
    RequestPtr LoadStreamingAsset(std::string_view relativePath);
    void LoadStreamingAssetAsync(std::string_view relativePath, RequestCallback callback);

    // The cached copy when there is one, else the URL itself. Stores nothing.
    RequestPtr LoadAsset(std::string_view cacheDir, std::string_view url);
    void LoadAssetAsync(std::string_view cacheDir, std::string_view url, RequestCallback callback);
    // Writes the answer's bytes to the cache file unless it exists. A request that is not done
    // or failed is not stored (false), so an error page never becomes the cached copy.
    bool SaveAsset(std::string_view cacheDir, std::string_view url, const platform::WebRequest& request);
    bool RemoveAsset(std::string_view cacheDir, std::string_view url);

    // Clears the five maps and lists the download directory again (creating it if missing).
    void ReadDownloadDir();

    std::map<std::string, FileInfo> DownloadedFiles;
    std::map<std::string, AssetPtr> CachedObjects;
    std::map<std::string, std::shared_ptr<platform::Bundle>> CachedSceneBundles;
    std::map<std::string, std::deque<LoadCallback>> AsyncLoadingQueue;
    std::map<std::string, std::deque<SceneCallback>> AsyncLoadingSceneQueue;

protected:
    void onAttach() override;
    void onDetach() override;

private:
    platform::Routine LoadRoutine(std::string path, platform::ResourceType type);
    platform::Routine SceneRoutine(std::string sceneName, std::filesystem::path file);
    platform::Routine RequestRoutine(RequestPtr request, RequestCallback callback);
    platform::Routine ClearCachesNextFrame();
    void OnSceneLoaded();
    bool CanLoadScene(std::string_view sceneName) const;
    // True when the bundle holds the scene; caches it under the name then, else closes it.
    bool AdoptSceneBundle(const std::string& sceneName, const std::shared_ptr<platform::Bundle>& bundle);

    static ResManager* instance_;
    std::shared_ptr<bool> alive_;
};

}  // namespace VelmoPlugin::Update
