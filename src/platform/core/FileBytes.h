#pragma once
// A whole file read into memory in large blocks. Content files are megabytes: a stream iterator
// that takes them a byte at a time cost more than parsing what it read.
#include <filesystem>
#include <vector>

namespace platform {

// The content reader: a path under the mounted asset root is read from the asset source (the
// folder or the package, core/AssetSource.h), any other from the file system. False when the
// file cannot be opened or a read fails; `out` then holds what was read.
bool readFileBytes(const std::filesystem::path& file, std::vector<unsigned char>& out);
// The file system alone.
bool diskFileBytes(const std::filesystem::path& file, std::vector<unsigned char>& out);

}  // namespace platform
