#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "plugin/Data/Json/Json.h"

// Runs the public JSON parsing conformance cases: y_* must parse, n_* must be rejected, i_*
// (implementation-defined) must not crash. The cases live beside the checkout, in
// ../shared/testdata (or $RUNAWAY_TESTDATA); without them the test is skipped, except under CI,
// where a missing folder is a failure.
namespace VelmoPlugin {
namespace {

std::filesystem::path SuiteDir() {
    const char* env = std::getenv("RUNAWAY_TESTDATA");
    const std::filesystem::path data =
        env && *env ? std::filesystem::path(env) : std::filesystem::path(RUNAWAY_SOURCE_DIR) / "../shared/testdata";
    return (data / "jsontestsuite/test_parsing").lexically_normal();
}

bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// Valid RFC 8259 texts that our format rejects: the top level must be an object or an array.
const std::set<std::string> kRejectedByFormat = {
    "y_string_space.json",          "y_structure_lonely_false.json",         "y_structure_lonely_int.json",
    "y_structure_lonely_null.json", "y_structure_lonely_negative_real.json", "y_structure_lonely_string.json",
    "y_structure_lonely_true.json", "y_structure_string_empty.json",
};

// Invalid RFC 8259 texts that our format accepts: comments, single-quoted strings, and text after
// the first complete value, which is ignored.
const std::set<std::string> kAcceptedByFormat = {
    "n_array_comma_after_close.json",
    "n_array_extra_close.json",
    "n_object_single_quote.json",
    "n_object_trailing_comment.json",
    "n_object_trailing_comment_open.json",
    "n_object_trailing_comment_slash_open.json",
    "n_object_trailing_comment_slash_open_incomplete.json",
    "n_object_with_trailing_garbage.json",
    "n_string_single_quote.json",
    "n_structure_array_trailing_garbage.json",
    "n_structure_array_with_extra_array_close.json",
    "n_structure_double_array.json",
    "n_structure_object_followed_by_closing_object.json",
    "n_structure_object_with_comment.json",
    "n_structure_object_with_trailing_garbage.json",
    "n_structure_trailing_#.json",
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(JsonTestSuite, ParsesValidAndRejectsInvalidTexts) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path dir = SuiteDir();
    if (!fs::is_directory(dir, error)) {
        if (UnderCi()) FAIL() << dir << " is missing; CI lays out shared/ beside the checkout";
        GTEST_SKIP() << dir << " is not available";
    }

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    int checked = 0;
    for (const fs::path& path : files) {
        const std::string name = path.filename().string();
        const std::string text = ReadFile(path);
        bool parsed = false;
        std::string message;
        try {
            const JTokenPtr token = JToken::Parse(text);
            parsed = token != nullptr;
            if (token) {
                // What was read must also write and read back to the same text.
                const std::string written = token->ToString();
                EXPECT_EQ(JToken::Parse(written)->ToString(), written) << name;
                token->ToFormatString();
            }
        } catch (const JsonException& e) {
            message = e.what();
        }
        bool expected = parsed;
        if (name[0] == 'y') expected = !kRejectedByFormat.count(name);
        if (name[0] == 'n') expected = kAcceptedByFormat.count(name) > 0;
        EXPECT_EQ(parsed, expected) << name << ": " << message;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

}  // namespace
}  // namespace VelmoPlugin
