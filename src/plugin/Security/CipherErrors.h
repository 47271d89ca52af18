/*
 * Turns cipher result values into exceptions: take hands on the bytes of a successful call and
 * passes a failed one to raise, while raiseBadBase64 serves text that fails before a cipher runs.
 */
#pragma once
// Internal: turns a failed platform cipher result into the SecurityError the utilities raise.
#include <string>
#include <string_view>

#include "platform/crypto/Cipher.h"
#include "plugin/Security/SecurityError.h"

namespace VelmoPlugin::Security::detail {

[[noreturn]] inline void raise(std::string_view operation, const platform::CipherResult& result) {
    // Every error but InvalidData counts as a key problem; SettingsAES relies on this split, since
    // it reads only Data errors as a damaged entry.
    const SecurityError::Kind kind =
        result.error == platform::CipherError::InvalidData ? SecurityError::Kind::Data : SecurityError::Kind::Key;
    throw SecurityError(kind, std::string(operation) + ": " + result.message);
}

inline platform::Bytes take(std::string_view operation, platform::CipherResult&& result) {
    if (!result) raise(operation, result);
    return std::move(result.bytes);
}

[[noreturn]] inline void raiseBadBase64(std::string_view operation) {
    throw SecurityError(SecurityError::Kind::Data, std::string(operation) + ": the text is not valid Base64");
}

}  // namespace VelmoPlugin::Security::detail
