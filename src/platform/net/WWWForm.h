#pragma once
// An outgoing web form: ordered name/value fields sent as an
// "application/x-www-form-urlencoded" POST body. Names and values are UTF-8 text; a name may
// occur more than once and every occurrence is sent, in the order added.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class WWWForm {
public:
    struct Field {
        std::string name;
        std::string value;
    };

    static constexpr std::string_view kContentType = "application/x-www-form-urlencoded";

    void addField(std::string_view name, std::string_view value);
    void addField(std::string_view name, std::int64_t value);

    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }
    std::size_t size() const { return fields_.size(); }
    bool hasField(std::string_view name) const;
    // The value of the first field with this name.
    std::optional<std::string> field(std::string_view name) const;

    // "a=1&b=2": names and values percent-encoded (everything but A-Z a-z 0-9 - . _ ~,
    // upper-case hex, a space as %20).
    std::string body() const;
    static std::string percentEncode(std::string_view text);

private:
    std::vector<Field> fields_;
};

}  // namespace platform
