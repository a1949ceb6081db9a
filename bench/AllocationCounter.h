// SPDX-License-Identifier: MIT
#pragma once
// Counts heap allocations made through operator new while counting is switched on. Replaces
// the global operators new and delete, so include it in exactly one file per program.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {

// A scope object raises a process-wide flag, and the replaced forms of operator new check it
// before adding one to a shared running total; the scope then reports how far that total has grown
// since it began. Memory comes from malloc or aligned_alloc, both of which pair with free, so the
// forms of delete need no bookkeeping. The flag is shared by all threads, so allocations made on
// other threads during a scope are counted too.
inline std::atomic<bool> g_countAllocations{false};
inline std::atomic<std::uint64_t> g_allocations{0};

// Counts the allocations made between construction and count().
class AllocationScope {
public:
    // The total is never reset, so the scope remembers where it stood: with 40 at the start and 43
    // now, count() gives 3.
    AllocationScope() : start_(g_allocations.load(std::memory_order_relaxed)) {
        g_countAllocations.store(true, std::memory_order_relaxed);
    }
    // Clears the flag outright instead of restoring its earlier value, so scopes must not nest or
    // overlap: the first to end stops the counting for both.
    ~AllocationScope() { g_countAllocations.store(false, std::memory_order_relaxed); }
    // A copy's destructor would switch counting off while the original is still in use.
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;
    std::uint64_t count() const { return g_allocations.load(std::memory_order_relaxed) - start_; }

private:
    std::uint64_t start_;
};

namespace detail {
// Runs before the memory is requested, so a failed attempt counts as well.
inline void noteAllocation() {
    if (g_countAllocations.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}
inline void* allocate(std::size_t size) noexcept {
    noteAllocation();
    // malloc(0) may return null, which orThrow would take for exhaustion; one byte gives a
    // zero-sized new a real address.
    return std::malloc(size ? size : 1);
}
inline void* allocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    noteAllocation();
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + align - 1) / align * align;
    // Size 20 with alignment 16 becomes 35 / 16 * 16 = 32; size 0 rounds to 0 and takes one full
    // alignment unit instead.
    return std::aligned_alloc(align, rounded ? rounded : align);
}
inline void* orThrow(void* p) {
    if (!p)
        throw std::bad_alloc();
    return p;
}
} // namespace detail

} // namespace bench

// Kept out of line: GCC otherwise sees malloc'd memory reach free through inlined pairs of
// these and warns of a mismatch.
#define PT_REPLACEMENT [[gnu::noinline]]

PT_REPLACEMENT void* operator new(std::size_t size) {
    return bench::detail::orThrow(bench::detail::allocate(size));
}
PT_REPLACEMENT void* operator new[](std::size_t size) {
    return bench::detail::orThrow(bench::detail::allocate(size));
}
// The nothrow forms skip orThrow, so the caller receives null on failure.
PT_REPLACEMENT void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return bench::detail::allocate(size);
}
PT_REPLACEMENT void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return bench::detail::allocate(size);
}
PT_REPLACEMENT void* operator new(std::size_t size, std::align_val_t alignment) {
    return bench::detail::orThrow(bench::detail::allocateAligned(size, alignment));
}
PT_REPLACEMENT void* operator new[](std::size_t size, std::align_val_t alignment) {
    return bench::detail::orThrow(bench::detail::allocateAligned(size, alignment));
}
PT_REPLACEMENT void* operator new(std::size_t size, std::align_val_t alignment,
                                  const std::nothrow_t&) noexcept {
    return bench::detail::allocateAligned(size, alignment);
}
PT_REPLACEMENT void* operator new[](std::size_t size, std::align_val_t alignment,
                                    const std::nothrow_t&) noexcept {
    return bench::detail::allocateAligned(size, alignment);
}

// free ignores null, so deleting a null pointer does nothing.
PT_REPLACEMENT void operator delete(void* p) noexcept {
    std::free(p);
}
PT_REPLACEMENT void operator delete[](void* p) noexcept {
    std::free(p);
}
// The language calls the nothrow deletes itself when a constructor throws after a nothrow new.
PT_REPLACEMENT void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
PT_REPLACEMENT void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
// The size goes unused because free needs only the pointer.
PT_REPLACEMENT void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
PT_REPLACEMENT void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// Memory from aligned_alloc is released by plain free, so the alignment can be ignored.
PT_REPLACEMENT void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
PT_REPLACEMENT void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
PT_REPLACEMENT void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
PT_REPLACEMENT void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
PT_REPLACEMENT void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
PT_REPLACEMENT void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

#undef PT_REPLACEMENT
