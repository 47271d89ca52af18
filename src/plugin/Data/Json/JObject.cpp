/*
 * Keeps members in a vector in insertion order and finds them by linear search or, once the object
 * is large, through a hash table of positions. Put, Remove, Reserve and Find share the vector and
 * the table: an empty table means linear search, while a non-empty one must cover every member, so
 * changes extend, rebuild or drop it. Parsing runs through JsonReader, and the Opt forms replace a
 * failure with a fallback.
 */
#include "plugin/Data/Json/JObject.h"

#include <exception>
#include <functional>

#include "plugin/Data/Json/JsonReader.h"
#include "plugin/Data/Json/JsonWriter.h"

namespace VelmoPlugin::inline Data::inline Json {
namespace {

// Below this many members a linear search beats hashing the name.
constexpr std::size_t kIndexFrom = 16;

std::size_t HashName(std::string_view name) noexcept { return std::hash<std::string_view>{}(name); }

}  // namespace

JObject::~JObject() {
    ReleaseGuard guard;
    if (guard.Deep())
        for (Member& member : members_) Defer(std::move(member.value));
    else
        ReleaseChildren(members_.begin(), members_.end(), [](Member& member) -> JTokenPtr& { return member.value; });
    // Emptied while the guard still lives; left to the implicit member destruction, this would
    // happen after the guard had ended its depth count.
    members_.clear();
}

JObjectPtr JObject::Parse(std::string_view json) {
    JTokenPtr token = JsonReader::Read(json);
    if (token && token->IsObject()) return static_pointer_cast<JObject>(token);
    return nullptr;
}

JObjectPtr JObject::OptParse(std::string_view json) {
    JObjectPtr object = OptParse(json, nullptr);
    return object ? object : MakeToken<JObject>();
}

JObjectPtr JObject::OptParse(std::string_view json, JObjectPtr def) {
    try {
        if (JObjectPtr object = Parse(json)) return object;
    } catch (const std::exception&) {}
    return def;
}

// The hash counts only when a table exists, so callers pass 0 otherwise.
int JObject::Find(std::string_view name, std::size_t hash) const {
    if (index_.empty()) {
        for (std::size_t i = 0; i < members_.size(); ++i)
            if (members_[i].key.View() == name) return static_cast<int>(i);
        return -1;
    }
    // The table size is a power of two, so the mask acts as a modulo. At most half the slots are
    // used, so probing always meets an empty slot and ends.
    const std::size_t mask = index_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int32_t entry = index_[slot];
        if (entry == 0) return -1;
        const Member& member = members_[static_cast<std::size_t>(entry - 1)];
        if (member.hash == hash && member.key.View() == name) return entry - 1;
    }
}

// size must be a power of two. Hashes are recomputed because members added before the table
// existed carry 0.
void JObject::Reindex(std::size_t size) {
    while (size < members_.size() * 2) size *= 2;
    index_.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& member = members_[i];
        member.hash = HashName(member.key.View());
        std::size_t slot = member.hash & mask;
        while (index_[slot] != 0) slot = (slot + 1) & mask;
        index_[slot] = static_cast<int32_t>(i + 1);
    }
}

void JObject::Reserve(std::size_t count) {
    members_.reserve(members_.size() + count);
    if (members_.size() + count < kIndexFrom) return;
    std::size_t size = 32;
    while (size < (members_.size() + count) * 2) size *= 2;
    // An existing table is not shrunk. Reserving 20 on an empty object gives 64 slots, since 32 is
    // below 40, and Put then uses the table from the first member.
    if (size > index_.size()) Reindex(size);
}

void JObject::Put(std::string_view key, JTokenPtr value, bool borrowed) {
    if (!value) value = MakeToken<JNull>();
    const std::size_t hash = index_.empty() ? 0 : HashName(key);
    const int at = Find(key, hash);
    if (borrowed)
        value->name_ = detail::JText::Borrow(key);
    else
        value->name_.Assign(key);
    // Replacing keeps the key, hash and position, so the table stays valid.
    if (at >= 0) {
        members_[static_cast<std::size_t>(at)].value = std::move(value);
        return;
    }
    members_.push_back(Member{borrowed ? detail::JText::Borrow(key) : detail::JText(key), std::move(value), hash});
    // The 16th member builds a table of 32 slots; the 17th needs 34, so it grows to 64. Reindex
    // already enters the new member.
    if (index_.empty() ? members_.size() >= kIndexFrom : members_.size() * 2 > index_.size()) {
        Reindex();
        return;
    }
    if (!index_.empty()) {
        const std::size_t mask = index_.size() - 1;
        std::size_t slot = hash & mask;
        while (index_[slot] != 0) slot = (slot + 1) & mask;
        index_[slot] = static_cast<int32_t>(members_.size());
    }
}

JTokenPtr JObject::GetItem(std::string_view name) const {
    const int at = Find(name, index_.empty() ? 0 : HashName(name));
    if (at >= 0) return members_[static_cast<std::size_t>(at)].value;
    // The placeholder is not added to the object.
    return MakeToken<JNone>(std::string(name));
}

void JObject::SetItem(std::string_view name, JTokenPtr value) { Put(name, std::move(value)); }

JTokenPtr JObject::GetItem(int index) const { return GetItem(std::string_view(std::to_string(index))); }

void JObject::SetItem(int index, JTokenPtr value) { Put(std::to_string(index), std::move(value)); }

bool JObject::Remove(std::string_view name) {
    const int at = Find(name, index_.empty() ? 0 : HashName(name));
    if (at < 0) return false;
    // Erasing shifts later members down by one, which makes their table entries stale.
    members_.erase(members_.begin() + at);
    if (members_.size() < kIndexFrom)
        index_.clear();
    else
        Reindex();
    return true;
}

std::vector<std::string> JObject::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(members_.size());
    for (const Member& member : members_) keys.emplace_back(member.key.View());
    return keys;
}

void JObject::Write(JsonWriter& writer) const {
    writer.BeginObject();
    // The name written comes from the value, whereas Find and Keys use the stored key.
    for (const Member& member : members_) {
        writer.WriteName(member.value->Name());
        member.value->Write(writer);
    }
    writer.EndObject();
}

}  // namespace VelmoPlugin::inline Data::inline Json
