#pragma once
// A folder of the running test's own under the system's temporary folder, emptied and made anew:
// "<tag>-<pid>-<test name>", so concurrent runs and tests never share one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

inline std::filesystem::path freshTestDir(std::string_view tag) {
    auto dir =
        std::filesystem::temp_directory_path() / (std::string(tag) + "-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace test_support
