// SPDX-License-Identifier: MIT
#pragma once
// Numbers to and from text, the same on every C++ library: the logs and the bridge's messages
// must read the same in a web page as natively, and a web page's C++ library has no
// std::to_chars or std::from_chars for floating point.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The shortest text that reads back as the same number, as std::to_chars(first, last, value)
// writes it: fixed or scientific, whichever is shorter, fixed on a tie ("0.1", "2", "1e+300",
// "1.5e-07"). Not for infinities or NaN.
std::string shortestText(double value);
std::string shortestText(float value);

// The same built from printf alone: what the two above are without std::to_chars.
std::string shortestTextByPrintf(double value);
std::string shortestTextByPrintf(float value);

// The whole of `text` as a double, correctly rounded ("1e400" and "abc" give nothing).
std::optional<double> readDouble(std::string_view text);

} // namespace engine
