// SPDX-License-Identifier: MIT
#pragma once
// The system's log line. Every line goes to the platform log and to the trace as a "log" event.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Writes one log line.
void log(std::string_view text);
// printf-style log line.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where log lines go besides the trace; the default writes them to standard error.
void setPlatformLog(std::function<void(std::string_view)> sink);

} // namespace engine
