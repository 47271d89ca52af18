#include "platform/render/RenderWorld.h"

#include <algorithm>

namespace platform {

namespace {
template <class T>
void eraseOne(std::vector<T*>& v, T* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);  // keeps the order: cameras of equal depth draw in attach order
}
}  // namespace

RenderWorld::~RenderWorld() = default;

void RenderWorld::remove(MeshRenderer* r) { eraseOne(renderers_, r); }
void RenderWorld::remove(Camera* c) { eraseOne(cameras_, c); }
void RenderWorld::remove(DirectionalLight* l) { eraseOne(lights_, l); }

}  // namespace platform
