#pragma once

// Text reader behind JToken::Parse (internal).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plugin/Data/Json/JToken.h"

namespace VelmoPlugin::inline Data::inline Json {

class JsonReader {
public:
    // The first complete value of the text, which must be an object or an array; nullptr for text
    // of blanks and comments only. Raises JsonException on malformed text.
    static JTokenPtr Read(std::string_view text);

private:
    JsonReader(const char* begin, const char* end, detail::JArena* arena) : p_(begin), end_(end), arena_(arena) {}

    // A token in the document's arena.
    template <class T, class... Args>
    JPtr<T> Make(Args&&... args);

    JTokenPtr ReadDocument();
    JTokenPtr ParseValue();
    JTokenPtr ParseObject();
    JTokenPtr ParseArray();
    // A number's kind and value, read without making its token.
    struct Number {
        enum class Kind : uint8_t { Int, Long, Float, Double } kind;
        union {
            int32_t i;
            int64_t l;
            float f;
            double d;
        };
        static Number Of(int32_t value) noexcept { return {Kind::Int, {.i = value}}; }
        static Number Of(int64_t value) noexcept { return {Kind::Long, {.l = value}}; }
        static Number Of(float value) noexcept { return {Kind::Float, {.f = value}}; }
        static Number Of(double value) noexcept { return {Kind::Double, {.d = value}}; }
    };
    JTokenPtr ParseNumber();
    Number ScanNumber();
    JTokenPtr ParseWord();
    // The string's text, in the arena.
    std::string_view ParseString();
    void ParseStringRest(std::string& out, char quote);
    std::string_view Keep(const char* text, std::size_t size);
    void ParseEscape(std::string& out, char quote);
    // Most tokens follow one another directly: one look decides that.
    void SkipBlanks() {
        if (p_<end_&& static_cast<unsigned char>(*p_)> ' ' && *p_ != '/') return;
        SkipBlanksAndComments();
    }
    void SkipBlanksAndComments();
    void SkipComment();
    void Enter();
    bool AtEnd() const noexcept { return p_ == end_; }

    [[noreturn]] void FailCharacter(const char* at) const;
    [[noreturn]] void FailToken(const char* begin, const char* end) const;
    [[noreturn]] static void FailText();

    // The containers' members and items while they are read (one list per thread).
    static std::vector<std::pair<std::string_view, JTokenPtr>>& Members();
    static std::vector<JTokenPtr>& Items();

    const char* p_;
    const char* end_;
    detail::JArena* arena_;
    int depth_ = 0;
    std::string scratch_;  // a string with escapes while it is rebuilt
};

}  // namespace VelmoPlugin::inline Data::inline Json
