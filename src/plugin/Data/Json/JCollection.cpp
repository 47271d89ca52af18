#include "plugin/Data/Json/JCollection.h"

#include <vector>

namespace VelmoPlugin::inline Data::inline Json {
namespace {

// Containers nested deeper than this hand their children to the outermost dying container.
constexpr int kReleaseDepth = JToken::MaxDepth + 64;

thread_local int tReleaseDepth = 0;
// Created on demand so that no thread-local destructor order matters at exit.
thread_local std::vector<JTokenPtr>* tDeferred = nullptr;

}  // namespace

JCollection::ReleaseGuard::ReleaseGuard() noexcept : deep_(tReleaseDepth >= kReleaseDepth) { ++tReleaseDepth; }

JCollection::ReleaseGuard::~ReleaseGuard() {
    if (--tReleaseDepth != 0 || !tDeferred) return;
    ++tReleaseDepth;  // children released below must not start another drain
    while (!tDeferred->empty()) {
        JTokenPtr child = std::move(tDeferred->back());
        tDeferred->pop_back();
        child.reset();  // may defer grandchildren into the same list
    }
    delete tDeferred;
    tDeferred = nullptr;
    --tReleaseDepth;
}

void JCollection::Defer(JTokenPtr&& child) {
    if (!tDeferred) tDeferred = new std::vector<JTokenPtr>();
    tDeferred->push_back(std::move(child));
}

int32_t JCollection::GetHashCode() const { return JToken::GetHashCode(); }

}  // namespace VelmoPlugin::inline Data::inline Json
