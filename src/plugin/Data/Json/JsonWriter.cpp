#include "plugin/Data/Json/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "plugin/Data/Json/JToken.h"
#include "plugin/Data/Json/JsonException.h"
#include "plugin/Data/Json/JsonNumber.h"
#include "plugin/Data/Json/JsonUtf8.h"

namespace VelmoPlugin::inline Data::inline Json {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// 1 for bytes that go into a string as they are: U+0020..U+007E except '"' and '\'.
struct PlainTable {
    bool plain[256];
    constexpr PlainTable() : plain() {
        for (int c = 0x20; c < 0x7F; ++c) plain[c] = c != '"' && c != '\\';
    }
};
constexpr PlainTable kPlain;

void AppendUnit(std::string& out, unsigned unit) {
    char escape[6] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
                      kHex[unit & 0xF]};
    out.append(escape, sizeof(escape));
}

}  // namespace

JsonWriter::JsonWriter(bool indented) : indented_(indented) {
    out_.reserve(256);
    levels_.reserve(16);
}

void JsonWriter::NewLine(std::size_t depth) {
    out_.push_back('\n');
    out_.append(depth, '\t');
}

void JsonWriter::BeforeValue() {
    if (afterName_) {
        afterName_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (!level.empty) out_.push_back(',');
    level.empty = false;
    if (indented_) NewLine(levels_.size());
}

void JsonWriter::Begin(char open) {
    BeforeValue();
    if (static_cast<int>(levels_.size()) >= JToken::MaxDepth)
        throw JsonException("Nesting deeper than " + std::to_string(JToken::MaxDepth) + " levels can not be written");
    out_.push_back(open);
    levels_.push_back(Level{true, 0});
}

void JsonWriter::End(char close) {
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (indented_ && !empty) NewLine(levels_.size());
    out_.push_back(close);
}

void JsonWriter::BeginObject() { Begin('{'); }
void JsonWriter::EndObject() { End('}'); }
void JsonWriter::BeginArray() { Begin('['); }
void JsonWriter::EndArray() { End(']'); }

void JsonWriter::WriteName(std::string_view name) {
    Level& level = levels_.back();
    if (!level.empty) out_.push_back(',');
    level.empty = false;
    if (!indented_) {
        AppendQuoted(name);
        out_.push_back(':');
    } else {
        NewLine(levels_.size());
        const std::size_t start = out_.size();
        AppendQuoted(name);
        const std::size_t written = out_.size() - start;
        if (written > level.longestName) level.longestName = written;
        out_.append(level.longestName + 1 - written, ' ');
        out_.append(": ");
    }
    afterName_ = true;
}

void JsonWriter::WriteNull() {
    BeforeValue();
    out_.append("null");
}

void JsonWriter::WriteBool(bool value) {
    BeforeValue();
    out_.append(value ? "true" : "false");
}

void JsonWriter::WriteInteger(int64_t value) {
    BeforeValue();
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    out_.append(digits, static_cast<std::size_t>(result.ptr - digits));
}

void JsonWriter::AppendReal(const char* digits, int length) {
    out_.append(digits, static_cast<std::size_t>(length));
    if (!std::memchr(digits, '.', static_cast<std::size_t>(length)) &&
        !std::memchr(digits, 'E', static_cast<std::size_t>(length)))
        out_.append(".0");
}

void JsonWriter::WriteFloat(float value) {
    BeforeValue();
    if (!std::isfinite(value)) {
        out_.append("null");
        return;
    }
    char digits[detail::kNumberBufferSize];
    AppendReal(digits, detail::FormatFloat(value, digits));
}

void JsonWriter::WriteDouble(double value) {
    BeforeValue();
    if (!std::isfinite(value)) {
        out_.append("null");
        return;
    }
    char digits[detail::kNumberBufferSize];
    AppendReal(digits, detail::FormatDouble(value, digits));
}

void JsonWriter::WriteString(std::string_view value) {
    BeforeValue();
    AppendQuoted(value);
}

void JsonWriter::AppendQuoted(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    out_.push_back('"');
    while (p < end) {
        const auto* run = p;
        while (p < end && kPlain.plain[*p]) ++p;
        out_.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (p == end) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            switch (c) {
                case '"': out_.append("\\\""); break;
                case '\\': out_.append("\\\\"); break;
                case '\b': out_.append("\\b"); break;
                case '\t': out_.append("\\t"); break;
                case '\n': out_.append("\\n"); break;
                case '\f': out_.append("\\f"); break;
                case '\r': out_.append("\\r"); break;
                default: AppendUnit(out_, c); break;
            }
            ++p;
            continue;
        }
        char32_t cp;
        bool valid;
        p += detail::DecodeUtf8(p, end, cp, valid);
        if (cp < 0x10000) {
            AppendUnit(out_, static_cast<unsigned>(cp));
        } else {
            const unsigned v = static_cast<unsigned>(cp) - 0x10000;
            AppendUnit(out_, 0xD800 + (v >> 10));
            AppendUnit(out_, 0xDC00 + (v & 0x3FF));
        }
    }
    out_.push_back('"');
}

}  // namespace VelmoPlugin::inline Data::inline Json
