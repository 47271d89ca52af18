#pragma once
// Form fields encrypted with AESUtil's text form under the default "AESKey" key and IV.
#include <string_view>

namespace platform {
class WWWForm;
}

namespace VelmoPlugin::Security {

class FormAESExtention {
public:
    // Field `field` with the encrypted value.
    static void AddFieldAES(platform::WWWForm& form, std::string_view field, std::string_view value);
    // Both the name and the value encrypted.
    static void AddFieldAESAll(platform::WWWForm& form, std::string_view field, std::string_view value);
};

}  // namespace VelmoPlugin::Security
