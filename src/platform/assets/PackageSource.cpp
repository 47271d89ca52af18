/*
 * Serves files out of one zip archive and builds such archives. open reads the entry names once
 * into two maps, one from path to entry index and one from folder to the names inside it; isFile,
 * isDirectory and list answer from these maps without touching the archive. Only read goes back to
 * the libzip handle, under the mutex, and the destructor closes it. pack is separate from all
 * this: it gathers a folder's files in memory and hands them to BundleWriter.
 */
#include "platform/assets/PackageSource.h"

#include <zip.h>

#include <algorithm>
#include <system_error>

#include "platform/assets/BundleWriter.h"
#include "platform/core/FileBytes.h"

namespace platform {

namespace {

// zip_open reports failure as a bare code, as there is no archive handle to ask. The text belongs
// to the error object, so it is copied before zip_error_fini releases it.
std::string zipError(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string s = zip_error_strerror(&e);
    zip_error_fini(&e);
    return s;
}

// Entries are stored as the tool wrote them: relative, '/'-separated, no "." or ".." parts.
bool plainEntryName(const std::string& name) {
    // Checks the name part by part: "ui/../x" fails on its second part and "ui//x" on the empty
    // one. An empty last part ("ui/") passes here, but open has already skipped names ending in a
    // slash.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "." || part == "..") return false;
        if (part.empty() && slash != std::string::npos) return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

// 512 MiB, the largest unpacked size read accepts, checked before it allocates the buffer.
constexpr zip_uint64_t kLargestEntry = 512ull << 20;

}  // namespace

std::shared_ptr<PackageSource> PackageSource::open(const std::filesystem::path& file, std::string& error) {
    int code = 0;
    // ZIP_CHECKCONS compares the central directory with every local header: a cut or patched
    // file is refused here rather than at some read in the middle of a run.
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        error = "[" + file.string() + "] is not a readable asset package: " + zipError(code);
        return nullptr;
    }
    // From here the object owns the archive, so the early returns below close it through the
    // destructor.
    std::shared_ptr<PackageSource> s(new PackageSource());
    s->file_ = file;
    s->archive_ = zip;
    s->folders_[""];
    const zip_int64_t n = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        std::string name = raw ? raw : "";
        if (name.empty() || name.back() == '/') continue;  // folder entries: implied by the files
        if (!plainEntryName(name)) {
            error = "[" + file.string() + "] holds an entry with a path that leaves the package: " + name;
            return nullptr;
        }
        s->files_[name] = static_cast<unsigned long long>(i);
        // Every folder on the way down knows what is inside it.
        std::string folder;
        size_t start = 0;
        // For "ui/fonts/a.ttf" the top folder gets "ui", "ui" gets "fonts", and after the loop
        // "ui/fonts" gets "a.ttf". Shared folders are merged by the set, so a name is listed once.
        for (size_t slash; (slash = name.find('/', start)) != std::string::npos; start = slash + 1) {
            s->folders_[folder].insert(name.substr(start, slash - start));
            folder = name.substr(0, slash);
            s->folders_[folder];
        }
        s->folders_[folder].insert(name.substr(start));
    }
    if (s->files_.empty()) {
        error = "[" + file.string() + "] is an empty asset package";
        return nullptr;
    }
    return s;
}

bool PackageSource::pack(const std::filesystem::path& folder, const std::vector<Extra>& extras,
                         const std::filesystem::path& package, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "[" + folder.string() + "] is not a folder";
        return false;
    }
    std::vector<std::pair<std::string, fs::path>> files;
    // The error_code forms keep listing failures from throwing; a failed step ends the loop and is
    // reported below it.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        files.emplace_back(fs::relative(it->path(), folder, ec).generic_string(), it->path());
    }
    if (ec) {
        error = "[" + folder.string() + "] cannot be listed: " + ec.message();
        return false;
    }
    // Directory iteration has no fixed order, so sorting by entry path makes the package's order
    // repeatable. Extras are appended afterwards, in the order given.
    std::sort(files.begin(), files.end());
    for (const Extra& e : extras) files.emplace_back(e.entry, e.file);
    std::vector<BundleWriter::Entry> entries;
    entries.reserve(files.size());
    for (const auto& [entry, file] : files) {
        BundleWriter::Entry e{entry, {}};
        if (!diskFileBytes(file, e.bytes)) {
            error = "cannot read " + file.string();
            return false;
        }
        entries.push_back(std::move(e));
    }
    // Reached only when every file has been read, so an unreadable input fails before the package
    // is touched.
    if (!BundleWriter::write(package, entries)) {
        error = "cannot write " + package.string();
        return false;
    }
    return true;
}

PackageSource::~PackageSource() {
    // zip_discard closes the archive without writing anything back.
    if (archive_) zip_discard(static_cast<zip_t*>(archive_));
}

bool PackageSource::read(const std::string& relative, std::vector<unsigned char>& out, std::string& error) const {
    out.clear();
    // The maps do not change after open, so the lookup needs no lock; the archive handle below
    // does.
    auto it = files_.find(relative);
    if (it == files_.end()) {
        error = "no " + relative + " in " + file_.string();
        return false;
    }
    std::lock_guard lock(mutex_);
    auto* zip = static_cast<zip_t*>(archive_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, it->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kLargestEntry) {
        error = relative + " in " + file_.string() + ": unreadable entry";
        return false;
    }
    zip_file_t* f = zip_fopen_index(zip, it->second, 0);
    if (!f) {
        error = relative + " in " + file_.string() + ": " + zip_strerror(zip);
        return false;
    }
    out.resize(static_cast<size_t>(st.size));
    // An empty entry skips this read but still gets the tail read below, so its end is checked
    // too.
    zip_int64_t got = out.empty() ? 0 : zip_fread(f, out.data(), out.size());
    // One more read reaches the end, where libzip checks the entry's checksum.
    unsigned char extra = 0;
    const zip_int64_t tail = got == static_cast<zip_int64_t>(out.size()) ? zip_fread(f, &extra, 1) : 0;
    // The reason has to be taken before zip_fclose, which frees the file handle that holds it.
    std::string why = got < 0 || tail < 0 ? zip_file_strerror(f) : "";
    zip_fclose(f);
    if (got != static_cast<zip_int64_t>(out.size()) || tail != 0) {
        error = relative + " in " + file_.string() + ": " + (why.empty() ? "truncated entry" : why);
        out.clear();
        return false;
    }
    return true;
}

bool PackageSource::isFile(const std::string& relative) const { return files_.count(relative) != 0; }

bool PackageSource::isDirectory(const std::string& relative) const { return folders_.count(relative) != 0; }

std::vector<std::string> PackageSource::list(const std::string& relative) const {
    auto it = folders_.find(relative);
    if (it == folders_.end()) return {};
    // The set keeps names sorted, so listings come out in name order.
    return {it->second.begin(), it->second.end()};
}

std::string PackageSource::describe() const {
    return "package " + file_.string() + " (" + std::to_string(files_.size()) + " files)";
}

}  // namespace platform
