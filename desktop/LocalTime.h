// SPDX-License-Identifier: MIT
#pragma once
// The names of the files the player saves for the user: F12's screenshots and the photos.

#include <ctime>
#include <string>

namespace desktop {

inline std::tm localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// "plumtwiggle-YYYY-MM-DD-HHMMSS" for `when`: one form for every saved file, whose names sort
// in the order they were taken and say which program made them among the user's pictures.
// The callers add ".png", with "-2", "-3", ... before it for more in the same second.
inline std::string savedFileStem(const std::tm& when) {
    char text[64];
    const std::size_t length =
        std::strftime(text, sizeof text, "plumtwiggle-%Y-%m-%d-%H%M%S", &when);
    return std::string(text, length);
}

} // namespace desktop
