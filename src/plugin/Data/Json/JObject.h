#pragma once

// JSON object: members in insertion order; replacing a member keeps its place. Storing a token sets
// its Name to the member name (a token shared by two objects carries the name it was last stored
// under, and both objects write that name).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/Data/Json/JArena.h"
#include "plugin/Data/Json/JCollection.h"

namespace VelmoPlugin::inline Data::inline Json {

class JObject final : public JCollection {
    struct Member {
        detail::JText key;
        JTokenPtr value;
        std::size_t hash;
    };
    using Members = std::vector<Member, detail::JAllocator<Member>>;

public:
    // Iterates the member tokens in order.
    class MemberIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = JTokenPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const JTokenPtr*;
        using reference = const JTokenPtr&;

        MemberIterator() = default;
        explicit MemberIterator(Members::const_iterator it) : it_(it) {}
        reference operator*() const { return it_->value; }
        pointer operator->() const { return &it_->value; }
        MemberIterator& operator++() {
            ++it_;
            return *this;
        }
        MemberIterator operator++(int) {
            MemberIterator old = *this;
            ++it_;
            return old;
        }
        bool operator==(const MemberIterator& other) const { return it_ == other.it_; }

    private:
        Members::const_iterator it_;
    };

    JObject() noexcept : JCollection(JType::Object) {}
    ~JObject() override;

    // The parsed token when it is an object, else nullptr; malformed text raises JsonException.
    static JObjectPtr Parse(std::string_view json);
    // The parsed object, or a new empty object on any failure or when the text holds another kind.
    static JObjectPtr OptParse(std::string_view json);
    // The parsed object, or def.
    static JObjectPtr OptParse(std::string_view json, JObjectPtr def);

    int Count() const override { return static_cast<int>(members_.size()); }
    // Index access reads and writes the member whose name is the index's decimal text.
    JTokenPtr GetItem(int index) const override;
    void SetItem(int index, JTokenPtr value) override;
    // The member, or a new JNone named after it (never raises).
    JTokenPtr GetItem(std::string_view name) const override;
    // Adds or replaces in place; nullptr is stored as a new JNull. Sets the value's Name.
    void SetItem(std::string_view name, JTokenPtr value) override;

    void Add(std::string_view name, JTokenPtr value) { SetItem(name, std::move(value)); }
    template <class T>
    requires(!std::is_convertible_v<const T&, JTokenPtr>) void Add(std::string_view name, const T& value) {
        SetItem(name, JToken::Create(value));
    }
    // Tells whether a member was removed.
    bool Remove(std::string_view name);
    // Member names in order.
    std::vector<std::string> Keys() const;

    MemberIterator begin() const { return MemberIterator(members_.begin()); }
    MemberIterator end() const { return MemberIterator(members_.end()); }
    const JTokenPtr& TokenAt(int index) const override { return members_[static_cast<std::size_t>(index)].value; }

    JObjectPtr AsObject() const override { return static_pointer_cast<JObject>(Self()); }
    JObjectPtr GetObject() const override { return AsObject(); }
    using JToken::OptObject;
    JObjectPtr OptObject(JObjectPtr) const override { return AsObject(); }

    void Write(JsonWriter& writer) const override;

private:
    friend class JsonReader;

    // An object of a document being read, its members in the document's arena.
    explicit JObject(detail::JAllocator<char> storage) noexcept : JCollection(JType::Object), members_(storage) {}

    int Find(std::string_view name, std::size_t hash) const;
    // Stores under key: a copy of it, or (borrowed, for the reader) the bytes themselves, which lie
    // in the arena that holds this object and the value.
    void Put(std::string_view key, JTokenPtr value, bool borrowed = false);
    // Room for `count` members, their index sized for them up front when they will need one.
    void Reserve(std::size_t count);
    void Reindex(std::size_t size = 32);

    Members members_;
    // Open-addressing table of member positions + 1, built once the object is large enough that a
    // linear search costs more than hashing.
    std::vector<int32_t> index_;
};

}  // namespace VelmoPlugin::inline Data::inline Json
