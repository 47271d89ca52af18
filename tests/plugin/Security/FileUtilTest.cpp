/*
 * Compares what the AES and DES file helpers leave on disk with what the in-memory ciphers return:
 * Base64 text for the text forms, raw cipher blocks for the byte forms. The files live in the
 * fixture's scratch folder and are read back with the same key and IV that wrote them. The last
 * two tests turn to failures, where file system errors must reach the caller and a cipher error
 * must strike before the target file is opened for writing.
 */
#include <filesystem>

#include "SecurityTestUtil.h"
#include "platform/crypto/Base64.h"
#include "plugin/Security/AESFileUtil.h"
#include "plugin/Security/AESUtil.h"
#include "plugin/Security/DESFileUtil.h"
#include "plugin/Security/DESUtil.h"

using platform::Bytes;
using security_test::readFile;
using security_test::writeFile;
using namespace VelmoPlugin::Security;

namespace {

class FileUtilTest : public security_test::SecurityTest {};

// The text forms refuse a key of the wrong length, so this one has 32 characters and the IV 16,
// the size of one AES block.
const std::string kAesKey = "0123456789abcdef0123456789abcdef";
const std::string kAesIv = "abcdefghijklmnop";
const std::string kDesKey = "k3y!k3y!";
const std::string kDesIv = "iv-iv-iv";

}  // namespace

TEST_F(FileUtilTest, TextFilesHoldTheBase64OfTheTextForm) {
    const auto aesPath = scratch / "a.txt";
    const auto desPath = scratch / "d.txt";
    AESFileUtil::WriteAllText(aesPath, "caf\xc3\xa9 au lait", kAesKey, kAesIv);
    DESFileUtil::WriteAllText(desPath, "{\"Log\":true}", kDesKey, kDesIv);
    // The comparison works because key and IV are fixed, which makes encryption repeatable.
    EXPECT_EQ(readFile(aesPath), AESUtil::Encrypt("caf\xc3\xa9 au lait", kAesKey, kAesIv));
    EXPECT_EQ(readFile(desPath), DESUtil::Encrypt("{\"Log\":true}", kDesKey, kDesIv));
    EXPECT_EQ(AESFileUtil::ReadAllText(aesPath, kAesKey, kAesIv), "caf\xc3\xa9 au lait");
    EXPECT_EQ(DESFileUtil::ReadAllText(desPath, kDesKey, kDesIv), "{\"Log\":true}");

    // Replaced, not appended; and a hand-edited file with a BOM and a final line break still reads.
    DESFileUtil::WriteAllText(desPath, "{}", kDesKey, kDesIv);
    EXPECT_EQ(DESFileUtil::ReadAllText(desPath, kDesKey, kDesIv), "{}");
    writeFile(desPath, "\xEF\xBB\xBF" + DESUtil::Encrypt("{}", kDesKey, kDesIv) + "\r\n");
    EXPECT_EQ(DESFileUtil::ReadAllText(desPath, kDesKey, kDesIv), "{}");
}

TEST_F(FileUtilTest, ByteFilesHoldRawCipherBytes) {
    const Bytes data = {0, 255, 1, 254, 2};
    // The byte form takes a 9-character key and a 2-character IV, while the text form throws on
    // "bad key" further down.
    AESFileUtil::WriteAllBytes(scratch / "a.bin", data, "short key", "iv");
    DESFileUtil::WriteAllBytes(scratch / "d.bin", data, kDesKey, kDesIv);
    // Five data bytes are padded to one block, 16 bytes for AES and 8 for DES, with no room for a
    // stored IV or header.
    EXPECT_EQ(std::filesystem::file_size(scratch / "a.bin"), 16u);
    EXPECT_EQ(std::filesystem::file_size(scratch / "d.bin"), 8u);
    EXPECT_EQ(AESFileUtil::ReadAllBytes(scratch / "a.bin", "short key", "iv"), data);
    EXPECT_EQ(DESFileUtil::ReadAllBytes(scratch / "d.bin", kDesKey, kDesIv), data);
    // A wrong key is reported as an empty optional here, not as an exception.
    EXPECT_FALSE(AESFileUtil::ReadAllBytes(scratch / "a.bin", "other key", "iv").has_value());
}

TEST_F(FileUtilTest, FileSystemErrorsPropagate) {
    const auto missing = scratch / "missing.txt";
    EXPECT_THROW(AESFileUtil::ReadAllText(missing, kAesKey, kAesIv), std::filesystem::filesystem_error);
    EXPECT_THROW(DESFileUtil::ReadAllBytes(missing, kDesKey, kDesIv), std::filesystem::filesystem_error);
    EXPECT_THROW(AESFileUtil::WriteAllText(scratch / "no/such/dir/x", "t", kAesKey, kAesIv),
                 std::filesystem::filesystem_error);
    // The failed reads must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(FileUtilTest, CipherErrorLeavesTheExistingFileUntouched) {
    const auto path = scratch / "keep.txt";
    writeFile(path, "previous content");
    // Seven characters fit neither cipher. Opening the file before encrypting would already have
    // emptied it.
    EXPECT_ANY_THROW(AESFileUtil::WriteAllText(path, "new", "bad key", kAesIv));
    EXPECT_ANY_THROW(DESFileUtil::WriteAllText(path, "new", "bad key", kDesIv));
    EXPECT_EQ(readFile(path), "previous content");
}
