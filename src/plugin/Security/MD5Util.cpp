/*
 * Computes MD5 digests as hex text, in one step for memory and in chunks for files, and compares
 * such texts without regard to case.
 */
#include "plugin/Security/MD5Util.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/crypto/Md5.h"

namespace VelmoPlugin::Security {

std::string MD5Util::GetMD5(std::string_view text) { return platform::Md5::hex(platform::TextEncoding::bytesOf(text)); }

std::string MD5Util::GetMD5(platform::ByteView bytes) { return platform::Md5::hex(bytes); }

std::string MD5Util::GetMD5ForFile(const std::filesystem::path& filePath) {
    errno = 0;
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        throw std::filesystem::filesystem_error("cannot open file", filePath,
                                                std::error_code(errno != 0 ? errno : ENOENT, std::generic_category()));
    }
    platform::Md5 md5;
    // A fixed 64 KiB buffer keeps memory use independent of the file's size.
    std::vector<char> chunk(64 * 1024);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read usually falls short and sets the fail and end flags, yet gcount still
        // tells how many bytes arrived. An empty file gives 0, so the digest is that of no data.
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0) md5.update({reinterpret_cast<const std::uint8_t*>(chunk.data()), got});
    }
    if (in.bad()) {
        throw std::filesystem::filesystem_error("cannot read file", filePath,
                                                std::error_code(EIO, std::generic_category()));
    }
    const platform::Md5::Digest digest = md5.finish();
    return platform::TextEncoding::toHex(digest);
}

bool MD5Util::EqualIgnoreCase(std::string_view thiz, std::string_view other) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // With both end iterators given, texts of different lengths compare unequal instead of reading
    // past the shorter one.
    return std::equal(thiz.begin(), thiz.end(), other.begin(), other.end(),
                      [&](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace VelmoPlugin::Security
