#pragma once
// Shared by the security tests: the development key assets in force for every test, scoped
// environment variables, temporary folders and hex literals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/ScopedEnv.h"
#include "common/TestDir.h"
#include "platform/crypto/TextEncoding.h"

namespace security_test {

inline platform::Bytes hex(std::string_view text) {
    platform::Bytes out;
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (std::size_t k = 0; k + 1 < text.size(); k += 2) {
        out.push_back(static_cast<std::uint8_t>(nibble(text[k]) << 4 | nibble(text[k + 1])));
    }
    return out;
}

using test_support::ScopedEnv;

inline void writeFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs with the repository's development keys (no key folder) and a private scratch folder.
class SecurityTest : public ::testing::Test {
protected:
    void SetUp() override { scratch = test_support::freshTestDir("runaway_security"); }
    void TearDown() override { std::filesystem::remove_all(scratch); }

    ScopedEnv noKeyDir{"RUNAWAY_KEY_DIR", std::nullopt};
    std::filesystem::path scratch;
};

}  // namespace security_test
