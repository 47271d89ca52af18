#pragma once

// JSON array: an ordered list of shared tokens. Items are never copied; an absent item (nullptr) is
// stored as a new JNull. Adding an item leaves its Name unchanged.

#include <initializer_list>
#include <string_view>
#include <vector>

#include "plugin/Data/Json/JArena.h"
#include "plugin/Data/Json/JCollection.h"

namespace VelmoPlugin::inline Data::inline Json {

class JArray final : public JCollection {
    using Items = std::vector<JTokenPtr, detail::JAllocator<JTokenPtr>>;

public:
    JArray() noexcept : JCollection(JType::Array) {}
    explicit JArray(std::vector<JTokenPtr> items);
    JArray(std::initializer_list<JTokenPtr> items) : JArray(std::vector<JTokenPtr>(items)) {}
    // From any sequence, each element converted with JToken::Create.
    template <detail::Sequence R>
    requires(!std::is_convertible_v<const R&, std::vector<JTokenPtr>> &&
             !std::is_convertible_v<const R&, std::string_view>) explicit JArray(const R& sequence)
        : JArray() {
        AddRange(sequence);
    }
    ~JArray() override;

    // The parsed token when it is an array, else nullptr; malformed text raises JsonException.
    static JArrayPtr Parse(std::string_view json);
    // The parsed array, or a new empty array on any failure or when the text holds another kind.
    static JArrayPtr OptParse(std::string_view json);
    // The parsed array, or def.
    static JArrayPtr OptParse(std::string_view json, JArrayPtr def);

    int Count() const override { return static_cast<int>(items_.size()); }
    // 0 <= index < Count, else JIndexOutOfRangeException.
    JTokenPtr GetItem(int index) const override;
    void SetItem(int index, JTokenPtr value) override;
    // The name must be decimal integer text and is used as the index.
    JTokenPtr GetItem(std::string_view name) const override;
    void SetItem(std::string_view name, JTokenPtr value) override;

    void Add(JTokenPtr item);
    template <class T>
    requires(!std::is_convertible_v<const T&, JTokenPtr>) void Add(const T& value) { Add(JToken::Create(value)); }
    template <class R>
    void AddRange(const R& sequence) {
        for (const auto& element : sequence) Add(JToken::Create(element));
    }
    // 0 <= index <= Count.
    void Insert(int index, JTokenPtr item);
    // Removes the first item equal to item (the same token, or Equals); tells whether one was removed.
    bool Remove(const JTokenPtr& item);
    void RemoveAt(int index);
    void Clear() { items_.clear(); }
    int IndexOf(const JTokenPtr& item) const;
    bool Contains(const JTokenPtr& item) const { return IndexOf(item) >= 0; }
    // nullptr when the array is empty.
    JTokenPtr First() const { return items_.empty() ? nullptr : items_.front(); }
    JTokenPtr Last() const { return items_.empty() ? nullptr : items_.back(); }

    Items::const_iterator begin() const { return items_.begin(); }
    Items::const_iterator end() const { return items_.end(); }
    const JTokenPtr& TokenAt(int index) const override { return items_[static_cast<std::size_t>(index)]; }

    JArrayPtr AsArray() const override { return static_pointer_cast<JArray>(Self()); }
    JArrayPtr GetArray() const override { return AsArray(); }
    using JToken::OptArray;
    JArrayPtr OptArray(JArrayPtr) const override { return AsArray(); }

    void Write(JsonWriter& writer) const override;

private:
    friend class JsonReader;

    // An array of a document being read, its items in the document's arena.
    explicit JArray(detail::JAllocator<char> storage) noexcept : JCollection(JType::Array), items_(storage) {}

    [[noreturn]] void ThrowIndex(int index) const;
    int IndexFromName(std::string_view name, const char* operation) const;

    Items items_;
};

}  // namespace VelmoPlugin::inline Data::inline Json
