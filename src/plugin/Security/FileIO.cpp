/*
 * Reads and writes files in one piece and reports open and write failures as filesystem_error with
 * the path. Streams give no error code of their own, so the code is taken from errno.
 */
#include "plugin/Security/FileIO.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace VelmoPlugin::Security::detail {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path) {
    // EIO stands in when the library left errno at zero, because an error code of zero would mean
    // success.
    const int code = errno != 0 ? errno : EIO;
    throw std::filesystem::filesystem_error(what, path, std::error_code(code, std::generic_category()));
}

}  // namespace

platform::Bytes readWholeFile(const std::filesystem::path& path) {
    // Cleared first so that fail does not report a code left over from an earlier call.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot open file", path);
    platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) fail("cannot read file", path);
    return bytes;
}

void writeWholeFile(const std::filesystem::path& path, platform::ByteView bytes) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) fail("cannot create file", path);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check has to come after it to catch a write that fails
    // only then.
    out.close();
    if (!out) fail("cannot write file", path);
}

std::string readWholeTextFile(const std::filesystem::path& path) {
    const platform::Bytes bytes = readWholeFile(path);
    std::string text(bytes.begin(), bytes.end());
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

}  // namespace VelmoPlugin::Security::detail
