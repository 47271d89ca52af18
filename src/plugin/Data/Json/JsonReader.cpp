#include "plugin/Data/Json/JsonReader.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "plugin/Data/Json/JArena.h"
#include "plugin/Data/Json/JArray.h"
#include "plugin/Data/Json/JObject.h"
#include "plugin/Data/Json/JValue.h"
#include "plugin/Data/Json/JsonException.h"
#include "plugin/Data/Json/JsonNumber.h"
#include "plugin/Data/Json/JsonUtf8.h"

namespace VelmoPlugin::inline Data::inline Json {
namespace {

// Used where no single character can be blamed: text that ends early, is too long or too deeply
// nested, or has a bare scalar as its root.
constexpr const char* kNotJson = "Input doesn't evaluate to proper JSON text";

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Characters that make up one number or word token; a token ends at anything else (a table: the
// test runs for every character of every number).
struct TokenTable {
    bool token[256];
    constexpr TokenTable() : token() {
        for (int c = 0; c < 256; ++c)
            token[c] = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                       c == '+' || c == '-' || c == '_';
    }
};
constexpr TokenTable kToken;
bool IsTokenChar(char c) noexcept { return kToken.token[static_cast<unsigned char>(c)]; }

// Bytes that start a number: '-' and the digits.
struct NumberStartTable {
    bool start[256];
    constexpr NumberStartTable() : start() {
        for (int c = 0; c < 256; ++c) start[c] = c == '-' || (c >= '0' && c <= '9');
    }
};
constexpr NumberStartTable kNumberStart;

// Bytes that end a plain run inside a string: quotes, backslash, control characters, non-ASCII.
struct StopTable {
    // One entry per byte value, so the index must be an unsigned char; a negative char would read
    // outside the table.
    bool stop[256];
    constexpr StopTable() : stop() {
        // Both quote kinds stop the scan because the closing one is known only at run time;
        // ParseString steps over the other.
        for (int c = 0; c < 256; ++c) stop[c] = c < 0x20 || c >= 0x80 || c == '"' || c == '\'' || c == '\\';
    }
};
constexpr StopTable kStop;

// 10^k for 0 <= k <= 22, each exact in a double.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// 10^k for -30 <= k <= 30, correctly rounded (as detail::Pow10 gives them).
constexpr double kPow10Near[] = {
    1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15,
    1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
    1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,
    1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,  1e30};
double Pow10Near(int exponent) noexcept {
    return exponent >= -30 && exponent <= 30 ? kPow10Near[exponent + 30] : detail::Pow10(exponent);
}
constexpr float kExactPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// Returns -1 for a character that is no hex digit, which readUnit tests before using the result.
int HexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

template <class T, class... Args>
JPtr<T> JsonReader::Make(Args&&... args) {
    static_assert(noexcept(T(std::declval<Args>()...)));  // the arena has counted it
    T* token = new (arena_->AllocateToken(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    token->arena_ = arena_;
    token->refs_.store(1, std::memory_order_relaxed);
    return JPtr<T>(token, JAdopt{});
}

JTokenPtr JsonReader::Read(std::string_view text) {
    if (text.size() > JToken::MaxTextLength) FailText();
    // The members and items of the containers being read wait on lists kept for the thread, so
    // that each container is given its own list once, at its size; whatever a failed read left
    // there goes when this one ends.
    struct Restore {
        std::size_t members, items;
        ~Restore() {
            JsonReader::Members().resize(members);
            JsonReader::Items().resize(items);
        }
    } restore{Members().size(), Items().size()};
    // The reader holds the arena until it is done; then the document's tokens alone hold it.
    struct Hold {
        detail::JArena* arena;
        ~Hold() { arena->Drop(1); }
    } hold{detail::JArena::Create(text.size() * 4)};
    try {
        JsonReader reader(text.data(), text.data() + text.size(), hold.arena);
        JTokenPtr document = reader.ReadDocument();
        hold.arena->Close();
        return document;
    } catch (const std::bad_alloc&) {
        FailText();
    } catch (const std::length_error&) {
        FailText();
    }
}

std::vector<std::pair<std::string_view, JTokenPtr>>& JsonReader::Members() {
    thread_local std::vector<std::pair<std::string_view, JTokenPtr>> members;
    return members;
}

std::vector<JTokenPtr>& JsonReader::Items() {
    thread_local std::vector<JTokenPtr> items;
    return items;
}

// Only an object or an array may be the root.
JTokenPtr JsonReader::ReadDocument() {
    // A byte order mark is not part of the text (a decoded file would not carry it either).
    if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF && static_cast<unsigned char>(p_[1]) == 0xBB &&
        static_cast<unsigned char>(p_[2]) == 0xBF)
        p_ += 3;
    SkipBlanks();
    // Text holding nothing but blanks and comments gives a null pointer and not an error, so
    // callers must test the result.
    if (AtEnd()) return nullptr;
    const char c = *p_;
    if (c == '{') return ParseObject();
    if (c == '[') return ParseArray();
    // Characters that could begin a scalar get the general message, since 12 or "a" is no bad
    // character, just no valid root. Anything else is named by FailCharacter.
    if (c == '"' || c == '\'' || c == '-' || IsDigit(c) || IsLetter(c)) FailText();
    FailCharacter(p_);
}

void JsonReader::SkipBlanksAndComments() {
    for (;;) {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
        if (end_ - p_ < 2 || *p_ != '/' || (p_[1] != '/' && p_[1] != '*')) return;
        SkipComment();
    }
}

// Expects p_ on a slash followed by a slash or star, as SkipBlanks has checked.
void JsonReader::SkipComment() {
    if (p_[1] == '/') {
        // Runs to the line feed or the end of the text; a carriage return alone does not end the
        // comment. The line feed is left for SkipBlanks.
        p_ += 2;
        while (p_ < end_ && *p_ != '\n') ++p_;
        return;
    }
    p_ += 2;
    for (;;) {
        if (end_ - p_ < 2) FailText();  // unclosed block comment
        if (p_[0] == '*' && p_[1] == '/') {
            p_ += 2;
            return;
        }
        ++p_;
    }
}

// Bounds the recursion, and with it the stack use. The count is of containers open at once, so
// [[],[]] reaches 2, not 3. Each successful return from ParseObject or ParseArray must lower
// depth_ again; failures need not, as the exception abandons the reader.
void JsonReader::Enter() {
    if (++depth_ > JToken::MaxDepth) FailText();
}

JTokenPtr JsonReader::ParseValue() {
    // The most common values first, told by one test (a sign before a number is as likely as not).
    if (kNumberStart.start[static_cast<unsigned char>(*p_)]) return ParseNumber();
    switch (*p_) {
        case '{': return ParseObject();
        case '[': return ParseArray();
        case '"':
        case '\'': return Make<JString>(detail::JText::Borrow(ParseString()));
        case '-': return ParseNumber();
        default:
            if (IsDigit(*p_)) return ParseNumber();
            if (IsLetter(*p_)) return ParseWord();
            FailCharacter(p_);
    }
}

JTokenPtr JsonReader::ParseObject() {
    Enter();
    ++p_;
    auto object = Make<JObject>(detail::JAllocator<char>(arena_));
    SkipBlanks();
    if (AtEnd()) FailText();
    if (*p_ == '}') {
        ++p_;
        --depth_;
        return object;
    }
    auto& members = Members();
    const std::size_t base = members.size();
    for (;;) {
        if (*p_ != '"' && *p_ != '\'') FailCharacter(p_);
        const std::string_view key = ParseString();
        SkipBlanks();
        if (AtEnd()) FailText();
        if (*p_ != ':') FailCharacter(p_);
        ++p_;
        SkipBlanks();
        if (AtEnd()) FailText();
        JTokenPtr value = ParseValue();
        members.emplace_back(key, std::move(value));
        SkipBlanks();
        if (AtEnd()) FailText();
        if (*p_ == ',') {
            ++p_;
            SkipBlanks();
            if (AtEnd()) FailText();
            continue;
        }
        if (*p_ != '}') FailCharacter(p_);
        ++p_;
        --depth_;
        object->Reserve(members.size() - base);
        for (std::size_t i = base; i < members.size(); ++i)
            object->Put(members[i].first, std::move(members[i].second), true);
        members.resize(base);
        return object;
    }
}

JTokenPtr JsonReader::ParseArray() {
    Enter();
    ++p_;
    auto array = Make<JArray>(detail::JAllocator<char>(arena_));
    SkipBlanks();
    if (AtEnd()) FailText();
    if (*p_ == ']') {
        ++p_;
        --depth_;
        return array;
    }
    auto& items = Items();
    const std::size_t base = items.size();
    for (;;) {
        // Arrays are most often of numbers: read them without going through ParseValue.
        JTokenPtr value = kNumberStart.start[static_cast<unsigned char>(*p_)] ? ParseNumber() : ParseValue();
        items.push_back(std::move(value));
        SkipBlanks();
        if (AtEnd()) FailText();
        if (*p_ == ',') {
            ++p_;
            SkipBlanks();
            if (AtEnd()) FailText();
            continue;
        }
        if (*p_ != ']') FailCharacter(p_);
        ++p_;
        --depth_;
        array->items_.assign(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(base)),
                             std::make_move_iterator(items.end()));
        items.resize(base);
        return array;
    }
}

// Takes the whole run of token characters before comparing, so "true1" is refused as one token and
// not read as true followed by a stray 1. Matching is case-sensitive.
JTokenPtr JsonReader::ParseWord() {
    const char* begin = p_;
    while (p_ < end_ && IsTokenChar(*p_)) ++p_;
    const std::string_view word(begin, static_cast<std::size_t>(p_ - begin));
    if (word == "true") return Make<JBool>(true);
    if (word == "false") return Make<JBool>(false);
    if (word == "null") return Make<JNull>();
    FailToken(begin, p_);
}

// Grammar of RFC 8259: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
//
// Integers become JInt when they fit 32 bits, else JLong, else (beyond 64 bits) JDouble. A number
// with a fraction or exponent becomes a JFloat when a 32-bit float holds it without losing any of
// its written digits (12.5, 0.1, 3.25E+05: the float's 7-digit text is the same number), else a
// JDouble, so that reading and writing text never drops digits the text had.
//
// A malformed number is reported whole: the run of number-like characters from its start.
JsonReader::Number JsonReader::ScanNumber() {
    const char* const begin = p_;
    const char* q = begin;
    const bool negative = *q == '-';
    if (negative) ++q;
    auto fail = [&]() {
        const char* stop = begin;
        while (stop < end_ && IsTokenChar(*stop)) ++stop;
        FailToken(begin, stop);
    };
    uint64_t all = 0;  // the digits of both parts as one integer (wrapping past 19 of them)
    // Two digits a step where the text allows: half the end tests and a shorter chain of products.
    auto digitsFrom = [&](const char* at) {
        while (end_ - at >= 2) {
            const unsigned high = static_cast<unsigned char>(at[0]) - 48u;
            if (high > 9) return at;
            const unsigned low = static_cast<unsigned char>(at[1]) - 48u;
            if (low > 9) {
                all = all * 10 + high;
                return at + 1;
            }
            all = all * 100 + (high * 10 + low);
            at += 2;
        }
        if (at < end_ && static_cast<unsigned>(static_cast<unsigned char>(*at) - 48u) <= 9)
            all = all * 10 + (static_cast<unsigned char>(*at++) - 48u);
        return at;
    };
    auto accumulate = [](uint64_t value, const char* from, const char* to) {
        for (; from < to; ++from) value = value * 10 + static_cast<unsigned>(*from - '0');
        return value;
    };

    const char* const intBegin = q;
    if (q < end_ && *q == '0')
        ++q;
    else if (q < end_ && IsDigit(*q))
        q = digitsFrom(q);
    else
        fail();
    const char* const intEnd = q;
    const char* fracBegin = q;
    const char* fracEnd = q;
    bool real = false;
    int exponent = 0;
    if (q < end_ && *q == '.') {
        real = true;
        fracBegin = ++q;
        fracEnd = q = digitsFrom(q);
        if (q == fracBegin) fail();
    }
    if (q < end_ && (*q == 'e' || *q == 'E')) {
        real = true;
        ++q;
        bool exponentNegative = false;
        if (q < end_ && (*q == '+' || *q == '-')) exponentNegative = *q++ == '-';
        const char* exponentDigits = q;
        for (; q < end_ && IsDigit(*q); ++q)
            if (exponent < 100000) exponent = exponent * 10 + (*q - '0');
        if (q == exponentDigits) fail();
        if (exponentNegative) exponent = -exponent;
    }
    if (q < end_ && IsTokenChar(*q)) fail();
    const char* const end = q;
    p_ = end;

    if (!real) {
        if (intEnd - intBegin <= 18) {
            const auto magnitude = static_cast<int64_t>(all);
            const int64_t value = negative ? -magnitude : magnitude;
            if (value >= INT32_MIN && value <= INT32_MAX) return Number::Of(static_cast<int32_t>(value));
            return Number::Of(value);
        }
        int64_t value = 0;
        if (std::from_chars(begin, end, value).ec == std::errc()) return Number::Of(value);
        // Beyond 64 bits: keep the magnitude as a double.
    }

    // The significant digits: from the first non-zero one to the last, across both parts.
    const char* intDigits = *intBegin == '0' ? intEnd : intBegin;
    const char* fracDigits = fracBegin;
    if (intDigits == intEnd)
        while (fracDigits < fracEnd && *fracDigits == '0') ++fracDigits;
    const char* fracStop = fracEnd;
    while (fracStop > fracDigits && fracStop[-1] == '0') --fracStop;
    const char* intStop = intEnd;
    if (fracStop == fracDigits)
        while (intStop > intDigits && intStop[-1] == '0') --intStop;
    const auto count = static_cast<int>((intStop - intDigits) + (fracStop - fracDigits));
    const bool zero = count == 0;
    // Of the first significant digit.
    const int exponent10 =
        static_cast<int>(intEnd - intDigits) - 1 - static_cast<int>(fracDigits - fracBegin) + exponent;

    // The digits as one integer and a power of ten: where both are exact in a double, one
    // multiplication or division rounds once, as from_chars does (the same bits), for a fraction
    // of its cost. Likewise for a float of up to 7 digits.
    uint64_t mantissa = 0;
    int scale = 0;  // value = mantissa * 10^scale
    bool exact = !zero && count <= 19;
    if (exact) {
        const auto written = static_cast<int>((intEnd - intDigits) + (fracEnd - fracDigits));
        if (written <= 19) {
            mantissa = all;
            for (int zeros = written - count; zeros > 0; --zeros) mantissa /= 10;
        } else {
            mantissa = accumulate(accumulate(0, intDigits, intStop), fracDigits, fracStop);
        }
        scale = exponent10 - (count - 1);
        exact = mantissa <= (uint64_t{1} << 53) && scale >= -22 && scale <= 22;
    }
    // Most short decimals: the float lies so close to the written number (within half its own
    // spacing) that it is plainly within half a 7-digit step, which the full test below would
    // find too; the double is not needed then.
    const bool floatExact = exact && mantissa <= (uint64_t{1} << 24) && scale >= -10 && scale <= 10;
    if (real && floatExact && count <= 7 && !(count == 1 && mantissa == 1)) {
        const float m = static_cast<float>(mantissa);
        const float single = scale >= 0 ? m * kExactPow10f[scale] : m / kExactPow10f[-scale];
        uint32_t bits;
        std::memcpy(&bits, &single, sizeof(bits));
        const auto exponentBits = static_cast<int>((bits >> 23) & 0xFF);
        if (exponentBits > 0) {
            // 2^(e - 24) for a float of 2^e times 1.f: half its spacing.
            const uint64_t halfBits = static_cast<uint64_t>(exponentBits - 127 - 24 + 1023) << 52;
            double halfSpacing;
            std::memcpy(&halfSpacing, &halfBits, sizeof(halfSpacing));
            const double bound = halfSpacing + static_cast<double>(single) * 0x1p-50;
            if (bound < 0.5 * Pow10Near(exponent10 - 6) * (1 - 1e-9)) return Number::Of(negative ? -single : single);
        }
    }
    double value = 0;
    if (exact) {
        const double m = static_cast<double>(mantissa);
        value = scale >= 0 ? m * kExactPow10[scale] : m / kExactPow10[-scale];
        if (negative) value = -value;
    } else {
        const auto parsed = std::from_chars(begin, end, value);
        if (parsed.ec == std::errc::result_out_of_range) {
            value = exponent10 > 0 ? HUGE_VAL : 0.0;
            if (negative) value = -value;
        }
    }
    if (!real) return Number::Of(value);
    if (zero) return Number::Of(negative ? -0.0f : 0.0f);
    const double magnitude = std::fabs(value);
    if (count <= 7 && magnitude >= FLT_MIN && magnitude <= FLT_MAX) {
        float single = 0;
        bool singleRead = false;
        if (floatExact) {
            const float m = static_cast<float>(mantissa);
            single = scale >= 0 ? m * kExactPow10f[scale] : m / kExactPow10f[-scale];
            if (negative) single = -single;
            singleRead = true;
        } else {
            singleRead = std::from_chars(begin, end, single).ec == std::errc();
        }
        if (singleRead) {
            // The float's 7-digit text is the written number when the float lies within half a
            // 7-digit step of it; near the boundary, and for powers of ten (whose float may sit in
            // the decade below), compare the texts themselves.
            const double half = 0.5 * Pow10Near(exponent10 - 6);
            const double error = std::fabs(static_cast<double>(single) - value);
            const bool powerOfTen = count == 1 && mantissa == 1;
            if (!powerOfTen && error < half * (1 - 1e-9)) return Number::Of(single);
            if (powerOfTen || error <= half * (1 + 1e-9)) {
                char text[detail::kNumberBufferSize];
                const int length = detail::FormatGeneralExact(single, 7, text);
                double back = 0;
                std::from_chars(text, text + length, back);
                if (back == value) return Number::Of(single);
            }
        }
    }
    return Number::Of(value);
}

JTokenPtr JsonReader::ParseNumber() {
    const Number number = ScanNumber();
    switch (number.kind) {
        case Number::Kind::Int: return Make<JInt>(number.i);
        case Number::Kind::Long: return Make<JLong>(number.l);
        case Number::Kind::Float: return Make<JFloat>(number.f);
        case Number::Kind::Double: break;
    }
    return Make<JDouble>(number.d);
}

// Most strings are plain text (no escapes, well-formed UTF-8), copied into the arena as they
// stand; the others are rebuilt character by character.
std::string_view JsonReader::ParseString() {
    const char quote = *p_;
    const char other = quote == '"' ? '\'' : '"';
    const char* const start = ++p_;
    while (p_ < end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (!kStop.stop[c]) {
            ++p_;
            continue;
        }
        if (c == static_cast<unsigned char>(quote)) {
            const std::string_view text = Keep(start, static_cast<std::size_t>(p_ - start));
            ++p_;
            return text;
        }
        if (c == static_cast<unsigned char>(other)) {
            ++p_;
            continue;
        }
        if (c < 0x80) break;
        char32_t cp;
        bool valid;
        const int length = detail::DecodeUtf8(reinterpret_cast<const unsigned char*>(p_),
                                              reinterpret_cast<const unsigned char*>(end_), cp, valid);
        if (!valid) break;
        p_ += length;
    }
    scratch_.assign(start, static_cast<std::size_t>(p_ - start));
    ParseStringRest(scratch_, quote);
    return Keep(scratch_.data(), scratch_.size());
}

std::string_view JsonReader::Keep(const char* text, std::size_t size) {
    if (size == 0) return {};
    auto* copy = static_cast<char*>(arena_->AllocateBytes(size, 1));
    std::memcpy(copy, text, size);
    return {copy, size};
}

void JsonReader::ParseStringRest(std::string& out, char quote) {
    const char other = quote == '"' ? '\'' : '"';
    for (;;) {
        const char* run = p_;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (!kStop.stop[c]) {
                ++p_;
                continue;
            }
            if (c >= 0x80) {
                char32_t cp;
                bool valid;
                const int length = detail::DecodeUtf8(reinterpret_cast<const unsigned char*>(p_),
                                                      reinterpret_cast<const unsigned char*>(end_), cp, valid);
                if (!valid) break;
                p_ += length;
                continue;
            }
            if (c == static_cast<unsigned char>(other)) {
                ++p_;
                continue;
            }
            break;
        }
        out.append(run, static_cast<std::size_t>(p_ - run));
        if (AtEnd()) FailText();  // unclosed string
        const auto c = static_cast<unsigned char>(*p_);
        if (c == static_cast<unsigned char>(quote)) {
            ++p_;
            return;
        }
        if (c == '\\') {
            ParseEscape(out, quote);
        } else if (c >= 0x80) {
            // Not UTF-8: kept readable as one U+FFFD per ill-formed sequence.
            char32_t cp;
            bool valid;
            p_ += detail::DecodeUtf8(reinterpret_cast<const unsigned char*>(p_),
                                     reinterpret_cast<const unsigned char*>(end_), cp, valid);
            detail::AppendUtf8(out, detail::kReplacementChar);
        } else {
            FailCharacter(p_);  // a control character must be escaped
        }
    }
}

// Expects p_ on the backslash and appends the one character the escape stands for.
void JsonReader::ParseEscape(std::string& out, char quote) {
    ++p_;
    if (AtEnd()) FailText();
    const char c = *p_++;
    switch (c) {
        case '"': out.push_back('"'); return;
        case '\\': out.push_back('\\'); return;
        case '/': out.push_back('/'); return;
        case 'b': out.push_back('\b'); return;
        case 'f': out.push_back('\f'); return;
        case 'n': out.push_back('\n'); return;
        case 'r': out.push_back('\r'); return;
        case 't': out.push_back('\t'); return;
        // Valid only inside a single-quoted string. The error points at p_ - 1 because p_ has
        // already moved past the character.
        case '\'':
            if (quote == '\'') {
                out.push_back('\'');
                return;
            }
            FailCharacter(p_ - 1);
        case 'u': break;
        default: FailCharacter(p_ - 1);
    }
    auto readUnit = [this]() {
        // All four digits must be present before any is read; p_ moves only once all are valid.
        if (end_ - p_ < 4) FailText();
        unsigned unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(p_[i]);
            if (digit < 0) FailCharacter(p_ + i);
            unit = unit * 16 + static_cast<unsigned>(digit);
        }
        p_ += 4;
        return unit;
    };
    const unsigned unit = readUnit();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
            const char* next = p_;
            p_ += 2;
            const unsigned low = readUnit();
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries 10 bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                detail::AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                return;
            }
            p_ = next;  // the next escape stands on its own
        }
        detail::AppendUtf8(out, detail::kReplacementChar);  // a lone surrogate has no UTF-8 form
        return;
    }
    // A low half arriving here had no high half before it, as a proper pair was consumed above.
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        detail::AppendUtf8(out, detail::kReplacementChar);
        return;
    }
    detail::AppendUtf8(out, unit);
}

// Expects at to lie before end_, since it is read at once.
void JsonReader::FailCharacter(const char* at) const {
    std::string shown;
    const auto c = static_cast<unsigned char>(*at);
    if (c >= 0x20 && c < 0x7F) {
        shown.push_back(static_cast<char>(c));
    } else {
        char32_t cp;
        bool valid;
        const int length = detail::DecodeUtf8(reinterpret_cast<const unsigned char*>(at),
                                              reinterpret_cast<const unsigned char*>(end_), cp, valid);
        if (valid && c >= 0x80) {
            shown.assign(at, static_cast<std::size_t>(length));
        } else {
            constexpr char hex[] = "0123456789ABCDEF";
            shown = valid ? "\\u00" : "\\x";
            shown.push_back(hex[c >> 4]);
            shown.push_back(hex[c & 0xF]);
        }
    }
    throw JsonException("Invalid character '" + shown + "' in input string");
}

void JsonReader::FailToken(const char* begin, const char* end) const {
    // Long garbage is cut so that the message stays readable.
    constexpr std::ptrdiff_t kShown = 32;
    // Token characters are all ASCII, so cutting at 32 bytes cannot split a multi-byte character.
    std::string token(begin, static_cast<std::size_t>(std::min(end - begin, kShown)));
    if (end - begin > kShown) token += "...";
    throw JsonException("Invalid token '" + token + "' in input string");
}

void JsonReader::FailText() { throw JsonException(kNotJson); }

}  // namespace VelmoPlugin::inline Data::inline Json
