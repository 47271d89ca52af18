#pragma once

// Writes tokens as JSON text: compact (no blanks) or indented (one member or item per line, a tab
// per level, member names padded so that the ": " of later members lines up).
//
// Strings are written as pure ASCII: '"' and '\' get a backslash, \b \t \n \f \r their short form,
// every other character below U+0020 and every character from U+007F up a \uXXXX escape of its
// UTF-16 code units (upper-case hex; characters beyond U+FFFF as a surrogate pair). Bytes that are
// not well-formed UTF-8 are written as \uFFFD, one per ill-formed sequence. Non-finite floats are
// written as null, the only JSON text for them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VelmoPlugin::inline Data::inline Json {

class JsonWriter {
public:
    explicit JsonWriter(bool indented = false);
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void WriteNull();
    void WriteBool(bool value);
    void WriteInteger(int64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteString(std::string_view value);

    // Raise JsonException past JToken::MaxDepth levels (a tree deeper than the reader accepts, or
    // one that contains itself).
    void BeginObject();
    void WriteName(std::string_view name);
    void EndObject();
    void BeginArray();
    void EndArray();

    // The text written so far; the writer is empty afterwards.
    std::string TakeText();

private:
    struct Level {
        bool empty;
        std::size_t longestName;
    };

    void BeforeValue();
    void Begin(char open);
    void End(char close);
    void NewLine(std::size_t depth);
    void AppendQuoted(std::string_view text);

    // Output goes through a raw cursor: room is made once per piece instead of per character.
    char* Room(std::size_t count) {
        if (out_.size() - length_ < count) Grow(count);
        return out_.data() + length_;
    }
    void Put(char c) {
        *Room(1) = c;
        ++length_;
    }
    void Put(const char* text, std::size_t count);
    void Grow(std::size_t count);

    std::string out_;
    std::size_t length_ = 0;
    std::vector<Level> levels_;
    bool indented_;
    bool afterName_ = false;
    bool borrowed_ = false;
};

}  // namespace VelmoPlugin::inline Data::inline Json
