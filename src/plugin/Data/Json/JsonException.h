#pragma once

#include <stdexcept>
#include <string>

// The three errors the JSON model raises. Callers that read outside data use the Opt… reads and
// OptParse, which never raise.

namespace VelmoPlugin::inline Data::inline Json {

// Raised by the text reader for malformed text (and the base of the other two kinds).
class JsonException : public std::runtime_error {
public:
    explicit JsonException(const std::string& message) : std::runtime_error(message) {}
};

// An As… read, an indexer or Count used on a token that does not support it, or JToken::Create
// given a value it cannot convert.
class JInvalidTypeException : public JsonException {
public:
    explicit JInvalidTypeException(const std::string& message) : JsonException(message) {}
};

// An array index outside 0 .. Count-1.
class JIndexOutOfRangeException : public JsonException {
public:
    explicit JIndexOutOfRangeException(const std::string& message) : JsonException(message) {}
};

}  // namespace VelmoPlugin::inline Data::inline Json
