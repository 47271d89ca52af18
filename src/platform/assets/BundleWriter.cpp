/*
 * Builds a zip archive in one pass: the target is opened truncated, each entry is queued as an
 * in-memory source, and zip_close does the compressing and writing.
 */
#include "platform/assets/BundleWriter.h"

#include <zip.h>

#include <system_error>

#include "platform/core/Log.h"

namespace platform {
namespace fs = std::filesystem;

bool BundleWriter::write(const fs::path& file, const std::vector<Entry>& entries) {
    std::error_code ec;
    // The error code is not looked at, because zip_open then fails on the missing directory and
    // reports it.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    int code = 0;
    zip_t* zip = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (zip == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        Log::error("BundleWriter: [" + file.string() + "] cannot be created: " + zip_error_strerror(&error));
        zip_error_fini(&error);
        return false;
    }
    for (const Entry& e : entries) {
        // libzip reads the bytes when the archive is closed; the entries outlive that.
        zip_source_t* source = zip_source_buffer(zip, e.bytes.data(), e.bytes.size(), 0);
        // ZIP_FL_OVERWRITE makes a later entry with the same path replace the earlier one.
        if (source == nullptr || zip_file_add(zip, e.path.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            Log::error("BundleWriter: [" + file.string() + "] cannot add " + e.path + ": " + zip_strerror(zip));
            // libzip owns a source only once the add succeeds, so a rejected one is freed here.
            if (source) zip_source_free(source);
            zip_discard(zip);
            fs::remove(file, ec);
            return false;
        }
    }
    // A failed zip_close leaves the handle open, so it still has to be discarded.
    if (zip_close(zip) != 0) {
        Log::error("BundleWriter: [" + file.string() + "] cannot be written: " + zip_strerror(zip));
        zip_discard(zip);
        fs::remove(file, ec);
        return false;
    }
    return true;
}

}  // namespace platform
