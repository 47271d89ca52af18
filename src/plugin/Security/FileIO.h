#pragma once
// Internal: whole-file reads and writes for the file utilities; file-system failures raise
// std::filesystem::filesystem_error naming the path.
#include <filesystem>

#include "platform/crypto/TextEncoding.h"

namespace VelmoPlugin::Security::detail {

platform::Bytes readWholeFile(const std::filesystem::path& path);
// Creates or replaces the file.
void writeWholeFile(const std::filesystem::path& path, platform::ByteView bytes);
// The text of a file, without a UTF-8 byte-order mark.
std::string readWholeTextFile(const std::filesystem::path& path);

}  // namespace VelmoPlugin::Security::detail
