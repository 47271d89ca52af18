/*
 * Appends numbers and text to a string and reads them back through ByteReader. The bytes carry no
 * tags or types, so reads must follow the writes in kind and order. A failed read returns zero or
 * empty text, which could also be a stored value, so check ok() after a run of reads before using
 * them.
 */
#pragma once
// Little helpers for compact binary files: LEB128 varints, zigzag for signed values, raw
// little-endian words, and a reader that fails (and stays failed) rather than run past the end.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

// Interleaves the signs so that small magnitudes stay short as varints: 0, -1, 1, -2 become 0, 1,
// 2, 3. The right shift yields all ones for a negative value, which flips the other bits.
inline uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
inline int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02.
inline void putVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
inline void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void putFloat(std::string& out, float v) { putU32(out, std::bit_cast<uint32_t>(v)); }
inline void putDouble(std::string& out, double v) { putU64(out, std::bit_cast<uint64_t>(v)); }
inline void putText(std::string& out, std::string_view s) {
    putVarint(out, s.size());
    out.append(s);
}

class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }
    size_t position() const { return pos_; }

    uint8_t byte() {
        if (!need(1)) return 0;
        return static_cast<uint8_t>(bytes_[pos_++]);
    }
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = byte();
            if (!ok_) return 0;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        ok_ = false;  // longer than any 64-bit value
        return 0;
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = 0;
        // Goes through uint8_t because char may be signed, and a byte such as 0xFF would then fill
        // the higher bits with ones.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_++])) << (8 * i);
        return v;
    }
    uint64_t u64() {
        uint64_t lo = u32();
        uint64_t hi = u32();
        return lo | (hi << 32);
    }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(u64()); }
    // A length-prefixed text of at most `limit` bytes.
    std::string text(size_t limit) {
        uint64_t n = varint();
        // The length is checked against `limit` and the bytes left before anything is allocated or
        // narrowed to size_t.
        if (!ok_ || n > limit || !need(static_cast<size_t>(n))) return ok_ = false, std::string();
        std::string s(bytes_.substr(pos_, static_cast<size_t>(n)));
        pos_ += static_cast<size_t>(n);
        return s;
    }
    std::string_view rest() const { return pos_ < bytes_.size() ? bytes_.substr(pos_) : std::string_view(); }

private:
    // Reads call this before moving pos_, so pos_ never passes the end. Once ok_ is false it stays
    // false.
    bool need(size_t n) {
        if (!ok_ || bytes_.size() - pos_ < n || pos_ > bytes_.size()) ok_ = false;
        return ok_;
    }
    // Only a view: the caller's bytes must outlive the reader and what rest() returns.
    std::string_view bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace platform
