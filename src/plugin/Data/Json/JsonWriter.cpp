/*
 * Builds JSON text in one buffer through a raw cursor: a Write call first has BeforeValue place
 * the comma and line break, then asks Room for enough space, writes there and advances length_.
 * The levels_ stack has one entry per open object or array, and afterName_ tells the next value
 * that it belongs to a name just written. Calls must nest properly: WriteName and the End methods
 * use the innermost level without checking that there is one. The buffer may be on loan from the
 * thread, from constructor to destructor.
 */
#include "plugin/Data/Json/JsonWriter.h"

#include <algorithm>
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

char* PutUnit(char* p, unsigned unit) {
    p[0] = '\\';
    p[1] = 'u';
    p[2] = kHex[(unit >> 12) & 0xF];
    p[3] = kHex[(unit >> 8) & 0xF];
    p[4] = kHex[(unit >> 4) & 0xF];
    p[5] = kHex[unit & 0xF];
    return p + 6;
}

}  // namespace

namespace {

// One output buffer per thread is lent to the writer that needs it, so that repeated writes of
// large documents do not grow (and page in) a new buffer every time.
thread_local std::string tSpareBuffer;
// Set while a writer on this thread holds the buffer; a second one alive at the same time starts
// with its own empty string.
thread_local bool tSpareLent = false;
// 4 MiB. A buffer that grew past this is freed with its writer instead of staying with the thread.
constexpr std::size_t kSpareKeepLimit = std::size_t{4} << 20;

}  // namespace

JsonWriter::JsonWriter(bool indented) : indented_(indented) {
    levels_.reserve(16);
    if (!tSpareLent) {
        tSpareLent = true;
        borrowed_ = true;
        // The lent buffer keeps its old size and bytes; only length_, starting at 0, says how much
        // of it is text.
        out_.swap(tSpareBuffer);
    }
}

JsonWriter::~JsonWriter() {
    if (!borrowed_) return;
    if (out_.capacity() <= kSpareKeepLimit) out_.swap(tSpareBuffer);
    tSpareLent = false;
}

std::string JsonWriter::TakeText() {
    // The size of out_ is the room made so far, so only the first length_ bytes are copied.
    // Copying also leaves the buffer in place for reuse.
    std::string text(out_.data(), length_);
    length_ = 0;
    return text;
}

// Doubling keeps repeated small appends cheap; the second term serves one large piece: size 256,
// length_ 200 and count 1000 give 1456. Resizing can move the buffer, so a pointer from an earlier
// Room call must not be used afterwards.
void JsonWriter::Grow(std::size_t count) { out_.resize(std::max(out_.size() * 2, length_ + count + 256)); }

void JsonWriter::Put(const char* text, std::size_t count) {
    std::memcpy(Room(count), text, count);
    length_ += count;
}

void JsonWriter::NewLine(std::size_t depth) {
    char* p = Room(depth + 1);
    *p++ = '\n';
    std::memset(p, '\t', depth);
    length_ += depth + 1;
}

void JsonWriter::BeforeValue() {
    // The comma and line break were already written by WriteName, so the value follows its name
    // directly.
    if (afterName_) {
        afterName_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (!level.empty) Put(',');
    level.empty = false;
    if (indented_) NewLine(levels_.size());
}

void JsonWriter::Begin(char open) {
    BeforeValue();
    // Tested before the push, so exactly MaxDepth levels can be open at once.
    if (static_cast<int>(levels_.size()) >= JToken::MaxDepth)
        throw JsonException("Nesting deeper than " + std::to_string(JToken::MaxDepth) + " levels can not be written");
    Put(open);
    levels_.push_back(Level{true, 0});
}

void JsonWriter::End(char close) {
    const bool empty = levels_.back().empty;
    // Popped before the line break, so that the closing bracket is indented like the line that
    // opened it. An empty container stays on one line, as {} or [].
    levels_.pop_back();
    if (indented_ && !empty) NewLine(levels_.size());
    Put(close);
}

void JsonWriter::BeginObject() { Begin('{'); }
void JsonWriter::EndObject() { End('}'); }
void JsonWriter::BeginArray() { Begin('['); }
void JsonWriter::EndArray() { End(']'); }

void JsonWriter::WriteName(std::string_view name) {
    Level& level = levels_.back();
    if (!level.empty) Put(',');
    level.empty = false;
    if (!indented_) {
        AppendQuoted(name);
        Put(':');
    } else {
        NewLine(levels_.size());
        // An offset rather than a pointer, because AppendQuoted may move the buffer.
        const std::size_t start = length_;
        AppendQuoted(name);
        const std::size_t written = length_ - start;
        // Widths count the quoted, escaped name, and only names up to this one matter, as earlier
        // lines are not revisited. "ab" (4 bytes with quotes) then "x" (3) get 1 and 2 blanks, so
        // both colons follow column 5.
        if (written > level.longestName) level.longestName = written;
        const std::size_t pad = level.longestName + 1 - written;
        std::memset(Room(pad), ' ', pad);
        length_ += pad;
        Put(": ", 2);
    }
    afterName_ = true;
}

void JsonWriter::WriteNull() {
    BeforeValue();
    Put("null", 4);
}

void JsonWriter::WriteBool(bool value) {
    BeforeValue();
    if (value)
        Put("true", 4);
    else
        Put("false", 5);
}

void JsonWriter::WriteInteger(int64_t value) {
    BeforeValue();
    // The longest int64_t, the minimum value, takes 20 characters with its sign.
    char* p = Room(24);
    length_ += static_cast<std::size_t>(std::to_chars(p, p + 24, value).ptr - p);
}

void JsonWriter::WriteFloat(float value) {
    BeforeValue();
    if (!std::isfinite(value)) {
        Put("null", 4);
        return;
    }
    length_ += static_cast<std::size_t>(detail::FormatFloat(value, Room(detail::kNumberBufferSize), true));
}

void JsonWriter::WriteDouble(double value) {
    BeforeValue();
    if (!std::isfinite(value)) {
        Put("null", 4);
        return;
    }
    length_ += static_cast<std::size_t>(detail::FormatDouble(value, Room(detail::kNumberBufferSize), true));
}

void JsonWriter::WriteString(std::string_view value) {
    BeforeValue();
    AppendQuoted(value);
}

void JsonWriter::AppendQuoted(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    // Worst case: every byte a six-character escape, plus the quotes.
    char* const start = Room(text.size() * 6 + 2);
    // All room was made above, so this pointer stays valid through the loop; length_ moves only
    // once, at the end.
    char* out = start;
    *out++ = '"';
    while (p < end) {
        const auto* run = p;
        while (p < end && kPlain.plain[*p]) ++p;
        std::memcpy(out, run, static_cast<std::size_t>(p - run));
        out += p - run;
        if (p == end) break;
        const unsigned char c = *p;
        if (c < 0x80) {
            const char* shortForm = nullptr;
            switch (c) {
                case '"': shortForm = "\\\""; break;
                case '\\': shortForm = "\\\\"; break;
                case '\b': shortForm = "\\b"; break;
                case '\t': shortForm = "\\t"; break;
                case '\n': shortForm = "\\n"; break;
                case '\f': shortForm = "\\f"; break;
                case '\r': shortForm = "\\r"; break;
                default: break;
            }
            if (shortForm) {
                *out++ = shortForm[0];
                *out++ = shortForm[1];
            } else {
                // Reached by the control characters without a short form and by 0x7F.
                out = PutUnit(out, c);
            }
            ++p;
            continue;
        }
        char32_t cp;
        bool valid;
        // The valid flag is not consulted: ill-formed input is expected to arrive as U+FFFD in cp.
        // The returned byte count must be at least 1 for the loop to advance.
        p += detail::DecodeUtf8(p, end, cp, valid);
        if (cp < 0x10000) {
            out = PutUnit(out, static_cast<unsigned>(cp));
        } else {
            const unsigned v = static_cast<unsigned>(cp) - 0x10000;
            out = PutUnit(out, 0xD800 + (v >> 10));
            out = PutUnit(out, 0xDC00 + (v & 0x3FF));
        }
    }
    *out++ = '"';
    length_ += static_cast<std::size_t>(out - start);
}

}  // namespace VelmoPlugin::inline Data::inline Json
