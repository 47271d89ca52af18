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
    // The size the file gave in one read, then in blocks until the end, so a file that is not what
    // its size said (growing, a pipe) is still read whole.
    constexpr size_t kBlock = 1 << 16;
    size_t want = !ec && size > 0 ? static_cast<size_t>(size) : kBlock;
    for (;;) {
        const size_t at = out.size();
        out.resize(at + want);
        in.read(reinterpret_cast<char*>(out.data() + at), static_cast<std::streamsize>(want));
        out.resize(at + static_cast<size_t>(in.gcount()));
        if (!in) break;
        if (in.peek() == std::char_traits<char>::eof()) break;  // all of it, and no more
        want = kBlock;
    }
    return in.eof() && !in.bad();
}

}  // namespace platform
