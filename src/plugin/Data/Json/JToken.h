#pragma once

// Base of the JSON token tree. Tokens are shared: a token may sit in several containers at once, so
// they are held by JPtr (create them with MakeToken or JToken::Create; a token made on the stack
// cannot hand itself out through AsObject/AsArray/...).
//
// Three read families per target type:
//   As…   the value, or JInvalidTypeException when this token cannot give it;
//   Get…  std::optional (or an empty pointer for strings' containers) when it cannot;
//   Opt…  the value, or the caller's default. Opt… reads never raise.
//
// Text is UTF-8 throughout.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "plugin/Data/Json/JPtr.h"
#include "plugin/Data/Json/JText.h"
#include "plugin/Data/Json/JType.h"

namespace VelmoPlugin::inline Data::inline Json {

class JToken;
class JValue;
class JCollection;
class JObject;
class JArray;
class JsonWriter;
class JsonReader;
class JItemRef;
namespace detail {
class JArena;
}

using JTokenPtr = JPtr<JToken>;
using JValuePtr = JPtr<JValue>;
using JCollectionPtr = JPtr<JCollection>;
using JObjectPtr = JPtr<JObject>;
using JArrayPtr = JPtr<JArray>;

// The held value of a JValue as a generic value.
using JVariant = std::variant<bool, int32_t, int64_t, float, double, std::string>;

class JToken {
public:
    // Deepest nesting of objects and arrays that the reader accepts and the writer writes. Deeper
    // text is a parse error (JsonException); writing a deeper tree (or a tree that contains itself)
    // raises JsonException instead of overflowing the stack.
    static constexpr int MaxDepth = 512;
    // Longest text (in bytes) that the reader accepts; longer text is a parse error.
    static constexpr std::size_t MaxTextLength = std::size_t{64} << 20;

    JToken(const JToken&) = delete;
    JToken& operator=(const JToken&) = delete;
    virtual ~JToken() = default;

    JType Type() const noexcept { return type_; }
    // The member name under which the token was last stored into an object; empty otherwise.
    std::string_view Name() const noexcept { return name_.View(); }
    void SetName(std::string_view name) { name_.Assign(name); }

    virtual bool Equals(const JToken& other) const;
    virtual int32_t GetHashCode() const;
    // Objects and arrays: compact JSON. Values: the value's own text (a string without quotes,
    // "True"/"False", the general decimal form for numbers). JNull and JNone: "null".
    virtual std::string ToString() const;

    // Indexers. On objects, get by name never raises (a missing member gives a new JNone).
    virtual JTokenPtr GetItem(int index) const;
    virtual void SetItem(int index, JTokenPtr value);
    virtual JTokenPtr GetItem(std::string_view name) const;
    virtual void SetItem(std::string_view name, JTokenPtr value);
    // Dotted path ("data.items.0.name"); a part met on a non-container yields a JNone.
    virtual JTokenPtr Get(std::string_view path) const;
    virtual int Count() const;

    virtual JVariant AsValue() const;
    virtual bool AsBool() const;
    virtual int32_t AsInt() const;
    virtual int64_t AsLong() const;
    virtual float AsFloat() const;
    virtual double AsDouble() const;
    // A view of the string's own text, valid while the token lives and keeps that text.
    virtual std::string_view AsString() const;
    virtual JCollectionPtr AsCollection() const;
    virtual JArrayPtr AsArray() const;
    virtual JObjectPtr AsObject() const;

    virtual std::optional<JVariant> GetValue() const;
    virtual std::optional<bool> GetBool() const;
    virtual std::optional<int32_t> GetInt() const;
    virtual std::optional<int64_t> GetLong() const;
    virtual std::optional<float> GetFloat() const;
    virtual std::optional<double> GetDouble() const;
    virtual std::optional<std::string> GetString() const;
    virtual JCollectionPtr GetCollection() const;
    virtual JArrayPtr GetArray() const;
    virtual JObjectPtr GetObject() const;

    virtual JVariant OptValue(const JVariant& def) const;
    virtual bool OptBool(bool def) const;
    virtual int32_t OptInt(int32_t def) const;
    virtual int64_t OptLong(int64_t def) const;
    virtual float OptFloat(float def) const;
    virtual double OptDouble(double def) const;
    virtual std::string OptString(const std::string& def) const;
    virtual JCollectionPtr OptCollection(JCollectionPtr def) const;
    virtual JArrayPtr OptArray(JArrayPtr def) const;
    virtual JObjectPtr OptObject(JObjectPtr def) const;

    virtual void Write(JsonWriter& writer) const;

    // Reads without a default: empty text, a new empty JArray (collection, array) or JObject.
    std::string OptString() const { return OptString(std::string()); }
    JCollectionPtr OptCollection() const;
    JArrayPtr OptArray() const;
    JObjectPtr OptObject() const;

    // Indented JSON text: one member or item per line, one tab per level.
    std::string ToFormatString() const;

    bool Is(JType type) const noexcept { return type_ == type; }
    bool IsNone() const noexcept { return type_ == JType::None; }
    bool IsNull() const noexcept { return type_ == JType::Null; }
    bool IsValid() const noexcept { return type_ != JType::None && type_ != JType::Null; }
    bool IsValue() const noexcept { return type_ == JType::Bool || type_ == JType::Number || type_ == JType::String; }
    bool IsBool() const noexcept { return type_ == JType::Bool; }
    bool IsNumber() const noexcept { return type_ == JType::Number; }
    bool IsString() const noexcept { return type_ == JType::String; }
    bool IsObject() const noexcept { return type_ == JType::Object; }
    bool IsArray() const noexcept { return type_ == JType::Array; }

    // token["name"], token[3]: read through the proxy (-> or conversion), assign to store.
    JItemRef operator[](std::string_view name);
    JItemRef operator[](int index);

    // The token read from the text; nullptr for empty text (or blanks and comments only). Raises
    // JsonException on malformed text and when the text does not start with an object or array.
    static JTokenPtr Parse(std::string_view json);
    // As Parse, or def on any failure.
    static JTokenPtr OptParse(std::string_view json, JTokenPtr def);

    // Token for a plain value: nullptr/empty optional -> JNull, a token -> itself, bool, 32-bit and
    // 64-bit signed integers, float, double, strings, optionals of these, and any other sequence
    // (-> JArray of Create of each element). Other types raise JInvalidTypeException.
    template <class T>
    static JTokenPtr Create(const T& value);

    // Plain value through the As… reads (T = bool, int32_t, int64_t, float, double, std::string),
    // or through the Get… reads for std::optional<T>.
    template <class T>
    T To() const;

    // The == of shared tokens: the same token, or both present and Equals.
    static bool AreEqual(const JTokenPtr& a, const JTokenPtr& b);

protected:
    explicit JToken(JType type) noexcept : type_(type) {}
    void SetTextOnHeap(bool onHeap) noexcept { textOnHeap_ = onHeap; }

    [[noreturn]] void ThrowInvalidType(const char* operation) const;
    // Another reference to this token; raises std::bad_weak_ptr for a token that is not shared.
    JTokenPtr Self() const;

    // Releases a container's children. A plain value of the container's own document that nobody
    // else holds has nothing to free: it is only counted off the arena, without a destructor call.
    template <class It, class Child>
    void ReleaseChildren(It first, It last, Child child) const noexcept {
        std::size_t quiet = 0;
        for (; first != last; ++first) {
            JTokenPtr& token = child(*first);
            if (token && arena_ && FreesNothing(*token, arena_)) {
                token.Detach();
                ++quiet;
            } else {
                token.reset();
            }
        }
        if (quiet) DropQuietly(arena_, quiet);
    }

private:
    friend void detail::Retain(const JToken* token) noexcept;
    friend void detail::Release(const JToken* token) noexcept;
    template <class T, class... Args>
    friend JPtr<T> MakeToken(Args&&... args);
    friend class JsonReader;
    friend class JObject;

    static void Destroy(const JToken* token) noexcept;
    // A value of the given arena, held only by its container, that keeps no text on the heap.
    static bool FreesNothing(const JToken& token, const detail::JArena* arena) noexcept {
        return token.arena_ == arena && !token.textOnHeap_ && token.type_ >= JType::Null &&
               token.type_ <= JType::String && !token.name_.OnHeap() &&
               token.refs_.load(std::memory_order_acquire) == 1;
    }
    static void DropQuietly(detail::JArena* arena, std::size_t count) noexcept;

    mutable std::atomic<uint32_t> refs_{0};
    JType type_;
    // A string's characters are on the heap (see JString).
    bool textOnHeap_ = false;
    // The parsed document's memory that holds this token; null for a token on the heap.
    detail::JArena* arena_ = nullptr;
    detail::JText name_;
};

// A new token on the heap, shared by the returned reference.
template <class T, class... Args>
JPtr<T> MakeToken(Args&&... args) {
    T* token = new T(std::forward<Args>(args)...);
    token->refs_.store(1, std::memory_order_relaxed);
    return JPtr<T>(token, JAdopt{});
}

namespace detail {

inline void Retain(const JToken* token) noexcept { token->refs_.fetch_add(1, std::memory_order_relaxed); }

// The sole owner (a count of 1 that the caller holds) need not count down: nobody else can see it.
inline void Release(const JToken* token) noexcept {
    if (token->refs_.load(std::memory_order_acquire) == 1 || token->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
        JToken::Destroy(token);
}

}  // namespace detail

inline bool operator==(const JToken& a, const JToken& b) { return &a == &b || a.Equals(b); }

// Stands for an absent member or path; carries the asked-for name.
class JNone final : public JToken {
public:
    explicit JNone(std::string_view name = {}) : JToken(JType::None) { SetName(name); }
    bool Equals(const JToken& other) const override;
    int32_t GetHashCode() const override;
    std::string ToString() const override;
    void Write(JsonWriter& writer) const override;
};

// The JSON null.
class JNull final : public JToken {
public:
    JNull() noexcept : JToken(JType::Null) {}
    bool Equals(const JToken& other) const override;
    int32_t GetHashCode() const override;
    std::string ToString() const override;
    void Write(JsonWriter& writer) const override;
};

// Hash and equality for unordered containers of JTokenPtr.
struct JTokenHash {
    std::size_t operator()(const JTokenPtr& token) const {
        return token ? std::size_t(uint32_t(token->GetHashCode())) : 0;
    }
};
struct JTokenEqual {
    bool operator()(const JTokenPtr& a, const JTokenPtr& b) const { return JToken::AreEqual(a, b); }
};

// Proxy returned by JToken::operator[]: reading gets the item, assigning sets it.
class JItemRef {
public:
    JItemRef(JToken& owner, JTokenPtr keepAlive, std::string name)
        : owner_(&owner), keep_(std::move(keepAlive)), name_(std::move(name)), byName_(true) {}
    JItemRef(JToken& owner, JTokenPtr keepAlive, int index)
        : owner_(&owner), keep_(std::move(keepAlive)), index_(index), byName_(false) {}

    JTokenPtr Get() const { return byName_ ? owner_->GetItem(std::string_view(name_)) : owner_->GetItem(index_); }
    operator JTokenPtr() const { return Get(); }
    JTokenPtr operator->() const { return Get(); }
    JItemRef operator[](std::string_view name) const;
    JItemRef operator[](int index) const;

    JItemRef& operator=(JTokenPtr value);
    JItemRef& operator=(const JItemRef& other) { return *this = other.Get(); }
    template <class T>
    requires(!std::is_convertible_v<const T&, JTokenPtr>) JItemRef& operator=(const T& value) {
        return *this = JToken::Create(value);
    }

private:
    JToken* owner_;
    JTokenPtr keep_;
    std::string name_;
    int index_ = 0;
    bool byName_;
};

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
concept Sequence = requires(const T& t) {
    std::begin(t);
    std::end(t);
};

JTokenPtr CreateNull();
JTokenPtr CreateBool(bool value);
JTokenPtr CreateInt(int32_t value);
JTokenPtr CreateLong(int64_t value);
JTokenPtr CreateFloat(float value);
JTokenPtr CreateDouble(double value);
JTokenPtr CreateString(std::string_view value);
JTokenPtr CreateArray(std::vector<JTokenPtr> items);
[[noreturn]] void ThrowCannotCast(const std::type_info& type);

}  // namespace detail

template <class T>
JTokenPtr JToken::Create(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::nullptr_t>) {
        return detail::CreateNull();
    } else if constexpr (std::is_convertible_v<const U&, JTokenPtr>) {
        JTokenPtr token = value;
        return token ? token : detail::CreateNull();
    } else if constexpr (std::is_same_v<U, bool>) {
        return detail::CreateBool(value);
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U> && sizeof(U) == 4) {
        return detail::CreateInt(static_cast<int32_t>(value));
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U> && sizeof(U) == 8) {
        return detail::CreateLong(static_cast<int64_t>(value));
    } else if constexpr (std::is_same_v<U, float>) {
        return detail::CreateFloat(value);
    } else if constexpr (std::is_same_v<U, double>) {
        return detail::CreateDouble(value);
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        return value ? detail::CreateString(value) : detail::CreateNull();
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        return detail::CreateString(std::string_view(value));
    } else if constexpr (detail::IsOptional<U>::value) {
        return value ? Create(*value) : detail::CreateNull();
    } else if constexpr (detail::Sequence<U>) {
        std::vector<JTokenPtr> items;
        for (const auto& element : value) items.push_back(Create(element));
        return detail::CreateArray(std::move(items));
    } else {
        detail::ThrowCannotCast(typeid(U));
    }
}

template <class T>
T JToken::To() const {
    if constexpr (detail::IsOptional<T>::value) {
        using V = typename T::value_type;
        if constexpr (std::is_same_v<V, bool>)
            return GetBool();
        else if constexpr (std::is_same_v<V, int32_t>)
            return GetInt();
        else if constexpr (std::is_same_v<V, int64_t>)
            return GetLong();
        else if constexpr (std::is_same_v<V, float>)
            return GetFloat();
        else if constexpr (std::is_same_v<V, double>)
            return GetDouble();
        else if constexpr (std::is_same_v<V, std::string>)
            return GetString();
        else
            static_assert(sizeof(V) == 0, "no JSON read for this type");
    } else {
        if constexpr (std::is_same_v<T, bool>)
            return AsBool();
        else if constexpr (std::is_same_v<T, int32_t>)
            return AsInt();
        else if constexpr (std::is_same_v<T, int64_t>)
            return AsLong();
        else if constexpr (std::is_same_v<T, float>)
            return AsFloat();
        else if constexpr (std::is_same_v<T, double>)
            return AsDouble();
        else if constexpr (std::is_same_v<T, std::string>)
            return std::string(AsString());
        else
            static_assert(sizeof(T) == 0, "no JSON read for this type");
    }
}

}  // namespace VelmoPlugin::inline Data::inline Json
