// SPDX-License-Identifier: MIT
// LD_PRELOAD helper for player_memory.py: the in-use heap of the player it is loaded into, on
// request, always at the same point of a frame. PT_HEAP_PROBE names a folder holding two FIFOs,
// `ask` and `answer`; for each byte read from `ask`, the next SDL_RenderPresent (taken over
// here, then passed on) reads malloc's statistics once the frame is shown, and "IN_USE MAPPED\n"
// (bytes: in-use chunks over all arenas and mmapped chunks, from mallinfo2) goes to `answer`.
// Sampled at any moment, the heap would swing by a frame's passing buffers (2.6 MB).

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Never destroyed: the thread may still wait on them while the player exits.
std::mutex& mutex = *new std::mutex;
std::condition_variable& sampled = *new std::condition_variable;
bool wanted = false;
struct mallinfo2 sample;

void answerRequests(std::string folder) {
    FILE* ask = std::fopen((folder + "/ask").c_str(), "r");
    FILE* answer = ask ? std::fopen((folder + "/answer").c_str(), "w") : nullptr;
    if (!answer) {
        std::fprintf(stderr, "heap_probe: cannot open the FIFOs in %s\n", folder.c_str());
        return;
    }
    while (std::fgetc(ask) != EOF) {
        std::unique_lock lock(mutex);
        wanted = true;
        sampled.wait(lock, [] { return !wanted; });
        std::fprintf(answer, "%zu %zu\n", sample.uordblks, sample.hblkhd);
        std::fflush(answer);
    }
}

__attribute__((constructor)) void startProbe() {
    if (const char* folder = std::getenv("PT_HEAP_PROBE"))
        std::thread(answerRequests, std::string(folder)).detach();
}

} // namespace

extern "C" void SDL_RenderPresent(void* renderer) {
    using Present = void (*)(void*);
    static const auto present = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    present(renderer);
    std::lock_guard lock(mutex);
    if (wanted) {
        sample = mallinfo2();
        wanted = false;
        sampled.notify_one();
    }
}
