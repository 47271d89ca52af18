/*
 * Checks how platform::Device reads the system language from locale text and environment
 * variables, and how it keeps a per-installation identifier in the persistent data directory. The
 * identifier tests steer Device through Paths::setPersistentDataPath: moving to another directory
 * and back makes it consult the device_id file there again. A CaptureLogSink shows whether a file
 * was taken as damaged or could not be written. Environment variables and the data path are
 * process-wide, so each test that changes them puts them back at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/TmpfsMount.h"
#include "platform/assets/AssetsTestUtil.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/device/Device.h"

namespace {

using platform::Device;
using platform::SystemLanguage;
namespace fs = std::filesystem;

TEST(Device, LocaleTextsMapToLanguages) {
    // The rows cover both separators, either letter case, and an encoding or @ modifier after the
    // region, none of which may change the result.
    const struct {
        const char* locale;
        SystemLanguage language;
    } cases[] = {
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh-Hans", SystemLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_HK.Big5HKSCS", SystemLanguage::ChineseTraditional},
        {"zh-Hant-CN", SystemLanguage::ChineseTraditional},  // the script wins over the region
        {"zh", SystemLanguage::Chinese},
        {"en_US.UTF-8", SystemLanguage::English},
        {"EN_gb", SystemLanguage::English},
        {"fr_FR@euro", SystemLanguage::French},
        {"vi_VN", SystemLanguage::Vietnamese},
        {"pt_BR", SystemLanguage::Portuguese},
        {"nb_NO", SystemLanguage::Norwegian},
        {"C", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"xx_YY", SystemLanguage::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(Device::parseLocale(c.locale), c.language) << c.locale;
    EXPECT_STREQ(platform::systemLanguageName(SystemLanguage::ChineseTraditional), "ChineseTraditional");
    EXPECT_STREQ(platform::systemLanguageName(SystemLanguage::Unknown), "Unknown");
}

TEST(Device, LocaleVariablesApplyInPosixOrder) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // An optional keeps "not set" apart from "set to empty", and the string copy matters because a
    // later setenv may invalidate the pointer getenv returned.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    ::setenv("LC_MESSAGES", "", 1);
    ::unsetenv("LC_ALL");
    // LC_MESSAGES is set but empty here, which counts as not set, so the choice falls through to
    // LANG.
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::French);
    ::setenv("LC_MESSAGES", "vi_VN", 1);
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::Vietnamese);
    ::setenv("LC_ALL", "zh_TW", 1);
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::ChineseTraditional);
    // EXPECT macros do not leave the test on a mismatch, so this restore runs even after one.
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

TEST(Device, IdentifierIsKeptInTheDataDirectoryAndRenewedWhenDamaged) {
    assets_test::TempRoot a("runaway_device_a");
    assets_test::TempRoot b("runaway_device_b");
    platform::CaptureLogSink log;
    platform::Paths::setPersistentDataPath(a.path());
    const std::string first = Device::uniqueIdentifier();
    // The id is 32 lowercase hexadecimal digits, and asking again under the same path gives the
    // same text.
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Device::uniqueIdentifier(), first);

    platform::Paths::setPersistentDataPath(b.path());
    const std::string second = Device::uniqueIdentifier();
    EXPECT_NE(second, first);
    // The added newline checks that whitespace after the id is tolerated. The path is set only
    // after the write, so coming back from b makes Device look at this file.
    assets_test::writeFile(a.path() / "device_id", first + "\n");
    platform::Paths::setPersistentDataPath(a.path());
    EXPECT_EQ(Device::uniqueIdentifier(), first);  // read back from the file

    // Device currently points at a, so the damage is done before b becomes the data path again and
    // is found on the next read.
    assets_test::writeFile(b.path() / "device_id", "not an id");
    platform::Paths::setPersistentDataPath(b.path());
    const std::string renewed = Device::uniqueIdentifier();
    EXPECT_EQ(renewed.size(), 32u);
    // The id that b had before must not come back from memory; a damaged file means a fresh one,
    // which is also stored.
    EXPECT_NE(renewed, second);
    EXPECT_TRUE(log.contains("does not hold a device id"));
    std::ifstream in(b.path() / "device_id");
    std::string stored;
    in >> stored;
    EXPECT_EQ(stored, renewed);
    platform::Paths::setPersistentDataPath({});
}

}  // namespace

namespace {

// A full disk when the id is first made: no empty or short file is left in its place, so the
// next start does not take it for a damaged one; once there is room, the id is kept.
TEST(Device, AFullDiskLeavesNoEmptyIdentifierFile) {
    assets_test::TempRoot root("runaway_device_full");
    test_support::TmpfsMount disk(root.path() / "disk", "64k");
    // Without the small mount there is no disk to fill, so the test is skipped with the reason
    // instead of failing.
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const fs::path data = root.path() / "disk";
    {
        // Writes 4096-byte blocks until the stream fails; a 64k disk takes at most 16 of them. The
        // braces close the file before the next step.
        std::ofstream filler(data / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {}
    }
    // A second file takes up room that the failed last write may have left. The temporary stream
    // is closed at the end of this statement.
    std::ofstream(data / "filler-tail", std::ios::binary) << std::string(4096, 'x');
    platform::CaptureLogSink log;
    platform::Paths::setPersistentDataPath(data);
    const std::string first = Device::uniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);  // still one for this run
    EXPECT_TRUE(log.contains("cannot be written"));
    // With an error_code neither exists nor file_size throws, so a missing file is simply the
    // expected answer.
    std::error_code ec;
    EXPECT_FALSE(fs::exists(data / "device_id", ec)) << fs::file_size(data / "device_id", ec) << " bytes";

    fs::remove(data / "filler");
    platform::Paths::setPersistentDataPath(root.path());  // as a new start on the same folder
    // The result is not needed: the call makes Device settle on another directory, so that the
    // next one has to look in data afresh.
    Device::uniqueIdentifier();
    platform::Paths::setPersistentDataPath(data);
    const std::string kept = Device::uniqueIdentifier();
    std::ifstream in(data / "device_id");
    std::string stored;
    in >> stored;
    // Only the id made once there was room has to match the file; the one from the full disk is
    // not compared.
    EXPECT_EQ(stored, kept);
    EXPECT_FALSE(log.contains("does not hold a device id"));
    platform::Paths::setPersistentDataPath({});
}

}  // namespace
