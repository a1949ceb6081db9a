// SPDX-License-Identifier: MIT
#include "engine/Url.h"

namespace engine {

namespace {
// Splits a URL at its first "://" into a lower-cased scheme and the rest as written; a missing,
// empty or malformed scheme gives a default Url.
bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool schemeCharacter(char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
} // namespace

Url splitUrl(std::string_view url) {
    const std::size_t end = url.find("://");
    if (end == std::string_view::npos || end == 0 || !letter(url.front()))
        return {};
    Url parts;
    for (const char c : url.substr(0, end)) {
        if (!schemeCharacter(c))
            return {};
        parts.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    parts.rest = url.substr(end + 3);
    return parts;
}

} // namespace engine
