// SPDX-License-Identifier: MIT
#pragma once
// How the engine, the game and the players read an address's scheme: one rule for all, so
// that what one part accepts the others read the same way.

#include <string>
#include <string_view>

namespace engine {

// An address split at its first "://".
struct Url {
    std::string scheme; // in lower case; empty when the address has none
    std::string rest;   // what follows the "://"; empty when there is no scheme
};

// Splits `url` at its first "://". What stands before it is the scheme when it is a letter
// followed by letters, digits, "+", "-" or "." (RFC 3986), compared without regard to case;
// anything else there, or no "://" at all, means the address has no scheme.
Url splitUrl(std::string_view url);

} // namespace engine
