#include "platform/core/FileBytes.h"

#include <fstream>
#include <string>

#include "platform/core/AssetSource.h"

namespace platform {

bool readFileBytes(const std::filesystem::path& file, std::vector<unsigned char>& out) {
    std::string error;
    return AssetFiles::read(file, out, error);
}

bool diskFileBytes(const std::filesystem::path& file, std::vector<unsigned char>& out) {
    out.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec) out.reserve(static_cast<size_t>(size));
    // In blocks until the end, so a file that is not what its size said (growing, a pipe) is
    // still read whole.
    constexpr size_t kBlock = 1 << 16;
    for (;;) {
        const size_t at = out.size();
        out.resize(at + kBlock);
        in.read(reinterpret_cast<char*>(out.data() + at), static_cast<std::streamsize>(kBlock));
        out.resize(at + static_cast<size_t>(in.gcount()));
        if (!in) break;
    }
    return in.eof() && !in.bad();
}

}  // namespace platform
