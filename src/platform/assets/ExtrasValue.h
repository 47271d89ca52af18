#pragma once
// A small JSON-like value tree: what content files carry as free-form data on their nodes
// (glTF "extras"), independent of any JSON library. Null, bool, number, string, array or object
// (keys kept in file order). Reads are lenient: a missing key or a value of another kind gives
// the caller's default, never an exception.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class ExtrasValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    ExtrasValue() = default;
    ExtrasValue(bool b) : type_(Type::Bool), bool_(b) {}
    ExtrasValue(double n) : type_(Type::Number), number_(n) {}
    ExtrasValue(float n) : type_(Type::Number), number_(n) {}
    ExtrasValue(int n) : type_(Type::Number), number_(n) {}
    ExtrasValue(const char* s) : type_(Type::String), string_(s ? s : "") {}
    ExtrasValue(std::string s) : type_(Type::String), string_(std::move(s)) {}
    ExtrasValue(const Vector3& v);  // [x, y, z]

    static ExtrasValue array(std::vector<ExtrasValue> items = {});
    static ExtrasValue object();
    static ExtrasValue vector3List(const std::vector<Vector3>& points);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isBool() const { return type_ == Type::Bool; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isObject() const { return type_ == Type::Object; }

    bool asBool(bool fallback = false) const { return isBool() ? bool_ : fallback; }
    double asNumber(double fallback = 0) const { return isNumber() ? number_ : fallback; }
    float asFloat(float fallback = 0) const { return isNumber() ? static_cast<float>(number_) : fallback; }
    // Numbers outside int's range, or not whole, give the fallback.
    int asInt(int fallback = 0) const;
    const std::string& asString() const;  // "" unless a string
    std::string asString(std::string_view fallback) const { return isString() ? string_ : std::string(fallback); }
    // [x, y, z] of numbers; anything else gives the fallback.
    Vector3 asVector3(const Vector3& fallback = {}) const;
    // An array of [x, y, z]; false (and `out` untouched) when any entry is not one.
    bool asVector3List(std::vector<Vector3>& out) const;

    // Arrays: entries; objects: values, in order. Zero for other kinds.
    size_t size() const { return isArray() || isObject() ? items_.size() : 0; }
    const ExtrasValue& at(size_t i) const;  // a null value when out of range
    const std::vector<ExtrasValue>& items() const { return items_; }
    // Objects only (empty otherwise).
    const std::vector<std::string>& keys() const { return keys_; }
    bool has(std::string_view key) const { return find(key) != nullptr; }
    const ExtrasValue& operator[](std::string_view key) const;  // a null value when missing
    const ExtrasValue* find(std::string_view key) const;

    // Building. set turns a null value into an object; push turns it into an array.
    ExtrasValue& set(std::string key, ExtrasValue value);
    bool erase(std::string_view key);
    ExtrasValue& push(ExtrasValue value);

    // Objects compare by their members, in whatever order.
    bool operator==(const ExtrasValue& o) const;

    // Compact JSON text, for messages and tools.
    std::string toJson() const;

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<std::string> keys_;   // object keys, parallel to items_
    std::vector<ExtrasValue> items_;  // array entries or object values
};

}  // namespace platform
