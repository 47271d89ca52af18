#pragma once
// zlib's deflate for small binary files (run records, sharing codes).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string deflateBytes(std::string_view bytes);
// Nothing when the data is not a zlib stream or inflates to more than `limit` bytes.
std::optional<std::string> inflateBytes(std::string_view deflated, size_t limit);
// CRC-32 (zlib's polynomial) of the bytes.
uint32_t crc32Of(std::string_view bytes);

}  // namespace platform
