// SPDX-License-Identifier: MIT
#include "ActionStorage.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Slots not handed out stay poisoned, so the address sanitizer still reports an action used
// after its last release (until its slot is taken again).
#define PT_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define PT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define PT_POISON(p, n) ((void)(p), (void)(n))
#define PT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {
// Chunks are aligned to their size, so a slot finds its chunk's header by masking its address.
constexpr std::size_t kChunkBytes = 64 * 1024;
} // namespace

// The alignment makes the header's size a multiple of 16, so the first slot behind it, and with it
// every later one, lies on a 16-byte boundary.
struct alignas(16) ActionStorage::Chunk {
    ActionStorage* owner;
    std::size_t live; // slots of this chunk handed out
};

ActionStorage& ActionStorage::current() {
    if (Engine::exists())
        return Engine::current().actions().storage();
    // Never abandoned: actions made without an engine may be released at any time.
    static ActionStorage* const detached = new ActionStorage();
    return *detached;
}

ActionStorage::~ActionStorage() {
    for (Chunk* chunk : chunks_)
        freeChunk(chunk);
}

void* ActionStorage::allocate(std::size_t size) {
    const std::size_t bytes = slotSize(size);
    if (bytes > kLargestSlot)
        return ::operator new(size);
    ++live_;
    // One list per slot size: a request of 40 bytes is rounded up to 48 and uses list 48 / 16 - 1
    // = 2.
    FreeSlot*& head = free_[bytes / kGrain - 1];
    if (head) {
        FreeSlot* slot = head;
        // Must come before the read of slot->next, as the link lies inside the poisoned slot.
        PT_UNPOISON(slot, bytes);
        head = slot->next;
        auto* chunk =
            reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kChunkBytes - 1));
        ++chunk->live;
        return slot;
    }
    return carve(bytes);
}

void* ActionStorage::carve(std::size_t bytes) {
    // When the newest chunk has too little room, its tail is left unused and a new chunk is begun.
    if (static_cast<std::size_t>(bumpEnd_ - bump_) < bytes) {
        void* memory = ::operator new (kChunkBytes, std::align_val_t{kChunkBytes});
        auto* chunk = new (memory) Chunk{this, 0};
        chunks_.push_back(chunk);
        bump_ = static_cast<char*>(memory) + sizeof(Chunk);
        bumpEnd_ = static_cast<char*>(memory) + kChunkBytes;
        PT_POISON(bump_, static_cast<std::size_t>(bumpEnd_ - bump_));
    }
    void* slot = bump_;
    bump_ += bytes;
    PT_UNPOISON(slot, bytes);
    // bump_ points into the chunk added last, so the count belongs to the back of the list.
    ++chunks_.back()->live;
    return slot;
}

void ActionStorage::deallocate(void* slot, std::size_t size) {
    const std::size_t bytes = slotSize(size);
    if (bytes > kLargestSlot) {
        ::operator delete(slot);
        return;
    }
    auto* chunk =
        reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kChunkBytes - 1));
    chunk->owner->release(chunk, slot, bytes);
}

// After abandon, slots are no longer kept for reuse: a chunk is freed with its last slot, and the
// storage deletes itself with its last chunk. Nothing may touch the storage after this returns in
// that state.
void ActionStorage::release(Chunk* chunk, void* slot, std::size_t bytes) {
    assert(live_ > 0 && chunk->live > 0);
    --live_;
    --chunk->live;
    if (abandoned_) {
        if (chunk->live == 0) {
            chunks_.erase(std::find(chunks_.begin(), chunks_.end(), chunk));
            freeChunk(chunk);
            if (chunks_.empty())
                delete this;
        }
        return;
    }
    FreeSlot*& head = free_[bytes / kGrain - 1];
    // The link is written into the slot itself, so it has to happen before the slot is poisoned.
    head = new (slot) FreeSlot{head};
    PT_POISON(slot, bytes);
}

// The caller must drop its pointer and allocate nothing more from here: with no live slots the
// storage is deleted before this returns.
void ActionStorage::abandon() {
    abandoned_ = true;
    std::erase_if(chunks_, [this](Chunk* chunk) {
        if (chunk->live > 0)
            return false;
        freeChunk(chunk);
        return true;
    });
    if (chunks_.empty())
        delete this;
}

void ActionStorage::freeChunk(Chunk* chunk) {
    // The whole block is unpoisoned first, since the heap may hand the same memory to other code.
    PT_UNPOISON(chunk, kChunkBytes);
    ::operator delete (chunk, std::align_val_t{kChunkBytes});
}

} // namespace engine
