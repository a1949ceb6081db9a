// SPDX-License-Identifier: MIT
#pragma once
// Where actions live: slots carved from large chunks in the order actions are created, so the
// action manager's pass over a node's actions (and a composite's parts, created just before
// it) walks memory forwards instead of hopping between heap objects. Freed slots are kept per
// size for the next action of that size.
//
// Each action manager has its storage. An action may outlive its manager (a RefPtr held
// anywhere): the storage then lets go of each chunk when its last action goes, and of itself
// with its last chunk.

#include <array>
#include <cstddef>
#include <vector>

namespace engine {

class ActionStorage {
public:
    ActionStorage() = default;
    ActionStorage(const ActionStorage&) = delete;
    ActionStorage& operator=(const ActionStorage&) = delete;

    // The storage of the running engine's action manager; without an engine, one kept for the
    // process.
    static ActionStorage& current();

    void* allocate(std::size_t size);
    // Gives a slot back to the storage that handed it out, which may be another engine's.
    static void deallocate(void* slot, std::size_t size);

    // The manager's end: the storage goes once its last action has gone.
    void abandon();

    // Slots handed out and not yet given back (for tests).
    std::size_t liveSlots() const { return live_; }

private:
    struct Chunk;
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kLargestSlot = 512; // larger objects come from the heap
    static constexpr std::size_t kClasses = kLargestSlot / kGrain;

    ~ActionStorage();
    static std::size_t slotSize(std::size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }
    void* carve(std::size_t bytes);
    void release(Chunk* chunk, void* slot, std::size_t bytes);
    void freeChunk(Chunk* chunk);

    struct FreeSlot {
        FreeSlot* next;
    };
    std::array<FreeSlot*, kClasses> free_{};
    std::vector<Chunk*> chunks_;
    char* bump_ = nullptr; // the rest of the newest chunk
    char* bumpEnd_ = nullptr;
    std::size_t live_ = 0;
    bool abandoned_ = false;
};

} // namespace engine
