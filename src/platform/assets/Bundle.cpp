/*
 * Opens a zip archive held in memory and hands out its entries as decoded assets. Loading from a
 * file or through a request ends in the same in-memory loader, which sorts entry names into scenes
 * and other assets. A lookup resolves a loose name to an entry, then the entry is read whole,
 * checked and decoded by the requested type. libzip reads straight from the bundle's byte buffer,
 * so that buffer must stay unchanged until the archive is discarded.
 */
#include "platform/assets/Bundle.h"

#include <zip.h>

#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

constexpr std::uint64_t kMaxEntryBytes = std::uint64_t{256} << 20;
// Extensions are compared exactly, so ".TXT" is not taken as text.
constexpr std::array<std::string_view, 5> kTextExtensions = {".txt", ".json", ".xml", ".csv", ".bytes"};

// The result keeps its dot, and only the last one counts: "a/run.tar.gz" gives ".gz". A dot in a
// folder name is ignored, so "v1.2/readme" gives nothing.
std::string_view extensionOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return path.substr(dot);
}

std::string_view withoutExtension(std::string_view path) {
    return path.substr(0, path.size() - extensionOf(path).size());
}

// Drops folders and extension: "ui/icon.png" gives "icon".
std::string_view fileStem(std::string_view path) {
    std::string_view noExt = withoutExtension(path);
    const std::size_t slash = noExt.rfind('/');
    return slash == std::string_view::npos ? noExt : noExt.substr(slash + 1);
}

// Decides by extension alone, without looking at the content. Text and Bytes accept the same list.
bool suits(std::string_view path, ResourceType type) {
    const std::string_view ext = extensionOf(path);
    switch (type) {
        case ResourceType::Any: return true;
        case ResourceType::KeyAsset: return ext == ".bytes";
        case ResourceType::Text:
        case ResourceType::Bytes:
            for (std::string_view t : kTextExtensions)
                if (ext == t) return true;
            return false;
        case ResourceType::Texture:
            return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".tga" || ext == ".bmp";
        case ResourceType::Model: return ext == ".glb" || ext == ".gltf";
        case ResourceType::AudioClip: return ext == ".wav";
    }
    return false;
}

}  // namespace

struct Bundle::ZipArchive {
    zip_t* zip = nullptr;
};

std::shared_ptr<Bundle> Bundle::loadFromMemory(std::vector<std::uint8_t> bytes, std::string label) {
    std::shared_ptr<Bundle> bundle(new Bundle());
    bundle->label_ = std::move(label);
    bundle->bytes_ = std::move(bytes);
    if (bundle->bytes_.empty()) {
        // libzip would take no bytes for an empty archive; for a download it means a broken one.
        Log::error("Bundle: [" + bundle->label_ + "] is not a bundle: no data");
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    // The source reads the bundle's own copy of the bytes; the bundle frees them on unload.
    zip_source_t* source = zip_source_buffer_create(bundle->bytes_.data(), bundle->bytes_.size(), 0, &error);
    // ZIP_CHECKCONS adds stricter consistency checks on opening, so a malformed archive tends to
    // fail here and not at a later read.
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (zip == nullptr) {
        Log::error("Bundle: [" + bundle->label_ + "] is not a bundle: " + zip_error_strerror(&error));
        // An opened archive owns its source, but after a failed open the source still belongs to
        // the caller.
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    bundle->archive_ = new ZipArchive{zip};
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name == nullptr) continue;
        std::string path(name);
        if (path.empty() || path.back() == '/') continue;  // folders
        (extensionOf(path) == ".scene" ? bundle->scenes_ : bundle->assets_).push_back(std::move(path));
    }
    return bundle;
}

std::shared_ptr<Bundle> Bundle::loadFromFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::error("Bundle: [" + file.string() + "] cannot be opened");
        return nullptr;
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // passes here and is refused by loadFromMemory.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::error("Bundle: [" + file.string() + "] cannot be read");
        return nullptr;
    }
    return loadFromMemory(std::move(bytes), file.string());
}

std::shared_ptr<BundleCreateRequest> Bundle::loadFromMemoryAsync(std::vector<std::uint8_t> bytes, std::string label) {
    auto request = std::make_shared<BundleCreateRequest>(std::move(bytes), std::move(label));
    request->schedule();
    return request;
}

Bundle::~Bundle() { unload(); }

// Calling it again does nothing. The archive goes before the bytes it reads from, and the swap
// really releases the memory, which clear() need not do. The name lists stay, so contains() still
// answers afterwards while loadAsset returns null.
void Bundle::unload() {
    if (archive_ == nullptr) return;
    zip_discard(archive_->zip);
    delete archive_;
    archive_ = nullptr;
    std::vector<std::uint8_t>().swap(bytes_);
}

// Accepts the full path, the path without extension or the bare file name. The first suitable
// entry in archive order wins: with "a/icon.png" stored before "icon.png", the name "icon" finds
// "a/icon.png". Scenes are kept in another list and are not found here. The pointer refers into
// the asset list.
const std::string* Bundle::match(std::string_view name, ResourceType type) const {
    if (name.empty()) return nullptr;
    for (const std::string& path : assets_) {
        if (!suits(path, type)) continue;
        if (path == name || withoutExtension(path) == name || fileStem(path) == name) return &path;
    }
    return nullptr;
}

bool Bundle::contains(std::string_view name) const { return match(name, ResourceType::Any) != nullptr; }

// Returns null silently for an unloaded bundle, a KeyAsset request or a name without a match; an
// entry that matches but cannot be read is logged as well.
std::shared_ptr<Asset> Bundle::loadAsset(std::string_view name, ResourceType type) {
    if (archive_ == nullptr || type == ResourceType::KeyAsset) return nullptr;
    const std::string* path = match(name, type);
    if (path == nullptr) return nullptr;
    zip_t* zip = archive_->zip;
    zip_stat_t st;
    zip_stat_init(&st);
    // The size must be known, since it is used for the limit and to allocate the buffer.
    if (zip_stat(zip, path->c_str(), 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
        Log::error("Bundle: [" + label_ + "] entry " + *path + " cannot be read: " + zip_strerror(zip));
        return nullptr;
    }
    // Checked on the declared size, before any memory is allocated for the entry.
    if (st.size > kMaxEntryBytes) {
        Log::error("Bundle: [" + label_ + "] entry " + *path + " is larger than 256 MiB");
        return nullptr;
    }
    zip_file_t* file = zip_fopen(zip, path->c_str(), 0);
    if (file == nullptr) {
        Log::error("Bundle: [" + label_ + "] entry " + *path + " cannot be opened: " + zip_strerror(zip));
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.size));
    zip_int64_t got = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
    // One more read must find the end: a short or long entry, or a bad checksum, is an error.
    std::uint8_t extra = 0;
    const zip_int64_t tail = got < 0 ? -1 : zip_fread(file, &extra, 1);
    const bool ok = got == static_cast<zip_int64_t>(bytes.size()) && tail == 0;
    // The text belongs to the open entry, so it is copied before the entry is closed.
    std::string why = ok ? std::string() : std::string(zip_file_strerror(file));
    zip_fclose(file);
    if (!ok) {
        Log::error("Bundle: [" + label_ + "] entry " + *path + " is damaged: " + why);
        return nullptr;
    }
    std::string stem(fileStem(*path));
    // The requested type picks the decoder, not the extension. Any, Text and Bytes all fall
    // through to a TextAsset, so a PNG asked for as Any comes back as its undecoded file bytes.
    switch (type) {
        case ResourceType::Texture: {
            auto t = Texture::decode(bytes, label_ + ":" + *path);
            return t ? std::make_shared<TextureAsset>(stem, std::move(t)) : nullptr;
        }
        case ResourceType::AudioClip: {
            std::shared_ptr<const AudioClip> c = AudioClip::decodeWav(bytes, label_ + ":" + *path, stem);
            return c ? std::make_shared<AudioClipAsset>(stem, std::move(c)) : nullptr;
        }
        case ResourceType::Model:
            // glTF files refer to their buffers by path; bundled models would need a file of their own.
            Log::error("Bundle: [" + label_ + "] entry " + *path + ": models are not read from bundles");
            return nullptr;
        default: break;
    }
    return std::make_shared<TextAsset>(std::move(stem), std::move(bytes));
}

std::shared_ptr<BundleAssetRequest> Bundle::loadAssetAsync(std::string_view name, ResourceType type) {
    // The request shares ownership, so the bundle lives until the load has run, and it copies the
    // name because the caller's view may be gone by then.
    auto request = std::make_shared<BundleAssetRequest>(shared_from_this(), std::string(name), type);
    request->schedule();
    return request;
}

// The bytes are moved out, so a request can do its work only once.
void BundleCreateRequest::run() { bundle_ = Bundle::loadFromMemory(std::move(bytes_), label_); }

void BundleAssetRequest::run() {
    if (bundle_) asset_ = bundle_->loadAsset(name_, type_);
    // Lets go of the bundle once the load is over, so a finished request that is still held does
    // not keep the archive in memory.
    bundle_.reset();
}

}  // namespace platform
