/*
 * Adds one plain and two encrypted fields to a form, decrypts them again with the default AES key,
 * and then looks at the encoded request body.
 */
#include "SecurityTestUtil.h"
#include "platform/net/WWWForm.h"
#include "plugin/Security/AESKey.h"
#include "plugin/Security/AESUtil.h"
#include "plugin/Security/FormAESExtention.h"

using namespace VelmoPlugin::Security;

namespace {
class FormAESExtentionTest : public security_test::SecurityTest {};
}  // namespace

TEST_F(FormAESExtentionTest, EncryptsValuesOrNamesAndValuesWithTheDefaultKey) {
    const std::string key = AESKey::DefaultKey();
    const std::string iv = AESKey::DefaultIV();
    platform::WWWForm form;
    form.addField("A", "Client.Alive");
    FormAESExtention::AddFieldAES(form, "P", "{\"uid\":42}");
    FormAESExtention::AddFieldAESAll(form, "secret", "value");

    // Fields keep the order in which they were added: index 0 is plain, 1 has an encrypted value
    // under a readable name, and 2 has both parts encrypted.
    ASSERT_EQ(form.size(), 3u);
    EXPECT_EQ(form.fields()[1].name, "P");
    EXPECT_EQ(form.fields()[1].value, AESUtil::Encrypt("{\"uid\":42}", key, iv));
    EXPECT_EQ(AESUtil::Decrypt(form.fields()[1].value, key, iv), "{\"uid\":42}");
    EXPECT_EQ(AESUtil::Decrypt(form.fields()[2].name, key, iv), "secret");
    EXPECT_EQ(AESUtil::Decrypt(form.fields()[2].value, key, iv), "value");

    // Base64's "+", "/" and "=" survive the URL encoding of the body.
    const std::string body = form.body();
    // The "=" is left out of this search because the body itself uses it between name and value.
    EXPECT_EQ(body.find_first_of("+/"), std::string::npos);
    EXPECT_EQ(body.substr(0, body.find('&')), "A=Client.Alive");
}
