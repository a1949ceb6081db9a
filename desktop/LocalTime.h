#pragma once
// The local time now as text, for the names of the files the player saves.

#include <ctime>
#include <string>

namespace desktop {

// `format` as std::strftime reads it (the compiler checks it); the text must stay under 64
// characters.
__attribute__((format(strftime, 1, 0))) inline std::string localTimeText(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // The callers' formats are checked where they are written (the attribute above).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
#pragma GCC diagnostic pop
    return std::string(text, length);
}

} // namespace desktop
