#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "plugin/Data/Json/Json.h"

namespace VelmoPlugin::testutil {

// The token's concrete class name ("JInt", "JObject", ...).
inline std::string ClassOf(const JTokenPtr& token) {
    if (!token) return "nullptr";
    if (dynamic_cast<const JNone*>(token.get())) return "JNone";
    if (dynamic_cast<const JNull*>(token.get())) return "JNull";
    if (dynamic_cast<const JBool*>(token.get())) return "JBool";
    if (dynamic_cast<const JInt*>(token.get())) return "JInt";
    if (dynamic_cast<const JLong*>(token.get())) return "JLong";
    if (dynamic_cast<const JFloat*>(token.get())) return "JFloat";
    if (dynamic_cast<const JDouble*>(token.get())) return "JDouble";
    if (dynamic_cast<const JString*>(token.get())) return "JString";
    if (dynamic_cast<const JObject*>(token.get())) return "JObject";
    if (dynamic_cast<const JArray*>(token.get())) return "JArray";
    return "unknown";
}

// The parse error's message, or "(no error)".
inline std::string ParseError(std::string_view text) {
    try {
        JToken::Parse(text);
    } catch (const JsonException& error) {
        return error.what();
    }
    return "(no error)";
}

// The message of the exception of kind E raised by action, or "(no error)" / "(other error)".
template <class E>
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const E& error) {
        return error.what();
    } catch (...) {
        return "(other error)";
    }
    return "(no error)";
}

}  // namespace VelmoPlugin::testutil
