#pragma once
// A whole file read into memory in large blocks. Content files are megabytes: a stream iterator
// that takes them a byte at a time cost more than parsing what it read.
#include <filesystem>
#include <vector>

namespace platform {

// False when the file cannot be opened or a read fails; `out` then holds what was read.
bool readFileBytes(const std::filesystem::path& file, std::vector<unsigned char>& out);

}  // namespace platform
