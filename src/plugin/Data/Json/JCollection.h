#pragma once

// Common base of JObject and JArray: an enumerable container of tokens. Containers hold
// references: a stored token is shared, never copied. Two containers are equal only when they are
// the same container.

#include <cstddef>
#include <iterator>

#include "plugin/Data/Json/JToken.h"

namespace VelmoPlugin::inline Data::inline Json {

class JCollection : public JToken {
public:
    // Forward iterator over the tokens in order (members of an object, items of an array).
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = JTokenPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const JTokenPtr*;
        using reference = const JTokenPtr&;

        Iterator() = default;
        Iterator(const JCollection* owner, int index) : owner_(owner), index_(index) {}
        reference operator*() const { return owner_->TokenAt(index_); }
        pointer operator->() const { return &owner_->TokenAt(index_); }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const JCollection* owner_ = nullptr;
        int index_ = 0;
    };

    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, Count()); }

    bool Equals(const JToken& other) const override { return this == &other; }
    int32_t GetHashCode() const override;

    JCollectionPtr AsCollection() const override { return static_pointer_cast<JCollection>(Self()); }
    JCollectionPtr GetCollection() const override { return AsCollection(); }
    using JToken::OptCollection;
    JCollectionPtr OptCollection(JCollectionPtr) const override { return AsCollection(); }

    // The token at position index (0 <= index < Count()).
    virtual const JTokenPtr& TokenAt(int index) const = 0;

protected:
    explicit JCollection(JType type) noexcept : JToken(type) {}

    // Destroying a tree recurses through the containers' destructors; a tree built in code may be
    // far deeper than the reader allows. A container's destructor holds a ReleaseGuard: past a fixed
    // depth it hands its children to Defer, and the outermost dying container releases them later.
    class ReleaseGuard {
    public:
        ReleaseGuard() noexcept;
        ~ReleaseGuard();
        ReleaseGuard(const ReleaseGuard&) = delete;
        ReleaseGuard& operator=(const ReleaseGuard&) = delete;
        bool Deep() const noexcept { return deep_; }

    private:
        bool deep_;
    };
    static void Defer(JTokenPtr&& child);
};

}  // namespace VelmoPlugin::inline Data::inline Json
