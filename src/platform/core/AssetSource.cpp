/*
 * Answers content queries from the mounted source or from the file system. The query methods give
 * their path to resolve(), which compares it with the mounted root and hands back the source and
 * the path below that root; without a source, the method goes on to the disk. One Mount is shared
 * by all threads, and its mutex covers the swap and the copying of the pointer and root, not the
 * work the source does for a query.
 */
#include "platform/core/AssetSource.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include "platform/core/FileBytes.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

struct Mount {
    std::mutex mutex;
    std::shared_ptr<const AssetSource> source;
    std::string root;  // lexically normal, generic, without a trailing '/'
};

Mount& mounted() {
    static Mount m;
    return m;
}

std::string normalRoot(const fs::path& p) {
    std::error_code ec;
    fs::path abs = p.is_absolute() ? p : fs::absolute(p, ec);
    // "/game/./assets/" ends up as "/game/assets". The change is purely textual: symbolic links
    // are not followed.
    std::string s = abs.lexically_normal().generic_string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The source and the relative path for `path`, or no source.
std::shared_ptr<const AssetSource> resolve(const fs::path& path, std::string& relative) {
    Mount& m = mounted();
    std::shared_ptr<const AssetSource> source;
    std::string root;
    {
        // The copy taken here keeps the source alive through the caller's query even if another
        // thread unmounts it meanwhile.
        std::lock_guard lock(m.mutex);
        source = m.source;
        root = m.root;
    }
    if (!source) return nullptr;
    std::string p = normalRoot(path);
    if (p == root) {
        relative.clear();
        return source;
    }
    // The '/' test keeps "/game/assets2/a" from matching the root "/game/assets".
    if (p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/') {
        relative = p.substr(root.size() + 1);
        return source;
    }
    return nullptr;
}

}  // namespace

void AssetFiles::mount(std::shared_ptr<const AssetSource> source, const fs::path& root) {
    Mount& m = mounted();
    std::lock_guard lock(m.mutex);
    m.source = std::move(source);
    m.root = m.source ? normalRoot(root) : std::string();
}

fs::path AssetFiles::root() {
    Mount& m = mounted();
    std::lock_guard lock(m.mutex);
    return fs::path(m.root);
}

std::shared_ptr<const AssetSource> AssetFiles::source() {
    Mount& m = mounted();
    std::lock_guard lock(m.mutex);
    return m.source;
}

std::optional<std::string> AssetFiles::relativeToRoot(const fs::path& path) {
    std::string relative;
    // The root itself gives an empty string, which is not the same as none.
    if (!resolve(path, relative)) return std::nullopt;
    return relative;
}

bool AssetFiles::isFile(const fs::path& path) {
    std::string relative;
    if (auto s = resolve(path, relative)) return s->isFile(relative);
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool AssetFiles::isDirectory(const fs::path& path) {
    std::string relative;
    if (auto s = resolve(path, relative)) return s->isDirectory(relative);
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::vector<fs::path> AssetFiles::list(const fs::path& folder) {
    std::vector<fs::path> out;
    std::string relative;
    if (auto s = resolve(folder, relative)) {
        for (const std::string& name : s->list(relative)) out.push_back(folder / name);
        return out;
    }
    std::error_code ec;
    // A missing folder gives an empty list, since errors go to `ec` instead of being thrown.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) out.push_back(it->path());
    // Directory iteration has no set order; sorting gives the same order as a source's list.
    std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return out;
}

std::optional<fs::path> AssetFiles::localFile(const fs::path& path) {
    std::string relative;
    if (auto s = resolve(path, relative)) return s->localFile(relative);
    return path;
}

bool AssetFiles::read(const fs::path& path, std::vector<unsigned char>& out, std::string& error) {
    std::string relative;
    // A failure in the source is final: the disk is not tried for a path under the root.
    if (auto s = resolve(path, relative)) return s->read(relative, out, error);
    if (diskFileBytes(path, out)) return true;
    error = "cannot read " + path.string();
    return false;
}

}  // namespace platform
