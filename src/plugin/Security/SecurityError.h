#pragma once
// The error the cipher utilities raise where the caller has to decide (a key asset that is
// missing, a key of the wrong size, cipher text that does not decrypt). Its text never holds key,
// IV or data bytes.
#include <stdexcept>
#include <string>

namespace VelmoPlugin::Security {

class SecurityError : public std::runtime_error {
public:
    enum class Kind {
        KeyAsset,  // the key asset is missing or unreadable
        Key,       // a key or IV the cipher rejects
        Data,      // input that does not decode or decrypt (bad Base64, length, padding)
    };

    SecurityError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace VelmoPlugin::Security
