#pragma once
// A private assets root for loader tests: RUNAWAY_ASSETS points at it while the fixture lives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "common/TestDir.h"

namespace assets_test {

inline void writeFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A fresh folder named after the running test, removed afterwards.
class TempRoot {
public:
    explicit TempRoot(std::string_view tag) { path_ = test_support::freshTestDir(tag); }
    ~TempRoot() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class ScopedAssetsRoot {
public:
    explicit ScopedAssetsRoot(const std::filesystem::path& root) {
        if (const char* old = std::getenv("RUNAWAY_ASSETS")) old_ = old;
        ::setenv("RUNAWAY_ASSETS", root.c_str(), 1);
    }
    ~ScopedAssetsRoot() {
        if (old_)
            ::setenv("RUNAWAY_ASSETS", old_->c_str(), 1);
        else
            ::unsetenv("RUNAWAY_ASSETS");
    }

private:
    std::optional<std::string> old_;
};

}  // namespace assets_test
