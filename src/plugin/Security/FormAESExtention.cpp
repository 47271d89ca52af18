/*
 * Adds form fields whose value, or name and value, are encrypted first. The key asset is loaded on
 * each call.
 */
#include "plugin/Security/FormAESExtention.h"

#include "platform/net/WWWForm.h"
#include "plugin/Security/AESKey.h"
#include "plugin/Security/AESUtil.h"

namespace VelmoPlugin::Security {

void FormAESExtention::AddFieldAES(platform::WWWForm& form, std::string_view field, std::string_view value) {
    const AESKey k = AESKey::Load(AESKey::DEFAULT_NAME);
    form.addField(field, AESUtil::Encrypt(value, k.key, k.iv));
}

void FormAESExtention::AddFieldAESAll(platform::WWWForm& form, std::string_view field, std::string_view value) {
    // One load serves both encryptions, so the receiver can decrypt name and value with the same
    // key and IV.
    const AESKey k = AESKey::Load(AESKey::DEFAULT_NAME);
    form.addField(AESUtil::Encrypt(field, k.key, k.iv), AESUtil::Encrypt(value, k.key, k.iv));
}

}  // namespace VelmoPlugin::Security
