// SPDX-License-Identifier: MIT
#include "HeadlessBackend.h"

#include <cstdio>

namespace engine {

// Echoes log lines to standard error, passing the length because a string_view may lack a
// terminating null.
void HeadlessBackend::log(std::string_view line) {
    if (echo_)
        std::fprintf(stderr, "plumtwiggle: %.*s\n", static_cast<int>(line.size()), line.data());
}

} // namespace engine
