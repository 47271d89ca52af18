/*
 * Finds content by a name without extension, such as "ui/atlas", and loads it as the type asked
 * for. isValidName guards the names, find tries the type's extensions in order, and the load
 * functions read and decode the file it gives, returning null or an empty optional on failure. Key
 * assets take a path of their own through loadKeyAsset, which may look in a separate folder.
 * loadAsync wraps load in a request that the engine completes later, or that completes at once
 * when no engine is current.
 */
#include "platform/assets/Resources.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <span>
#include <system_error>

#include "platform/assets/Model.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/AssetSource.h"
#include "platform/core/FileBytes.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"

#ifndef RUNAWAY_KEY_DIR
#define RUNAWAY_KEY_DIR ""
#endif

namespace platform {
namespace fs = std::filesystem;
namespace {

// Order is priority: the first extension with an existing file wins. With both "level.txt" and
// "level.bytes" present, a Text lookup takes the .txt and a Bytes lookup the .bytes.
constexpr std::array<std::string_view, 5> kTextExtensions = {".txt", ".json", ".xml", ".csv", ".bytes"};
constexpr std::array<std::string_view, 5> kBytesExtensions = {".bytes", ".txt", ".json", ".xml", ".csv"};
constexpr std::array<std::string_view, 1> kKeyExtensions = {".bytes"};
constexpr std::array<std::string_view, 5> kTextureExtensions = {".png", ".jpg", ".jpeg", ".tga", ".bmp"};
constexpr std::array<std::string_view, 2> kModelExtensions = {".glb", ".gltf"};
constexpr std::array<std::string_view, 2> kAudioExtensions = {".ogg", ".wav"};

std::span<const std::string_view> extensionsFor(ResourceType type) {
    switch (type) {
        case ResourceType::Text: return kTextExtensions;
        case ResourceType::Bytes: return kBytesExtensions;
        case ResourceType::KeyAsset: return kKeyExtensions;
        // Any starts with the text extensions; find then falls back to other files with that stem.
        case ResourceType::Any: return kTextExtensions;
        case ResourceType::Texture: return kTextureExtensions;
        case ResourceType::Model: return kModelExtensions;
        case ResourceType::AudioClip: return kAudioExtensions;
    }
    return {};
}

const char* typeName(ResourceType type) {
    switch (type) {
        case ResourceType::Text: return "text";
        case ResourceType::Bytes: return "bytes";
        case ResourceType::KeyAsset: return "key asset";
        case ResourceType::Any: return "asset";
        case ResourceType::Texture: return "texture";
        case ResourceType::Model: return "model";
        case ResourceType::AudioClip: return "audio clip";
    }
    return "?";
}

std::string quoted(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out.push_back('"');
    out.append(name);
    out.push_back('"');
    return out;
}

bool isFile(const fs::path& p) { return AssetFiles::isFile(p); }

std::optional<std::vector<std::uint8_t>> readFile(const fs::path& path) {
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(path, bytes)) return std::nullopt;
    return bytes;
}

// An unset variable and an empty one look the same to callers. The view points into the
// environment, so it should be copied before anything changes that variable.
std::string_view envValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

// Key files hold "key=<text>" and "iv=<text>" lines; blank lines and "#" comments are skipped.
// The values run to the end of the line and are taken as they are (no trimming).
std::optional<KeyAsset> parseKeyAsset(std::string_view text, std::string_view name, const fs::path& path) {
    // Drops a UTF-8 byte order mark, which would otherwise keep the first line from matching
    // "key=" or "iv=".
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::optional<std::string> key;
    std::optional<std::string> iv;
    bool malformed = false;
    while (!text.empty()) {
        // The last line may lack a newline: end is then npos, substr takes all that is left, and
        // the emptied text ends the loop.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        std::optional<std::string>* field = nullptr;
        if (line.starts_with("key=")) {
            field = &key;
            line.remove_prefix(4);
        } else if (line.starts_with("iv=")) {
            field = &iv;
            line.remove_prefix(3);
        }
        // An unknown line and a repeated key or iv are both refused, so a file never silently
        // overrides an earlier value.
        if (field == nullptr || field->has_value()) {
            malformed = true;
            break;
        }
        *field = std::string(line);
    }
    if (malformed || !key || !iv) {
        // Say what is wrong with the file, never what is in it.
        Log::error("Resources: key asset " + quoted(name) + " at " + path.string() +
                   " must hold exactly one \"key=\" and one \"iv=\" line");
        return std::nullopt;
    }
    return KeyAsset{std::move(*key), std::move(*iv)};
}

}  // namespace

// A purely textual check that does not look at the disk. It keeps a name from climbing out of the
// folder it is appended to: "../x", "/x" and "a//b" are refused.
bool Resources::isValidName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
    // The <= lets the loop see the empty part after a trailing slash: for "ui/" start becomes 3,
    // equal to the size, and the name is refused.
    while (start <= name.size()) {
        const std::size_t end = name.find('/', start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? name.npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (part.find('\\') != std::string_view::npos || part.find('\0') != std::string_view::npos) return false;
        if (part.find(':') != std::string_view::npos) return false;  // drive letters, URLs
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

// The first source that applies wins: the mounted asset root, the environment variable, an
// "assets" folder beside the executable, then the source tree. The variable's path is returned
// without checking that it exists.
fs::path Resources::assetsRoot() {
    if (fs::path mounted = AssetFiles::root(); !mounted.empty()) return mounted;
    if (const std::string_view env = envValue("RUNAWAY_ASSETS"); !env.empty()) return fs::path(env);
    std::error_code ec;
    // This link is a Linux feature; where it cannot be read, ec is set and the source tree is
    // used.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path() / "assets";
        if (fs::is_directory(beside, ec)) return beside;
    }
    return fs::path(RUNAWAY_SOURCE_DIR) / "assets";
}

fs::path Resources::keyFolder() {
    // The environment is asked at each call and wins over the folder set at build time.
    if (const std::string_view env = envValue("RUNAWAY_KEY_DIR"); !env.empty()) return fs::path(env);
    return fs::path(RUNAWAY_KEY_DIR);
}

// Logs nothing when there is no match, so it can be used to probe; locate adds the messages.
std::optional<fs::path> Resources::find(std::string_view name, ResourceType type) {
    if (!isValidName(name)) return std::nullopt;
    const fs::path base = resourceFolder() / fs::path(name);
    for (std::string_view ext : extensionsFor(type)) {
        fs::path candidate = base;
        // Appends to the file name instead of replacing an extension, so "map.v2" is looked up as
        // "map.v2.json" and keeps its ".v2".
        candidate += ext;
        if (isFile(candidate)) return candidate;
    }
    if (type == ResourceType::Any) {
        // Any other file of that name ("ui/atlas" finds "ui/atlas.png"), the first by file name.
        const fs::path dir = base.parent_path();
        // The name's last part is compared whole with each file's stem, which lacks only the last
        // extension: "a.tar" finds "a.tar.gz", but "a" does not.
        const std::string stem = base.filename().string();
        for (const fs::path& p : AssetFiles::list(dir))  // in name order: the first is the one
            if (p.stem().string() == stem && p.has_extension() && isFile(p)) return p;
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// find with its failures logged, telling a refused name from a missing file. Callers need only
// pass the empty result on.
std::optional<fs::path> locate(std::string_view name, ResourceType type) {
    if (!Resources::isValidName(name)) {
        Log::error("Resources: refused resource name " + quoted(name) + " (" + typeName(type) +
                   "): names are relative paths inside the resource folder");
        return std::nullopt;
    }
    std::optional<fs::path> path = Resources::find(name, type);
    if (!path) {
        Log::error("Resources: " + std::string(typeName(type)) + " " + quoted(name) + " not found in " +
                   Resources::resourceFolder().string());
    }
    return path;
}

}  // namespace

std::optional<std::string> Resources::loadText(std::string_view name) {
    const std::optional<fs::path> path = locate(name, ResourceType::Text);
    if (!path) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes = readFile(*path);
    if (!bytes) {
        Log::error("Resources: cannot read " + path->string());
        return std::nullopt;
    }
    // The bytes are copied unchanged: no encoding conversion, and a byte order mark stays in the
    // text.
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<std::uint8_t>> Resources::loadBytes(std::string_view name) {
    const std::optional<fs::path> path = locate(name, ResourceType::Bytes);
    if (!path) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes = readFile(*path);
    if (!bytes) Log::error("Resources: cannot read " + path->string());
    return bytes;
}

std::optional<KeyAsset> Resources::loadKeyAsset(std::string_view name) {
    std::optional<fs::path> path;
    const fs::path folder = keyFolder();
    // Without a key folder, keys are looked up among the ordinary resources. With one, only that
    // folder is searched, and a key missing there does not fall back to the resources.
    if (folder.empty()) {
        path = locate(name, ResourceType::KeyAsset);
    } else if (!isValidName(name)) {
        Log::error("Resources: refused key asset name " + quoted(name));
    } else {
        fs::path candidate = folder / fs::path(name);
        candidate += kKeyExtensions.front();
        if (isFile(candidate)) {
            path = candidate;
        } else {
            Log::error("Resources: key asset " + quoted(name) + " not found in key folder " + folder.string());
        }
    }
    // Each branch above has already logged why the path is missing.
    if (!path) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes = readFile(*path);
    if (!bytes) {
        Log::error("Resources: cannot read " + path->string());
        return std::nullopt;
    }
    const std::string text(bytes->begin(), bytes->end());
    return parseKeyAsset(text, name, *path);
}

// --- assets and deferred loads ---

// Work queued during a frame (by a script's start or update) runs at the start of the next one,
// where the engine drains its posted work, so a load never completes within the frame that
// asked for it.
void DeferredOperation::schedule() {
    if (Engine* engine = Engine::current()) {
        // The captured shared_ptr keeps the operation alive until the engine runs it, even if the
        // caller drops its own. shared_from_this needs an existing owner, so an operation must be
        // held by a shared_ptr before schedule is called.
        engine->post([op = shared_from_this()] { op->complete(); });
    } else {
        complete();
    }
}

void DeferredOperation::complete() {
    // Makes a repeated call harmless: the work is not run again once finished.
    if (done_) return;
    try {
        run();
    } catch (const std::exception& e) {
        Log::exception(std::string("Deferred load failed: ") + e.what());
    }
    // Also set after a caught exception, so code waiting for the operation is not left waiting;
    // done means finished, not succeeded.
    done_ = true;
}

std::shared_ptr<Asset> Resources::load(std::string_view name, ResourceType type) {
    // Turned away before any lookup, since only loadKeyAsset knows the key folder and the file
    // format.
    if (type == ResourceType::KeyAsset) {
        Log::error("Resources: key asset " + quoted(name) +
                   " requested as an asset; key assets load through loadKeyAsset");
        return nullptr;
    }
    if (!isValidName(name)) {
        Log::error("Resources: refused resource name " + quoted(name) + " (" + typeName(type) +
                   "): names are relative paths inside the resource folder");
        return nullptr;
    }
    const std::optional<fs::path> path = find(name, type);
    // A missing file gives null without a log line, unlike loadText and loadBytes, which go
    // through locate.
    if (!path) return nullptr;
    const std::string stem = path->stem().string();
    // Decoders log what went wrong with the file themselves.
    switch (type) {
        case ResourceType::Texture: {
            auto t = Texture::load(*path);
            // The decoder's null is passed on as a null asset, so a caller never gets a wrapper
            // around nothing.
            return t ? std::make_shared<TextureAsset>(stem, std::move(t)) : nullptr;
        }
        case ResourceType::Model: {
            auto m = Model::load(*path);
            return m ? std::make_shared<ModelAsset>(stem, std::move(m)) : nullptr;
        }
        case ResourceType::AudioClip: {
            std::shared_ptr<const AudioClip> c = AudioClip::load(*path);
            return c ? std::make_shared<AudioClipAsset>(stem, std::move(c)) : nullptr;
        }
        // Text, Bytes and Any go on to the raw read below. An Any lookup that found "atlas.png"
        // therefore gives a TextAsset holding the PNG's bytes, not a texture.
        default: break;
    }
    std::optional<std::vector<std::uint8_t>> bytes = readFile(*path);
    if (!bytes) {
        Log::error("Resources: cannot read " + path->string());
        return nullptr;
    }
    return std::make_shared<TextAsset>(path->stem().string(), std::move(*bytes));
}

std::shared_ptr<ResourceRequest> Resources::loadAsync(std::string_view name, ResourceType type) {
    // The name is copied into the request because the view's characters may be gone by the time
    // the load runs.
    auto request = std::make_shared<ResourceRequest>(std::string(name), type);
    request->schedule();
    return request;
}

// Called through complete. A failed load leaves asset_ null, so the result has to be checked even
// when the request is done.
void ResourceRequest::run() { asset_ = Resources::load(name_, type_); }

}  // namespace platform
