#pragma once
// Where the game's content is read from: the assets folder, or one package file made from it
// (tools/pack_assets), as a phone reads its content from inside its package.
//
// Content keeps being named by path ("<assets root>/models/runner.glb"). With the folder, that
// is a file; with a package, the package is mounted at its own path as the root, and every read
// of a path under the root is served from inside it. A path elsewhere (downloaded updates and
// caches under the data directory, a test's own files) is read from the file system. The content readers (readFileBytes
// and the helpers below) are the only way in; nothing opens content by its desktop path directly.
//
// The source is mounted once at start-up, before the first scene loads; reads may come from any
// thread (the sources lock what they share).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class AssetSource {
public:
    virtual ~AssetSource() = default;
    // `relative` is '/'-separated, without a leading '/'; "" is the root folder.
    virtual bool read(const std::string& relative, std::vector<unsigned char>& out, std::string& error) const = 0;
    virtual bool isFile(const std::string& relative) const = 0;
    virtual bool isDirectory(const std::string& relative) const = 0;
    // Names of the files and folders directly inside, sorted.
    virtual std::vector<std::string> list(const std::string& relative) const = 0;
    // The file on disk, for readers that open files themselves (fonts, streamed audio); none
    // for a file inside a package.
    virtual std::optional<std::filesystem::path> localFile(const std::string& relative) const = 0;
    // "folder /x/assets", "package /x/game.zip (812 files)".
    virtual std::string describe() const = 0;
};

class AssetFiles {
public:
    // From now on paths under `root` are served by `source`. Null unmounts: everything is read
    // from the file system again.
    static void mount(std::shared_ptr<const AssetSource> source, const std::filesystem::path& root);
    static void unmount() { mount(nullptr, {}); }
    // The mounted root, empty when nothing is mounted.
    static std::filesystem::path root();
    static std::shared_ptr<const AssetSource> source();

    // The part of `path` below the mounted root ("models/runner.glb"), or none when nothing is
    // mounted or the path lies elsewhere.
    static std::optional<std::string> relativeToRoot(const std::filesystem::path& path);

    // As the file system would answer, through the source for paths under the root.
    static bool isFile(const std::filesystem::path& path);
    static bool isDirectory(const std::filesystem::path& path);
    // Full paths of what lies directly inside `folder`, sorted by name.
    static std::vector<std::filesystem::path> list(const std::filesystem::path& folder);
    // The file on disk that `path` names, none when it lies inside a package.
    static std::optional<std::filesystem::path> localFile(const std::filesystem::path& path);
    // The whole file; false with the reason in `error`.
    static bool read(const std::filesystem::path& path, std::vector<unsigned char>& out, std::string& error);
};

}  // namespace platform
