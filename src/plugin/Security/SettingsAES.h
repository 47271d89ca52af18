#pragma once
// Settings kept in the stored-settings store with name and value hidden: the entry's key is the
// MD5 of the setting's name (32 lower-case hex digits), its value the AESUtil text encryption of
// the value's text under the default "AESKey" key and IV. Values are texts: numbers in decimal
// with "." ("1.5", floats to 7, doubles to 15 significant digits), booleans "True"/"False".
// Nothing here saves the store; main thread only.
//
// A stored entry that does not decrypt (tampered, not Base64) is logged and read as absent.
// A missing or unusable key asset raises SecurityError from every call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VelmoPlugin::Security {

class SettingsAES {
public:
    static bool HasKey(std::string_view key);

    static void SetString(std::string_view key, std::string_view value);
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetLong(std::string_view key, std::int64_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetDouble(std::string_view key, double value);
    static void SetBool(std::string_view key, bool value);

    // The decrypted text; `opt` when the entry is absent or empty.
    static std::string GetString(std::string_view key, std::string_view opt = {});
    // The same with no fallback: empty when the entry is absent or empty.
    static std::optional<std::string> FindString(std::string_view key);
    // `opt` when the entry is absent or its text does not parse as the type.
    static std::int32_t GetInt(std::string_view key, std::int32_t opt = 0);
    static std::int64_t GetLong(std::string_view key, std::int64_t opt = 0);
    static float GetFloat(std::string_view key, float opt = 0.0f);
    static double GetDouble(std::string_view key, double opt = 0.0);
    static bool GetBool(std::string_view key, bool opt = false);

    // The store key a setting name is kept under.
    static std::string StoreKey(std::string_view key);
};

}  // namespace VelmoPlugin::Security
