// SPDX-License-Identifier: MIT
#include "engine/Ref.h"

#include <cassert>

namespace engine {

namespace {
std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}
} // namespace

Ref::~Ref() = default;

std::weak_ptr<void> Ref::lifeToken() {
    if (!life_)
        life_ = std::make_shared<char>(0);
    return life_;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* object) {
    pool().push_back(object);
}

void AutoreleasePool::drain() {
    // Releasing can free objects whose destructors autorelease others: index, do not iterate.
    auto& objects = pool();
    for (std::size_t i = 0; i < objects.size(); ++i)
        objects[i]->release();
    objects.clear();
}

std::size_t AutoreleasePool::pending() {
    return pool().size();
}

} // namespace engine
