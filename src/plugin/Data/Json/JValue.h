#pragma once

// Plain value tokens: JBool, JInt (32-bit), JLong (64-bit), JFloat (32-bit), JDouble (64-bit), JString.
//
// Number tokens answer every number read (int and long truncate toward zero, a 64-bit value read as
// int keeps its low 32 bits; a float beyond the integer range saturates and NaN reads as 0).
// JString answers OptBool/OptInt/OptLong/OptFloat/OptDouble by reading its text ("." is the decimal
// point whatever the device's language), but its As…/Get… number reads raise or are empty.

#include <cstdint>
#include <string>

#include "plugin/Data/Json/JToken.h"

namespace VelmoPlugin::inline Data::inline Json {

class JValue : public JToken {
public:
    // The held value as a generic value.
    virtual JVariant Value() const = 0;

    JVariant AsValue() const override { return Value(); }
    std::optional<JVariant> GetValue() const override { return Value(); }
    // The fallback is ignored, because a value token has a value to give.
    JVariant OptValue(const JVariant&) const override { return Value(); }

protected:
    // The kind is handed to JToken here. JNumber passes JType::Number for its four subclasses, so
    // the type alone does not tell a JInt from a JDouble.
    explicit JValue(JType type) noexcept : JToken(type) {}
};

class JBool final : public JValue {
public:
    explicit JBool(bool value = false) noexcept : JValue(JType::Bool), value_(value) {}
    bool Data() const noexcept { return value_; }
    void SetData(bool value) noexcept { value_ = value; }

    JVariant Value() const override { return value_; }
    bool Equals(const JToken& other) const override;
    int32_t GetHashCode() const override { return value_ ? 1 : 0; }
    // Capitalised, so this is not the JSON literal: the reader's ParseWord accepts only lowercase
    // "true" and "false". JSON output goes through Write.
    std::string ToString() const override { return value_ ? "True" : "False"; }

    bool AsBool() const override { return value_; }
    std::optional<bool> GetBool() const override { return value_; }
    bool OptBool(bool) const override { return value_; }
    using JToken::OptString;
    // An override hides the base overloads of the same name, so the using-declaration has to stay
    // for JToken's other OptString forms to remain callable on a JBool.
    std::string OptString(const std::string&) const override { return ToString(); }
    void Write(JsonWriter& writer) const override;

private:
    bool value_;
};

// Shared number reads; the concrete kinds give the value as double/int64 and their own text.
class JNumber : public JValue {
public:
    // As reads cannot raise on a number, since the conversions beneath them are noexcept.
    int32_t AsInt() const override { return ToInt(); }
    int64_t AsLong() const override { return ToLong(); }
    float AsFloat() const override { return ToFloat(); }
    double AsDouble() const override { return ToDouble(); }
    // The optionals are filled for every number, even when the conversion loses digits or range;
    // an engaged result does not mean an exact one.
    std::optional<int32_t> GetInt() const override { return ToInt(); }
    std::optional<int64_t> GetLong() const override { return ToLong(); }
    std::optional<float> GetFloat() const override { return ToFloat(); }
    std::optional<double> GetDouble() const override { return ToDouble(); }
    // The fallback goes unused: it stands for a token that is no number, not for a value that fits
    // badly.
    int32_t OptInt(int32_t) const override { return ToInt(); }
    int64_t OptLong(int64_t) const override { return ToLong(); }
    float OptFloat(float) const override { return ToFloat(); }
    double OptDouble(double) const override { return ToDouble(); }
    using JToken::OptString;
    std::string OptString(const std::string&) const override { return ToString(); }

protected:
    JNumber() noexcept : JValue(JType::Number) {}
    // Implementations must produce a result for every held value, NaN and infinity included,
    // because an exception leaving a noexcept function ends the process.
    virtual int32_t ToInt() const noexcept = 0;
    virtual int64_t ToLong() const noexcept = 0;
    virtual float ToFloat() const noexcept = 0;
    virtual double ToDouble() const noexcept = 0;
};

class JInt final : public JNumber {
public:
    explicit JInt(int32_t value = 0) noexcept : value_(value) {}
    int32_t Data() const noexcept { return value_; }
    void SetData(int32_t value) noexcept { value_ = value; }

    JVariant Value() const override { return value_; }
    bool Equals(const JToken& other) const override;
    int32_t GetHashCode() const override { return value_; }
    std::string ToString() const override;
    void Write(JsonWriter& writer) const override;

protected:
    int32_t ToInt() const noexcept override { return value_; }
    int64_t ToLong() const noexcept override { return value_; }
    // Above 2^24 a float cannot hold every integer: 16777217 reads as 16777216. The double
    // conversion below is exact for all 32-bit values.
    float ToFloat() const noexcept override { return static_cast<float>(value_); }
    double ToDouble() const noexcept override { return value_; }

private:
    int32_t value_;
};

class JLong final : public JNumber {
public:
    explicit JLong(int64_t value = 0) noexcept : value_(value) {}
    int64_t Data() const noexcept { return value_; }
    void SetData(int64_t value) noexcept { value_ = value; }

    JVariant Value() const override { return value_; }
    bool Equals(const JToken& other) const override;
    int32_t GetHashCode() const override;
    std::string ToString() const override;
    void Write(JsonWriter& writer) const override;

protected:
    // Going through uint32_t reduces the value modulo 2^32 before the sign is reinterpreted:
    // 4294967298 (2^32 + 2) reads as 2, and 2147483648 reads as -2147483648.
    int32_t ToInt() const noexcept override { return static_cast<int32_t>(static_cast<uint32_t>(value_)); }
    int64_t ToLong() const noexcept override { return value_; }
    float ToFloat() const noexcept override { return static_cast<float>(value_); }
    // Exact only up to 2^53 in magnitude; 9007199254740993 reads as 9007199254740992.
    double ToDouble() const noexcept override { return static_cast<double>(value_); }

private:
    int64_t value_;
};

class JFloat final : public JNumber {
public:
    explicit JFloat(float value = 0) noexcept : value_(value) {}
    float Data() const noexcept { return value_; }
    void SetData(float value) noexcept { value_ = value; }

    JVariant Value() const override { return value_; }
    bool Equals(const JToken& other) const override;
    int32_t GetHashCode() const override;
    // General decimal form, up to 7 significant digits ("0.1", "1E-05", "1.234568E+07").
    std::string ToString() const override;
    void Write(JsonWriter& writer) const override;

protected:
    // A plain cast of NaN or an out-of-range float to an integer is undefined in C++, so these two
    // cannot be one-line casts like those of the integer kinds.
    int32_t ToInt() const noexcept override;
    int64_t ToLong() const noexcept override;
    float ToFloat() const noexcept override { return value_; }
    // Widening keeps the float's exact value and not its short text: a held 0.1f reads as about
    // 0.10000000149.
    double ToDouble() const noexcept override { return value_; }

private:
    float value_;
};

class JDouble final : public JNumber {
public:
    explicit JDouble(double value = 0) noexcept : value_(value) {}
    double Data() const noexcept { return value_; }
    void SetData(double value) noexcept { value_ = value; }

    JVariant Value() const override { return value_; }
    bool Equals(const JToken& other) const override;
    int32_t GetHashCode() const override;
    // General decimal form, up to 15 significant digits.
    std::string ToString() const override;
    void Write(JsonWriter& writer) const override;

protected:
    int32_t ToInt() const noexcept override;
    int64_t ToLong() const noexcept override;
    float ToFloat() const noexcept override { return static_cast<float>(value_); }
    double ToDouble() const noexcept override { return value_; }

private:
    double value_;
};

class JString final : public JValue {
public:
    JString() noexcept : JValue(JType::String) {}
    explicit JString(std::string_view value) : JValue(JType::String), value_(value) { SetTextOnHeap(value_.OnHeap()); }
    std::string_view Data() const noexcept { return value_.View(); }
    void SetData(std::string_view value) {
        value_.Assign(value);
        SetTextOnHeap(value_.OnHeap());
    }

    JVariant Value() const override { return std::string(Data()); }
    bool Equals(const JToken& other) const override;
    int32_t GetHashCode() const override;
    std::string ToString() const override { return std::string(Data()); }

    std::string_view AsString() const override { return Data(); }
    std::optional<std::string> GetString() const override { return std::string(Data()); }
    std::string OptString(const std::string&) const override { return std::string(Data()); }
    using JToken::OptString;
    // "true"/"false" in any letter case, blanks around allowed.
    bool OptBool(bool def) const override;
    // Optional sign and surrounding blanks; the whole text must be the number.
    int32_t OptInt(int32_t def) const override;
    int64_t OptLong(int64_t def) const override;
    float OptFloat(float def) const override;
    double OptDouble(double def) const override;
    void Write(JsonWriter& writer) const override;

private:
    friend class JsonReader;
    // A string read from text, its characters in the document's arena.
    explicit JString(detail::JText&& value) noexcept : JValue(JType::String), value_(std::move(value)) {}

    detail::JText value_;
};

}  // namespace VelmoPlugin::inline Data::inline Json
