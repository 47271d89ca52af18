// libFuzzer target for the JSON reader: any input must either parse or raise JsonException, and
// whatever parses must write text that reads back (compact and indented alike) and settles after
// one round trip. Lenient reads are run on every token on the way.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugin/Data/Json/Json.h"

using namespace VelmoPlugin;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void Visit(const JTokenPtr& token, int depth) {
    Check(token != nullptr);
    token->OptBool(false);
    token->OptInt(0);
    token->OptLong(0);
    token->OptFloat(0);
    token->OptDouble(0);
    token->OptString();
    token->GetValue();
    Check(token->GetHashCode() == token->GetHashCode());
    if (!token->IsObject() && !token->IsArray()) {
        token->ToString();
        return;
    }
    Check(depth <= JToken::MaxDepth);
    try {
        Check(token->Get("a.0.b") != nullptr);  // array parts must be indices: may raise
    } catch (const JsonException&) {}
    if (const JObjectPtr object = token->GetObject()) {
        for (const std::string& key : object->Keys()) Check(object->GetItem(key) != nullptr);
        Check(object->GetItem("\x01missing")->IsNone());
    }
    for (const JTokenPtr& child : *token->AsCollection()) Visit(child, depth + 1);
}

std::string Rewrite(const std::string& text) {
    const JTokenPtr token = JToken::Parse(text);  // must not raise: we wrote it
    Check(token != nullptr);
    return token->ToString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JTokenPtr token;
    try {
        token = JToken::Parse(text);
    } catch (const JsonException&) {
        Check(JToken::OptParse(text, nullptr) == nullptr);
        return 0;
    }
    if (!token) return 0;
    Check(token->IsObject() || token->IsArray());
    Visit(token, 1);

    const std::string compact = token->ToString();
    for (const char c : compact) Check(c >= 0x20 && c < 0x7F);  // pure ASCII, no raw control characters
    const std::string second = Rewrite(compact);
    Check(Rewrite(second) == second);
    Check(Rewrite(token->ToFormatString()) == second);
    return 0;
}
