/*
 * Stores form fields in a list and encodes them only when body() is called. Lookups scan the list
 * from the front, so the first of several equal names is found.
 */
#include "platform/net/WWWForm.h"

#include <algorithm>

namespace platform {
namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

void WWWForm::addField(std::string_view name, std::string_view value) {
    fields_.push_back({std::string(name), std::string(value)});
}

// std::to_string yields a string, so this picks the text overload and does not call itself.
void WWWForm::addField(std::string_view name, std::int64_t value) { addField(name, std::to_string(value)); }

bool WWWForm::hasField(std::string_view name) const {
    return std::any_of(fields_.begin(), fields_.end(), [&](const Field& f) { return f.name == name; });
}

// Returns a copy; nullopt means no such field, while a field with an empty value gives an empty
// string.
std::optional<std::string> WWWForm::field(std::string_view name) const {
    const auto it = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return f.name == name; });
    if (it == fields_.end()) return std::nullopt;
    return it->value;
}

std::string WWWForm::percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // A plain char may be negative, which would give a negative index into kHex. As unsigned,
        // byte 0xC3 splits into 12 and 3 and becomes "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string WWWForm::body() const {
    std::string out;
    for (const Field& f : fields_) {
        // Works even after an empty name and value, since the equals sign has already been
        // written: ("", "") and ("a", "1") give "=&a=1".
        if (!out.empty()) out.push_back('&');
        out += percentEncode(f.name);
        out.push_back('=');
        out += percentEncode(f.value);
    }
    return out;
}

}  // namespace platform
