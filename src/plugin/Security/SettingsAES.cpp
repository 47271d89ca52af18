/*
 * Stores settings under hashed names with encrypted text values. Every setter turns its value into
 * text and ends in SetString; every getter starts from FindString, which looks up, decrypts and
 * tells a damaged entry from a key problem. The typed getters then parse that text and fall back
 * to the caller's default.
 */
#include "plugin/Security/SettingsAES.h"

#include "platform/core/Log.h"
#include "platform/store/Store.h"
#include "plugin/Security/AESKey.h"
#include "plugin/Security/AESUtil.h"
#include "plugin/Security/MD5Util.h"
#include "plugin/Security/NumberText.h"
#include "plugin/Security/SecurityError.h"

namespace VelmoPlugin::Security {

using platform::Store;

std::string SettingsAES::StoreKey(std::string_view key) { return MD5Util::GetMD5(key); }

// Only looks for the hashed name and decrypts nothing, so a damaged entry still counts as present.
bool SettingsAES::HasKey(std::string_view key) { return Store::hasKey(StoreKey(key)); }

void SettingsAES::SetString(std::string_view key, std::string_view value) {
    const AESKey k = AESKey::Load(AESKey::DEFAULT_NAME);
    Store::setString(StoreKey(key), AESUtil::Encrypt(value, k.key, k.iv));
}

void SettingsAES::SetInt(std::string_view key, std::int32_t value) { SetString(key, std::to_string(value)); }
void SettingsAES::SetLong(std::string_view key, std::int64_t value) { SetString(key, std::to_string(value)); }
void SettingsAES::SetFloat(std::string_view key, float value) { SetString(key, detail::formatFloat(value)); }
// The text has 15 significant digits, so a double that needs more comes back rounded.
void SettingsAES::SetDouble(std::string_view key, double value) { SetString(key, detail::formatDouble(value)); }
void SettingsAES::SetBool(std::string_view key, bool value) { SetString(key, detail::formatBool(value)); }

std::optional<std::string> SettingsAES::FindString(std::string_view key) {
    const std::string storeKey = StoreKey(key);
    const std::string stored = Store::getString(storeKey, {});
    // The empty fallback makes an absent entry and an empty stored text look alike, and both
    // return before the key asset is loaded.
    if (stored.empty()) return std::nullopt;
    // Loaded outside the try block, so a missing key asset goes straight to the caller.
    const AESKey k = AESKey::Load(AESKey::DEFAULT_NAME);
    try {
        return AESUtil::Decrypt(stored, k.key, k.iv);
    } catch (const SecurityError& e) {
        // Only a damaged entry is read as absent; a key problem is the caller's to see.
        if (e.kind() != SecurityError::Kind::Data) throw;
        platform::Log::error("SettingsAES: entry " + storeKey + " does not decrypt, using the default (" + e.what() +
                             ")");
        return std::nullopt;
    }
}

std::string SettingsAES::GetString(std::string_view key, std::string_view opt) {
    std::optional<std::string> text = FindString(key);
    return text ? std::move(*text) : std::string(opt);
}

namespace {

// Shared path of the typed getters; parse must return an optional. The default covers both an
// absent entry and text that does not fit the type: after SetLong stores 3000000000, GetInt
// returns opt because the number exceeds 32 bits.
template <typename T, typename Parse>
T typed(std::string_view key, T opt, Parse parse) {
    const std::optional<std::string> text = SettingsAES::FindString(key);
    if (!text) return opt;
    return parse(*text).value_or(opt);
}

}  // namespace

std::int32_t SettingsAES::GetInt(std::string_view key, std::int32_t opt) { return typed(key, opt, detail::parseInt); }
std::int64_t SettingsAES::GetLong(std::string_view key, std::int64_t opt) { return typed(key, opt, detail::parseLong); }
float SettingsAES::GetFloat(std::string_view key, float opt) { return typed(key, opt, detail::parseFloat); }
double SettingsAES::GetDouble(std::string_view key, double opt) { return typed(key, opt, detail::parseDouble); }
bool SettingsAES::GetBool(std::string_view key, bool opt) { return typed(key, opt, detail::parseBool); }

}  // namespace VelmoPlugin::Security
