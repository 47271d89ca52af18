/*
 * Supplies the behaviour a token has unless its type overrides it, along with token destruction,
 * path lookup and the factories that turn C++ values into tokens. Conversions come in three
 * families: As throws on a wrong kind, Get returns an empty result, and Opt returns the caller's
 * default. Destruction gathers the count of dead arena tokens per thread and reports it when the
 * outermost Destroy ends. Text goes through the virtual Write into a JsonWriter, while parsing is
 * left to JsonReader.
 */
#include "plugin/Data/Json/JToken.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "plugin/Data/Json/JArena.h"
#include "plugin/Data/Json/JArray.h"
#include "plugin/Data/Json/JObject.h"
#include "plugin/Data/Json/JValue.h"
#include "plugin/Data/Json/JsonException.h"
#include "plugin/Data/Json/JsonReader.h"
#include "plugin/Data/Json/JsonWriter.h"

namespace VelmoPlugin::inline Data::inline Json {

const char* JTypeName(JType type) noexcept {
    switch (type) {
        case JType::None: return "None";
        case JType::Null: return "Null";
        case JType::Bool: return "Bool";
        case JType::Number: return "Number";
        case JType::String: return "String";
        case JType::Object: return "Object";
        case JType::Array: return "Array";
    }
    // Reached only for a value outside the enumerators.
    return "None";
}

// AsInt on a string token named id gives: Try to do AsInt() on String token! (name="id").
void JToken::ThrowInvalidType(const char* operation) const {
    throw JInvalidTypeException(std::string("Try to do ") + operation + "() on " + JTypeName(type_) +
                                " token! (name=\"" + std::string(name_.View()) + "\")");
}

JTokenPtr JToken::Self() const {
    // A count of zero means that no JPtr owns the token; handing out a reference then would
    // destroy the token when that reference went away.
    if (refs_.load(std::memory_order_relaxed) == 0) throw std::bad_weak_ptr();
    return JTokenPtr(const_cast<JToken*>(this));
}

namespace {

// Tokens of one parsed document die together, so their arena is told once per release of a tree
// instead of once per token.
struct DropBatch {
    // The arena the pending count belongs to; null when nothing is pending.
    detail::JArena* arena = nullptr;
    std::size_t count = 0;
    // Number of Destroy calls now running on this thread.
    int depth = 0;

    void Flush() noexcept {
        if (arena) arena->Drop(count);
        arena = nullptr;
        count = 0;
    }
};
thread_local DropBatch tDrops;

}  // namespace

// Adds count tokens to the pending batch without running any destructor here. Outside a Destroy
// call nothing would flush the batch later, so it is reported at once.
void JToken::DropQuietly(detail::JArena* arena, std::size_t count) noexcept {
    DropBatch& drops = tDrops;
    if (drops.arena != arena) {
        drops.Flush();
        drops.arena = arena;
    }
    drops.count += count;
    if (drops.depth == 0) drops.Flush();
}

void JToken::Destroy(const JToken* token) noexcept {
    DropBatch& drops = tDrops;
    ++drops.depth;
    // Read first, because the token can't be touched once it is destroyed.
    detail::JArena* arena = token->arena_;
    if (arena) {
        // Only the destructor runs, as the memory belongs to the arena. It may destroy children
        // from another arena and so switch the batch, which is why the arena is compared
        // afterwards.
        token->~JToken();
        if (drops.arena != arena) {
            drops.Flush();
            drops.arena = arena;
        }
        // Counted after the destructor has finished, so the arena isn't told of this token while
        // it is still being torn down.
        ++drops.count;
    } else {
        delete token;
    }
    // Nested calls leave their counts to the outermost one: three tokens of one arena destroyed
    // within each other end in a single Drop(3).
    if (--drops.depth == 0) drops.Flush();
}

bool JToken::Equals(const JToken& other) const { return this == &other; }

// Folds the upper half of the address into the lower, in line with equality by identity:
// 0x100000010 gives 0x10 ^ 0x1 = 0x11.
int32_t JToken::GetHashCode() const {
    const auto address = reinterpret_cast<std::uintptr_t>(this);
    return static_cast<int32_t>(static_cast<uint32_t>(address ^ (address >> 32)));
}

std::string JToken::ToString() const {
    JsonWriter writer(false);
    Write(writer);
    return writer.TakeText();
}

std::string JToken::ToFormatString() const {
    JsonWriter writer(true);
    Write(writer);
    return writer.TakeText();
}

void JToken::Write(JsonWriter& writer) const { writer.WriteNull(); }

// These defaults need no return statement because ThrowInvalidType always throws.
JTokenPtr JToken::GetItem(int) const { ThrowInvalidType("Get[int]"); }
void JToken::SetItem(int, JTokenPtr) { ThrowInvalidType("Set[int]"); }
JTokenPtr JToken::GetItem(std::string_view) const { ThrowInvalidType("Get[string]"); }
void JToken::SetItem(std::string_view, JTokenPtr) { ThrowInvalidType("Set[string]"); }
int JToken::Count() const { ThrowInvalidType("Count"); }

// Follows a dotted path one GetItem at a time. An empty part, as in "a..b", is looked up as an
// empty name. On a token that is no container, the result is a JNone named after the whole path.
JTokenPtr JToken::Get(std::string_view path) const {
    if (!IsObject() && !IsArray()) return MakeToken<JNone>(std::string(path));
    const JToken* current = this;
    // Owns the token that current points to; a JNone made by GetItem may have no other owner.
    JTokenPtr reached;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        const std::string_view part = path.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // A step into a non-container ends the walk with a JNone named after that part alone: if b
        // is a number, "a.b.c" yields one named "c".
        if (!current->IsObject() && !current->IsArray()) return MakeToken<JNone>(std::string(part));
        reached = current->GetItem(part);
        if (dot == std::string_view::npos) return reached;
        current = reached.get();
        start = dot + 1;
    }
}

JVariant JToken::AsValue() const { ThrowInvalidType("AsValue"); }
bool JToken::AsBool() const { ThrowInvalidType("AsBool"); }
int32_t JToken::AsInt() const { ThrowInvalidType("AsInt"); }
int64_t JToken::AsLong() const { ThrowInvalidType("AsLong"); }
float JToken::AsFloat() const { ThrowInvalidType("AsFloat"); }
double JToken::AsDouble() const { ThrowInvalidType("AsDouble"); }
std::string_view JToken::AsString() const { ThrowInvalidType("AsString"); }
JCollectionPtr JToken::AsCollection() const { ThrowInvalidType("AsCollection"); }
JArrayPtr JToken::AsArray() const { ThrowInvalidType("AsArray"); }
JObjectPtr JToken::AsObject() const { ThrowInvalidType("AsObject"); }

// A wrong kind is reported by an empty optional, or by nullptr for the container getters, instead
// of an exception.
std::optional<JVariant> JToken::GetValue() const { return std::nullopt; }
std::optional<bool> JToken::GetBool() const { return std::nullopt; }
std::optional<int32_t> JToken::GetInt() const { return std::nullopt; }
std::optional<int64_t> JToken::GetLong() const { return std::nullopt; }
std::optional<float> JToken::GetFloat() const { return std::nullopt; }
std::optional<double> JToken::GetDouble() const { return std::nullopt; }
std::optional<std::string> JToken::GetString() const { return std::nullopt; }
JCollectionPtr JToken::GetCollection() const { return nullptr; }
JArrayPtr JToken::GetArray() const { return nullptr; }
JObjectPtr JToken::GetObject() const { return nullptr; }

JVariant JToken::OptValue(const JVariant& def) const { return def; }
bool JToken::OptBool(bool def) const { return def; }
int32_t JToken::OptInt(int32_t def) const { return def; }
int64_t JToken::OptLong(int64_t def) const { return def; }
float JToken::OptFloat(float def) const { return def; }
double JToken::OptDouble(double def) const { return def; }
std::string JToken::OptString(const std::string& def) const { return def; }
JCollectionPtr JToken::OptCollection(JCollectionPtr def) const { return def; }
JArrayPtr JToken::OptArray(JArrayPtr def) const { return def; }
JObjectPtr JToken::OptObject(JObjectPtr def) const { return def; }

// Passing nullptr to the virtual overload tells whether this token is a container. The empty array
// made otherwise is new on each call and not attached to this token, so additions to it don't show
// up here.
JCollectionPtr JToken::OptCollection() const {
    if (auto collection = OptCollection(nullptr)) return collection;
    return MakeToken<JArray>();
}

JArrayPtr JToken::OptArray() const {
    if (auto array = OptArray(nullptr)) return array;
    return MakeToken<JArray>();
}

JObjectPtr JToken::OptObject() const {
    if (auto object = OptObject(nullptr)) return object;
    return MakeToken<JObject>();
}

// The name is copied, so the returned reference doesn't depend on the caller's text staying alive.
JItemRef JToken::operator[](std::string_view name) { return JItemRef(*this, nullptr, std::string(name)); }
JItemRef JToken::operator[](int index) { return JItemRef(*this, nullptr, index); }

JTokenPtr JToken::Parse(std::string_view json) { return JsonReader::Read(json); }

// Accepts any kind of token; def is returned only when reading throws a standard exception.
JTokenPtr JToken::OptParse(std::string_view json, JTokenPtr def) {
    try {
        return JsonReader::Read(json);
    } catch (const std::exception&) {
        return def;
    }
}

// Two null pointers are equal, and one null pointer differs from any token, even a JNull.
bool JToken::AreEqual(const JTokenPtr& a, const JTokenPtr& b) { return a == b || (a && b && a->Equals(*b)); }

// Equality goes by kind and ignores names, so the hash must be one constant for all of them. A
// JNone and a JNull are not equal although both are written as null.
bool JNone::Equals(const JToken& other) const { return other.Type() == JType::None; }
int32_t JNone::GetHashCode() const { return 0; }
std::string JNone::ToString() const { return "null"; }
void JNone::Write(JsonWriter& writer) const { writer.WriteNull(); }

bool JNull::Equals(const JToken& other) const { return other.Type() == JType::Null; }
int32_t JNull::GetHashCode() const { return 0; }
std::string JNull::ToString() const { return "null"; }
void JNull::Write(JsonWriter& writer) const { writer.WriteNull(); }

// Resolves the step held so far and passes the resulting token along with the new name, so chained
// indexing goes one level deeper each time.
JItemRef JItemRef::operator[](std::string_view name) const {
    JTokenPtr item = Get();
    return JItemRef(*item, item, std::string(name));
}

JItemRef JItemRef::operator[](int index) const {
    JTokenPtr item = Get();
    return JItemRef(*item, item, index);
}

// Stores through the owner's SetItem, so the owner's own rules apply: a JObject turns nullptr into
// a JNull, and a token without members throws.
JItemRef& JItemRef::operator=(JTokenPtr value) {
    if (byName_)
        owner_->SetItem(std::string_view(name_), std::move(value));
    else
        owner_->SetItem(index_, std::move(value));
    return *this;
}

namespace detail {

JTokenPtr CreateNull() { return MakeToken<JNull>(); }
JTokenPtr CreateBool(bool value) { return MakeToken<JBool>(value); }
JTokenPtr CreateInt(int32_t value) { return MakeToken<JInt>(value); }
JTokenPtr CreateLong(int64_t value) { return MakeToken<JLong>(value); }
JTokenPtr CreateFloat(float value) { return MakeToken<JFloat>(value); }
JTokenPtr CreateDouble(double value) { return MakeToken<JDouble>(value); }
JTokenPtr CreateString(std::string_view value) { return MakeToken<JString>(value); }
// Moving the vector hands over its references without counting them again.
JTokenPtr CreateArray(std::vector<JTokenPtr> items) { return MakeToken<JArray>(std::move(items)); }

void ThrowCannotCast(const std::type_info& type) {
    int status = 0;
    // For int the message reads: Can not cast from int to JToken! If demangling fails, the raw
    // type name is used instead.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const std::string name = status == 0 && readable ? readable : type.name();
    // The demangler allocates with malloc, so free is the match; the text has been copied into
    // name by now, and freeing null does nothing.
    std::free(readable);
    throw JInvalidTypeException("Can not cast from " + name + " to JToken!");
}

}  // namespace detail
}  // namespace VelmoPlugin::inline Data::inline Json
