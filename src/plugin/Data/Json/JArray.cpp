/*
 * Stores, edits, parses and writes the array token. Access by name turns the text into an int and
 * joins the indexed path, where the range is checked. Items put in through the constructor from a
 * vector, SetItem, Add and Insert have a null replaced by a JNull, which lets Write() call each
 * item without a test. Destruction takes care not to recurse through deeply nested documents.
 */
#include "plugin/Data/Json/JArray.h"

#include <exception>

#include "plugin/Data/Json/JsonException.h"
#include "plugin/Data/Json/JsonNumber.h"
#include "plugin/Data/Json/JsonReader.h"
#include "plugin/Data/Json/JsonWriter.h"

namespace VelmoPlugin::inline Data::inline Json {
namespace {

JTokenPtr OrNull(JTokenPtr item) { return item ? std::move(item) : MakeToken<JNull>(); }

}  // namespace

JArray::JArray(std::vector<JTokenPtr> items)
    : JCollection(JType::Array), items_(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())) {
    // The pointers were moved in as they came, so nulls are replaced in place afterwards.
    for (JTokenPtr& item : items_)
        if (!item) item = MakeToken<JNull>();
}

JArray::~JArray() {
    ReleaseGuard guard;
    // When the guard reports Deep(), items are handed to Defer() rather than released here, where
    // each nesting level would add another destructor call to the stack.
    if (guard.Deep())
        for (JTokenPtr& item : items_) Defer(std::move(item));
    else
        ReleaseChildren(items_.begin(), items_.end(), [](JTokenPtr& item) -> JTokenPtr& { return item; });
    // Emptied while the guard is still in scope; the member's own destructor runs only after it is
    // gone.
    items_.clear();
}

JArrayPtr JArray::Parse(std::string_view json) {
    JTokenPtr token = JsonReader::Read(json);
    if (token && token->IsArray()) return static_pointer_cast<JArray>(token);
    return nullptr;
}

JArrayPtr JArray::OptParse(std::string_view json) {
    JArrayPtr array = OptParse(json, nullptr);
    return array ? array : MakeToken<JArray>();
}

JArrayPtr JArray::OptParse(std::string_view json, JArrayPtr def) {
    try {
        if (JArrayPtr array = Parse(json)) return array;
    } catch (const std::exception&) {}
    // Reached both after an exception and when the text parsed to another kind.
    return def;
}

void JArray::ThrowIndex(int index) const {
    throw JIndexOutOfRangeException("Index " + std::to_string(index) + " out of array range! (count=" +
                                    std::to_string(items_.size()) + ",name=\"" + std::string(Name()) + "\")");
}

int JArray::IndexFromName(std::string_view name, const char* operation) const {
    int64_t index;
    // The limits make the cast below lossless. "-1" passes here and is refused by the range check
    // in GetItem(int) or SetItem(int).
    if (!detail::ParseIntegerText(name, INT32_MIN, INT32_MAX, index)) ThrowInvalidType(operation);
    return static_cast<int>(index);
}

JTokenPtr JArray::GetItem(int index) const {
    if (index < 0 || index >= Count()) ThrowIndex(index);
    return items_[static_cast<std::size_t>(index)];
}

void JArray::SetItem(int index, JTokenPtr value) {
    if (index < 0 || index >= Count()) ThrowIndex(index);
    items_[static_cast<std::size_t>(index)] = OrNull(std::move(value));
}

JTokenPtr JArray::GetItem(std::string_view name) const { return GetItem(IndexFromName(name, "Get[string]")); }

void JArray::SetItem(std::string_view name, JTokenPtr value) {
    SetItem(IndexFromName(name, "Set[string]"), std::move(value));
}

void JArray::Add(JTokenPtr item) { items_.push_back(OrNull(std::move(item))); }

void JArray::Insert(int index, JTokenPtr item) {
    // Unlike the other index checks this one admits Count(), which appends.
    if (index < 0 || index > Count()) ThrowIndex(index);
    items_.insert(items_.begin() + index, OrNull(std::move(item)));
}

bool JArray::Remove(const JTokenPtr& item) {
    const int at = IndexOf(item);
    if (at < 0) return false;
    items_.erase(items_.begin() + at);
    return true;
}

void JArray::RemoveAt(int index) {
    if (index < 0 || index >= Count()) ThrowIndex(index);
    // Later items move down by one: removing 1 from [a, b, c] leaves c at 1.
    items_.erase(items_.begin() + index);
}

int JArray::IndexOf(const JTokenPtr& item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (AreEqual(items_[i], item)) return static_cast<int>(i);
    return -1;
}

void JArray::Write(JsonWriter& writer) const {
    writer.BeginArray();
    // Nested containers recurse through this call.
    for (const JTokenPtr& item : items_) item->Write(writer);
    writer.EndArray();
}

}  // namespace VelmoPlugin::inline Data::inline Json
