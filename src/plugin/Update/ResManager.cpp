#include "plugin/Update/ResManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/assets/Bundle.h"
#include "platform/assets/StreamingAssets.h"
#include "platform/core/Paths.h"
#include "platform/net/WebRequest.h"
#include "platform/scene/Engine.h"
#include "plugin/Update/UpdaterLog.h"

namespace VelmoPlugin::Update {
namespace fs = std::filesystem;
using platform::Bundle;
using platform::WebRequest;

ResManager* ResManager::instance_ = nullptr;

namespace {

// An unreadable file gives nullopt, whereas an empty one gives an empty vector.
std::optional<std::vector<std::uint8_t>> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// The last path component without its extension, as the loader names files by it.
std::string fileNameWithoutExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Only the last dot counts: "Assets/Scenes/Main.unity" gives "Main" and "a.b.c" gives "a.b".
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string lastComponent(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Callbacks belong to other code; one that throws must not stop the others or the loader.
template <class F, class... Args>
void invokeSafely(const F& callback, std::string_view what, Args&&... args) {
    // An empty std::function would throw when called, so a request without a callback is let
    // through quietly.
    if (!callback) return;
    try {
        callback(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        UpdaterLog::LogException(std::string(what) + ": " + e.what());
    } catch (...) {
        UpdaterLog::LogException(std::string(what) + ": unknown exception");
    }
}

}  // namespace

// --- instance ---

ResManager* ResManager::Ins() {
    // onAttach sets instance_, so a component attached by other means is found here too. Callers
    // must expect null when no engine is running.
    if (instance_) return instance_;
    platform::Engine* engine = platform::Engine::current();
    if (!engine) {
        UpdaterLog::LogError("ResManager needs a running engine");
        return nullptr;
    }
    // Built at run time, never part of a scene's content; it outlives every scene load.
    platform::Node* node = engine->createNode("ResManager(AUTO)");
    node->dontDestroyOnLoad();
    return node->addComponent<ResManager>();
}

void ResManager::onAttach() {
    instance_ = this;
    ReadDownloadDir();
    alive_ = std::make_shared<bool>(true);
    // The listener is not removed on detach, so it holds a weak reference to this token and
    // touches the captured this only while the token exists.
    std::weak_ptr<bool> alive = alive_;
    node()->engine()->scenes().addSceneLoadedListener([this, alive](const std::string&) {
        if (alive.lock()) OnSceneLoaded();
    });
}

void ResManager::onDetach() {
    // Another instance may have registered itself since, and its pointer must stay.
    if (instance_ == this) instance_ = nullptr;
    alive_.reset();  // the scene listener goes quiet
    for (auto& [name, bundle] : CachedSceneBundles)
        if (bundle) bundle->unload();
}

std::string ResManager::FullDownloadDir() {
    // The two parts are joined as they stand, so a separator has to come from one of them.
    return platform::Paths::persistentDataPath() + std::string(DOWNLOAD_DIR_NAME);
}

void ResManager::ReadDownloadDir() {
    DownloadedFiles.clear();
    CachedObjects.clear();
    CachedSceneBundles.clear();
    AsyncLoadingQueue.clear();
    AsyncLoadingSceneQueue.clear();
    const fs::path dir = FullDownloadDir();
    std::error_code ec;
    // A missing folder is created and the index stays empty, which sends every lookup to the
    // built-in content.
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) UpdaterLog::LogError("cannot create the download directory " + dir.string() + ": " + ec.message());
        return;
    }
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code per file, so trouble with one entry does not end the loop, which
        // stops on ec.
        std::error_code fileEc;
        // Links could point anywhere; only plain files of this folder count.
        if (it->is_symlink(fileEc) || !it->is_regular_file(fileEc)) continue;
        FileInfo info;
        info.Name = it->path().filename().string();
        info.FullName = fs::absolute(it->path(), fileEc);
        info.Length = it->file_size(fileEc);
        DownloadedFiles[info.Name] = std::move(info);
    }
    if (ec) UpdaterLog::LogError("cannot list the download directory " + dir.string() + ": " + ec.message());
}

// The download folder is indexed flat, so an asset path becomes one file name: "ui/coin" turns
// into "ui", DIR_SPLIT and "coin".
std::string ResManager::BundleKey(std::string_view path) {
    std::string key;
    key.reserve(path.size());
    for (char c : path) {
        if (c == '/')
            key.append(DIR_SPLIT);
        else
            key.push_back(c);
    }
    return key;
}

std::uint32_t ResManager::UrlHash(std::string_view url) {
    // FNV-1a in 32 bits: each byte is mixed in before the multiplication, which wraps. The bytes
    // are read as unsigned so that values above 127 are not sign-extended. Changing any of this
    // would leave existing cache files unfindable, since their names come from the result.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::string ResManager::CacheFile(std::string_view cacheDir, std::string_view url) {
    // The number follows cacheDir directly, so the directory must end in a separator for the file
    // to land inside it.
    return std::string(cacheDir) + std::to_string(UrlHash(url));
}

// --- assets ---

const FileInfo* ResManager::ReqFile(std::string_view path) const {
    auto it = DownloadedFiles.find(std::string(path));
    return it == DownloadedFiles.end() ? nullptr : &it->second;
}

// Tries the object cache, then the downloaded bundle, then the built-in resources. Once a
// downloaded file exists for the path, a failure to read or open it gives null and does not fall
// back to the built-in asset.
AssetPtr ResManager::Load(std::string_view path, platform::ResourceType type) {
    const std::string key(path);
    if (auto it = CachedObjects.find(key); it != CachedObjects.end()) return it->second;
    const FileInfo* file = ReqFile(BundleKey(path));
    if (!file) return platform::Resources::load(path, type);
    std::optional<std::vector<std::uint8_t>> bytes = readAll(file->FullName);
    if (!bytes) return nullptr;
    std::shared_ptr<Bundle> bundle = Bundle::loadFromMemory(std::move(*bytes), file->FullName.string());
    if (!bundle) return nullptr;
    AssetPtr asset = bundle->loadAsset(lastComponent(path), type);
    bundle->unload();
    // Only successes are cached, so a failed load is tried again on the next call.
    if (asset) CachedObjects[key] = asset;
    return asset;
}

void ResManager::LoadAsync(std::string_view path, platform::ResourceType type, LoadCallback callback) {
    const std::string key(path);
    if (auto it = CachedObjects.find(key); it != CachedObjects.end()) {
        // A cached asset is delivered before LoadAsync returns, so callers must be ready for their
        // callback to run at once.
        invokeSafely(callback, "LoadAsync callback for " + key, it->second);
        return;
    }
    if (auto it = AsyncLoadingQueue.find(key); it != AsyncLoadingQueue.end()) {
        // A load for this path is already under way; its routine will serve this callback too.
        it->second.push_back(std::move(callback));
        return;
    }
    // The entry marks the load as running and must exist before the routine starts, because the
    // routine collects its callbacks from it.
    AsyncLoadingQueue[key].push_back(std::move(callback));
    startRoutine(LoadRoutine(key, type));
}

// Path and type are taken by value because the routine outlives the call that started it, and a
// view of the caller's text could dangle after the first wait.
platform::Routine ResManager::LoadRoutine(std::string path, platform::ResourceType type) {
    AssetPtr asset;
    if (const FileInfo* file = ReqFile(BundleKey(path))) {
        // Copied because file points into DownloadedFiles, which ReadDownloadDir may clear while
        // the routine is waiting.
        const fs::path fullName = file->FullName;
        std::optional<std::vector<std::uint8_t>> bytes = readAll(fullName);
        if (bytes) {
            auto open = Bundle::loadFromMemoryAsync(std::move(*bytes), fullName.string());
            co_await platform::WaitFor{open};
            if (std::shared_ptr<Bundle> bundle = open->bundle()) {
                auto load = bundle->loadAssetAsync(lastComponent(path), type);
                co_await platform::WaitFor{load};
                asset = load->asset();
                bundle->unload();
                // A synchronous Load may have cached the path during the wait; its entry stays,
                // and the callbacks here receive the asset this routine loaded.
                if (asset && !CachedObjects.contains(path)) CachedObjects[path] = asset;
            }
        }
    } else {
        auto load = platform::Resources::loadAsync(path, type);
        co_await platform::WaitFor{load};
        asset = load->asset();
    }
    // Taken out first: a callback may ask for the same path again and must start a new load.
    std::deque<LoadCallback> callbacks;
    if (auto it = AsyncLoadingQueue.find(path); it != AsyncLoadingQueue.end()) {
        callbacks = std::move(it->second);
        AsyncLoadingQueue.erase(it);
    }
    for (const LoadCallback& callback : callbacks) invokeSafely(callback, "LoadAsync callback for " + path, asset);
}

// --- scenes ---

bool ResManager::CanLoadScene(std::string_view sceneName) const {
    // Falls back to the current engine when this component has no node.
    platform::Engine* engine = node() ? node()->engine() : platform::Engine::current();
    return engine && engine->scenes().hasScene(sceneName);
}

bool ResManager::AdoptSceneBundle(const std::string& sceneName, const std::shared_ptr<Bundle>& bundle) {
    for (const std::string& scenePath : bundle->allScenePaths()) {
        // Opening the file is not enough: the bundle must hold a scene of exactly this name.
        // "Assets/Scenes/Main.unity" matches "Main" but not "main".
        if (fileNameWithoutExtension(scenePath) != sceneName) continue;
        CachedSceneBundles[sceneName] = bundle;
        return true;
    }
    // No scene matched, so the bundle is released here and the caller must not use it further.
    bundle->unload();
    return false;
}

bool ResManager::ReqScene(std::string_view sceneName) {
    const std::string name(sceneName);
    if (!CachedSceneBundles.contains(name)) {
        if (const FileInfo* file = ReqFile(name)) {
            if (std::optional<std::vector<std::uint8_t>> bytes = readAll(file->FullName)) {
                if (auto bundle = Bundle::loadFromMemory(std::move(*bytes), file->FullName.string()))
                    AdoptSceneBundle(name, bundle);
            }
        }
    }
    // The engine has the last word, so a scene built into the program gives true even without a
    // download, and a bundle that failed to open does not by itself mean false.
    return CanLoadScene(name);
}

void ResManager::ReqSceneAsync(std::string_view sceneName, SceneCallback callback) {
    const std::string name(sceneName);
    // Null covers two cases, a bundle already cached and no downloaded file; in both there is
    // nothing to wait for and the answer is given at once.
    const FileInfo* file = CachedSceneBundles.contains(name) ? nullptr : ReqFile(name);
    if (!file) {
        invokeSafely(callback, "ReqSceneAsync callback for " + name, CanLoadScene(name));
        return;
    }
    if (auto it = AsyncLoadingSceneQueue.find(name); it != AsyncLoadingSceneQueue.end()) {
        it->second.push_back(std::move(callback));
        return;
    }
    AsyncLoadingSceneQueue[name].push_back(std::move(callback));
    startRoutine(SceneRoutine(name, file->FullName));
}

platform::Routine ResManager::SceneRoutine(std::string sceneName, fs::path file) {
    if (std::optional<std::vector<std::uint8_t>> bytes = readAll(file)) {
        auto open = Bundle::loadFromMemoryAsync(std::move(*bytes), file.string());
        co_await platform::WaitFor{open};
        if (std::shared_ptr<Bundle> bundle = open->bundle()) {
            // A synchronous request may have cached one meanwhile; keep that one.
            if (CachedSceneBundles.contains(sceneName))
                bundle->unload();
            else
                AdoptSceneBundle(sceneName, bundle);
        }
    }
    std::deque<SceneCallback> callbacks;
    if (auto it = AsyncLoadingSceneQueue.find(sceneName); it != AsyncLoadingSceneQueue.end()) {
        // Moved out before the calls, as in LoadRoutine, so that a callback may request the same
        // scene again without changing the list being walked.
        callbacks = std::move(it->second);
        AsyncLoadingSceneQueue.erase(it);
    }
    // Asked once, after the bundle is in place, so all waiting callbacks get the same answer.
    const bool canLoad = CanLoadScene(sceneName);
    for (const SceneCallback& callback : callbacks)
        invokeSafely(callback, "ReqSceneAsync callback for " + sceneName, canLoad);
}

void ResManager::OnSceneLoaded() {
    // The bundles are unloaded at once, but the maps keep their entries until the routine below
    // runs in the next frame.
    for (auto& [name, bundle] : CachedSceneBundles)
        if (bundle) bundle->unload();
    startRoutine(ClearCachesNextFrame());
}

platform::Routine ResManager::ClearCachesNextFrame() {
    // For the rest of this frame CachedObjects still answers requests, so assets loaded for the
    // new scene are not dropped in the middle of its start.
    co_await platform::NextFrame{};
    CachedObjects.clear();
    CachedSceneBundles.clear();
}

// --- streaming assets and web resources ---

std::string ResManager::GetUpdatedStreamingAssetPath(std::string_view relativePath) const {
    // Folder and extension play no part in the lookup: "video/intro.mp4" is replaced by a
    // downloaded file called "intro".
    if (const FileInfo* file = ReqFile(fileNameWithoutExtension(relativePath)))
        return "file://" + file->FullName.string();
    return platform::StreamingAssets::url(relativePath);
}

namespace {

// A raw file is read by name from inside the streaming folder only, and never through a link
// planted there (as in the web cache).
RequestPtr refusedStreamingAsset(std::string_view relativePath, const std::string& url) {
    std::string why;
    if (!platform::StreamingAssets::staysInside(relativePath))
        why = "it leaves the folder";
    else if (url == platform::StreamingAssets::url(relativePath) &&
             platform::StreamingAssets::passesThroughLink(relativePath))
        why = "not reading it through a link";
    if (why.empty()) return nullptr;
    const std::string error = "refused the streaming asset name " + std::string(relativePath) + ": " + why;
    UpdaterLog::LogError(error);
    return WebRequest::refused(std::string(relativePath), error);
}

}  // namespace

RequestPtr ResManager::LoadStreamingAsset(std::string_view relativePath) {
    const std::string url = GetUpdatedStreamingAssetPath(relativePath);
    if (RequestPtr refused = refusedStreamingAsset(relativePath, url)) return refused;
    RequestPtr request = WebRequest::get(url);
    request->wait();
    return request;
}

void ResManager::LoadStreamingAssetAsync(std::string_view relativePath, RequestCallback callback) {
    const std::string url = GetUpdatedStreamingAssetPath(relativePath);
    RequestPtr request = refusedStreamingAsset(relativePath, url);
    if (!request) request = WebRequest::get(url);
    startRoutine(RequestRoutine(std::move(request), std::move(callback)));
}

// Request and callback are passed by value so that the routine holds its own while it waits.
platform::Routine ResManager::RequestRoutine(RequestPtr request, RequestCallback callback) {
    request->send();
    co_await platform::WaitFor{request};
    invokeSafely(callback, "request callback for " + request->url(), request);
}

namespace {

// A relative cache directory is taken from the working directory, as files are; the URL then
// names the same file. A link planted at the cache file is never read through: the URL is asked
// again instead.
std::string cachedUrlOrUrl(std::string_view cacheDir, std::string_view url) {
    const fs::path file = ResManager::CacheFile(cacheDir, url);
    std::error_code ec;
    // symlink_status looks at the link itself; plain status would follow it and the test below
    // would not see it.
    const fs::file_status st = fs::symlink_status(file, ec);
    if (fs::is_symlink(st)) {
        UpdaterLog::LogWaring("not reading the cache file " + file.string() + " through a link");
        return std::string(url);
    }
    // A missing file ends up here as well, which makes the URL the normal answer for anything not
    // yet saved.
    if (!fs::is_regular_file(st)) return std::string(url);
    return "file://" + fs::absolute(file, ec).string();
}

// Writes all of `bytes` to a new file beside `file` (created exclusively, so never through a
// link or over another file) and renames it into place; a link at `file` itself is replaced,
// not followed.
bool writeAside(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    // mkstemp replaces the six X characters in place, so tmp then holds the real name. Keeping it
    // beside the target leaves both in one directory, as rename cannot move a file between file
    // systems.
    std::string tmp = file.string() + ".part-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        // write may take only part of the data, so done moves on by what was accepted. An
        // interrupted call is repeated, and a result of 0 counts as failure so that the loop
        // cannot run forever.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // mkstemp creates the file for its owner alone, so reading is opened to others here. ok stands
    // last in this line and the next so that both calls run even after a failed write and the
    // descriptor is closed.
    ok = ::fchmod(fd, 0644) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), file.c_str()) == 0;
    // Whatever step failed, the partial file is removed and the target keeps its earlier state.
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

}  // namespace

RequestPtr ResManager::LoadAsset(std::string_view cacheDir, std::string_view url) {
    // Reads the saved copy if there is one and the URL otherwise. Nothing is stored here; the
    // caller passes the finished request to SaveAsset for that.
    RequestPtr request = WebRequest::get(cachedUrlOrUrl(cacheDir, url));
    request->wait();
    return request;
}

void ResManager::LoadAssetAsync(std::string_view cacheDir, std::string_view url, RequestCallback callback) {
    startRoutine(RequestRoutine(WebRequest::get(cachedUrlOrUrl(cacheDir, url)), std::move(callback)));
}

bool ResManager::SaveAsset(std::string_view cacheDir, std::string_view url, const WebRequest& request) {
    if (!request.isDone() || !request.succeeded()) {
        UpdaterLog::LogWaring("not caching " + std::string(url) + ": " +
                              (request.isDone() ? request.error() : std::string("the request has not finished")));
        return false;
    }
    const fs::path file = CacheFile(cacheDir, url);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(file, ec);
    // An existing copy counts as saved and is not rewritten, so fresh content needs RemoveAsset
    // first.
    if (fs::is_regular_file(st)) return true;
    // A link is let through because the rename replaces it; a directory or other special file is
    // refused.
    if (fs::exists(st) && !fs::is_symlink(st)) {
        UpdaterLog::LogError("cannot write the cache file " + file.string() + ": something else is in its place");
        return false;
    }
    // The error code is not checked because writeAside fails anyway if the directory is not there.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // Written aside and renamed, so a cut-off write never leaves a short copy to be served later.
    if (!writeAside(file, request.bytes())) {
        UpdaterLog::LogError("cannot write the cache file " + file.string());
        return false;
    }
    return true;
}

bool ResManager::RemoveAsset(std::string_view cacheDir, std::string_view url) {
    std::error_code ec;
    // remove deletes a link itself and not its target, and a file that does not exist is no error.
    fs::remove(CacheFile(cacheDir, url), ec);
    return true;
}

}  // namespace VelmoPlugin::Update
