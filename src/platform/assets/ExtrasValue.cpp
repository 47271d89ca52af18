/*
 * Implements a tree of tagged values, where the type tag decides which of the stored fields
 * counts. Objects are two parallel vectors, keys_ and items_, searched linearly, so adding or
 * removing a member must change both at the same index. Readers check the tag and fall back to a
 * default or to one shared null value. Writers turn a null value into the container they need and
 * leave other kinds as they are. Text output walks the tree recursively.
 */
#include "platform/assets/ExtrasValue.h"

#include "platform/core/JsonText.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {

namespace {
// One immutable null lives for the whole program, so at() and operator[] can return a reference
// even when nothing is found.
const ExtrasValue& nullValue() {
    static const ExtrasValue v;
    return v;
}

void appendJson(std::string& out, const ExtrasValue& v) {
    switch (v.type()) {
        case ExtrasValue::Type::Null: out += "null"; break;
        case ExtrasValue::Type::Bool: out += v.asBool() ? "true" : "false"; break;
        case ExtrasValue::Type::Number: appendJsonNumber(out, v.asNumber()); break;
        case ExtrasValue::Type::String: appendJsonString(out, v.asString()); break;
        case ExtrasValue::Type::Array:
            out += '[';
            for (size_t i = 0; i < v.size(); ++i) {
                if (i) out += ',';
                appendJson(out, v.at(i));
            }
            out += ']';
            break;
        case ExtrasValue::Type::Object:
            out += '{';
            for (size_t i = 0; i < v.size(); ++i) {
                if (i) out += ',';
                appendJsonString(out, v.keys()[i]);
                out += ':';
                appendJson(out, v.at(i));
            }
            out += '}';
            break;
    }
}
}  // namespace

ExtrasValue::ExtrasValue(const Vector3& v) : type_(Type::Array) {
    items_ = {ExtrasValue(v.x), ExtrasValue(v.y), ExtrasValue(v.z)};
}

ExtrasValue ExtrasValue::array(std::vector<ExtrasValue> items) {
    ExtrasValue v;
    v.type_ = Type::Array;
    v.items_ = std::move(items);
    return v;
}

ExtrasValue ExtrasValue::object() {
    ExtrasValue v;
    v.type_ = Type::Object;
    return v;
}

ExtrasValue ExtrasValue::vector3List(const std::vector<Vector3>& points) {
    ExtrasValue v = array();
    v.items_.reserve(points.size());
    for (const Vector3& p : points) v.items_.emplace_back(p);
    return v;
}

int ExtrasValue::asInt(int fallback) const {
    // NaN and infinity are turned away here too; 3.0 passes, 3.5 gives the fallback.
    if (!isNumber() || !std::isfinite(number_) || number_ != std::floor(number_)) return fallback;
    // Casting a double outside int's range is undefined, so a value such as 3e9 must be caught
    // before the cast.
    if (number_ < std::numeric_limits<int>::min() || number_ > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(number_);
}

const std::string& ExtrasValue::asString() const {
    static const std::string empty;
    return isString() ? string_ : empty;
}

Vector3 ExtrasValue::asVector3(const Vector3& fallback) const {
    if (!isArray() || items_.size() != 3) return fallback;
    for (const ExtrasValue& c : items_)
        if (!c.isNumber()) return fallback;
    return {items_[0].asFloat(), items_[1].asFloat(), items_[2].asFloat()};
}

bool ExtrasValue::asVector3List(std::vector<Vector3>& out) const {
    if (!isArray()) return false;
    // Points collect in a local vector, so a bad entry late in the list cannot leave `out` half
    // filled.
    std::vector<Vector3> points;
    points.reserve(items_.size());
    for (const ExtrasValue& item : items_) {
        if (!item.isArray() || item.size() != 3) return false;
        for (const ExtrasValue& c : item.items_)
            if (!c.isNumber()) return false;
        Vector3 p = item.asVector3();
        points.push_back(p);
    }
    out = std::move(points);
    return true;
}

// size() is zero for anything but arrays and objects, so at(0) on a number gives the null value.
const ExtrasValue& ExtrasValue::at(size_t i) const { return i < size() ? items_[i] : nullValue(); }

// The pointer leads into items_, so a later set or erase on this object can invalidate it.
const ExtrasValue* ExtrasValue::find(std::string_view key) const {
    if (!isObject()) return nullptr;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return &items_[i];
    return nullptr;
}

const ExtrasValue& ExtrasValue::operator[](std::string_view key) const {
    const ExtrasValue* v = find(key);
    return v ? *v : nullValue();
}

ExtrasValue& ExtrasValue::set(std::string key, ExtrasValue value) {
    if (isNull()) type_ = Type::Object;
    // On an array, string, number or bool the call changes nothing and the value is dropped.
    if (!isObject()) return *this;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) {
            // Replacing in place keeps the member's position and keeps keys unique, which find and
            // operator== rely on.
            items_[i] = std::move(value);
            return *this;
        }
    keys_.push_back(std::move(key));
    items_.push_back(std::move(value));
    return *this;
}

bool ExtrasValue::erase(std::string_view key) {
    if (!isObject()) return false;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) {
            keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

ExtrasValue& ExtrasValue::push(ExtrasValue value) {
    if (isNull()) type_ = Type::Array;
    if (isArray()) items_.push_back(std::move(value));
    return *this;
}

bool ExtrasValue::operator==(const ExtrasValue& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Null: return true;
        case Type::Bool: return bool_ == o.bool_;
        case Type::Number: return number_ == o.number_;
        case Type::String: return string_ == o.string_;
        case Type::Array: return items_ == o.items_;
        case Type::Object:  // members in any order, as JSON means it
            // Keys are unique, so equal counts plus each key found on the other side mean the same
            // members: {a:1,b:2} equals {b:2,a:1}.
            if (keys_.size() != o.keys_.size()) return false;
            for (size_t i = 0; i < keys_.size(); ++i) {
                const ExtrasValue* other = o.find(keys_[i]);
                if (!other || !(items_[i] == *other)) return false;
            }
            return true;
    }
    return false;
}

std::string ExtrasValue::toJson() const {
    std::string out;
    appendJson(out, *this);
    return out;
}

}  // namespace platform
