// SPDX-License-Identifier: MIT
#include "bridge/ModifiedUtf8.h"

#include <cstdint>

namespace bridge {

namespace {

// Rewrites JNI's modified UTF-8 as standard UTF-8 in one pass, reading each position through a
// bounds-checked byte lookup that gives 0 past the end, so truncated sequences simply fail to
// match. Only C0 80 and a high surrogate directly followed by a low one are changed.
unsigned byteAt(std::string_view text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
}

bool isContinuation(unsigned b) {
    return (b & 0xC0) == 0x80;
}

// The surrogate half encoded at `i` as ED xx xx, or 0; `high` picks D800-DBFF or DC00-DFFF.
std::uint32_t surrogateAt(std::string_view text, std::size_t i, bool high) {
    const unsigned second = byteAt(text, i + 1);
    const unsigned lo = high ? 0xA0 : 0xB0;
    if (byteAt(text, i) != 0xED || second < lo || second > lo + 0x0F ||
        !isContinuation(byteAt(text, i + 2)))
        return 0;
    // ED A0 BD gives D83D and ED B8 80 gives DE00. A real half is at least D800, so 0 is free to
    // mean none.
    return 0xD000u | ((second & 0x3Fu) << 6) | (byteAt(text, i + 2) & 0x3Fu);
}

} // namespace

std::string fromModifiedUtf8(std::string_view text) {
    std::string out;
    // Output is never longer than input: two bytes become one, six become four.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (byteAt(text, i) == 0xC0 && byteAt(text, i + 1) == 0x80) {
            out.push_back('\0');
            i += 2;
            continue;
        }
        const std::uint32_t high = surrogateAt(text, i, true);
        const std::uint32_t low = high ? surrogateAt(text, i + 3, false) : 0;
        if (high && low) {
            // D83D and DE00 give 10000 + F400 + 200 = 1F600 (hex), written as F0 9F 98 80.
            const std::uint32_t code = 0x10000u + ((high - 0xD800u) << 10) + (low - 0xDC00u);
            out.push_back(static_cast<char>(0xF0u | (code >> 18)));
            out.push_back(static_cast<char>(0x80u | ((code >> 12) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | ((code >> 6) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | (code & 0x3Fu)));
            i += 6;
            continue;
        }
        out.push_back(text[i]);
        ++i;
    }
    return out;
}

} // namespace bridge
