/*
 * Writes files of chosen sizes into a scratch folder named after the process id, reads each back
 * and compares the bytes, then checks that a missing file gives false and empties the vector.
 */
#include "platform/core/FileBytes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(FileBytes, ReadsWholeFilesOfEverySizeAndFailsOnAMissingOne) {
    const fs::path dir = fs::temp_directory_path() / ("runaway-filebytes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Empty, one byte, exactly one block, and several blocks with a tail.
    for (size_t size : {size_t{0}, size_t{1}, size_t{1} << 16, (size_t{3} << 16) + 17}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char> written(size);
        // The product repeats after 256 bytes; the shifted index makes neighbouring 64 KiB blocks
        // differ, so byte 0 is 0 and byte 65536 is 128.
        for (size_t i = 0; i < size; ++i) written[i] = static_cast<unsigned char>((i * 131) ^ (i >> 9));
        const fs::path file = dir / ("f" + std::to_string(size));
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(written.data()), static_cast<std::streamsize>(size));
        // Old content must be replaced, not appended to.
        std::vector<unsigned char> read = {1, 2, 3};
        ASSERT_TRUE(platform::readFileBytes(file, read));
        EXPECT_EQ(read, written);
    }
    std::vector<unsigned char> none = {1};
    EXPECT_FALSE(platform::readFileBytes(dir / "missing", none));
    EXPECT_TRUE(none.empty());
    fs::remove_all(dir);
}

}  // namespace
