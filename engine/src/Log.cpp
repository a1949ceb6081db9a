// SPDX-License-Identifier: MIT
#include "engine/Log.h"

#include "engine/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace engine {

namespace {
// Passes each message to a replaceable sink, stderr by default, then to the trace; logf formats
// its text and hands it to log.
std::function<void(std::string_view)>& platformLog() {
    static std::function<void(std::string_view)> sink = [](std::string_view text) {
        std::fprintf(stderr, "plumtwiggle: %.*s\n", static_cast<int>(text.size()), text.data());
    };
    return sink;
}
} // namespace

void setPlatformLog(std::function<void(std::string_view)> sink) {
    platformLog() = std::move(sink);
}

void log(std::string_view text) {
    // An empty sink mutes only this output; the trace still gets the text.
    if (auto& sink = platformLog())
        sink(text);
    trace("log", {{"text", text}});
}

void logf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its va_list, so the writing pass needs another.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Length 3 takes 4 bytes with the terminator, which the view drops; a negative length logs
    // empty text.
    std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    log(std::string_view(text.data(), text.size() - 1));
}

} // namespace engine
