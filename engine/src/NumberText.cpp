// SPDX-License-Identifier: MIT
#include "engine/NumberText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace engine {

namespace {

// The fewest significant digits that read back as `value`, in printf's %e form.
template <typename Number> std::string shortestScientific(Number value) {
    char text[64];
    // Seventeen significant digits bring back every finite double, so the last pass is good enough
    // without a further check.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
        // A float is read back as a float: 0.1f passes with one digit, while comparing as double
        // would demand many more.
        const bool readsBack = std::is_same_v<Number, float>
                                   ? std::strtof(text, nullptr) == static_cast<float>(value)
                                   : std::strtod(text, nullptr) == static_cast<double>(value);
        if (readsBack)
            break;
    }
    return text;
}

// The same number in printf's %f form with as many decimals as those digits need: integral
// parts come out whole ("71696544"), as to_chars writes them.
std::string fixedFrom(const std::string& scientific, double value) {
    const auto e = scientific.find('e');
    const auto point = scientific.find('.');
    // "1.25e+01" has its point at 1 and its e at 4, giving 3 digits; "7e+05" has no point and
    // counts as 1.
    const int digits = point == std::string::npos || point > e ? 1 : static_cast<int>(e - point);
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    char text[400];
    // For 1.25e+01 this is 3 - 1 - 1 = 1 decimal, "12.5". For 7e+05 it is -5, raised to 0, giving
    // "700000".
    std::snprintf(text, sizeof text, "%.*f", std::max(0, digits - 1 - exponent), value);
    return text;
}

template <typename Number> std::string byPrintf(Number value) {
    // Minus zero equals zero, so only signbit can tell them apart.
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";
    const std::string scientific = shortestScientific(value);
    const std::string fixed = fixedFrom(scientific, static_cast<double>(value));
    // A tie goes to the fixed form: 10000 stays "10000" against "1e+04", but 100000 becomes
    // "1e+05".
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

template <typename Number> std::string shortest(Number value) {
#if defined(__cpp_lib_to_chars)
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating null, so the end comes from its result.
    return std::string(text, result.ptr);
#else
    return byPrintf(value);
#endif
}

} // namespace

std::string shortestText(double value) {
    return shortest(value);
}
// A separate overload, since widening to double first would print digits the float does not need.
std::string shortestText(float value) {
    return shortest(value);
}
std::string shortestTextByPrintf(double value) {
    return byPrintf(value);
}
std::string shortestTextByPrintf(float value) {
    return byPrintf(value);
}

std::optional<double> readDouble(std::string_view text) {
    if (text.empty())
        return std::nullopt;
#if defined(__cpp_lib_to_chars)
    double out = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be the number: "12px" stops at the p and is refused, as is a value out
    // of range.
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return out;
#else
    // strtod also takes leading blanks, a "+" and hexadecimal, which from_chars refuses.
    const char first = text.front();
    if (!(first == '-' || first == '.' || (first >= '0' && first <= '9')))
        return std::nullopt;
    for (char c : text)
        if (c == 'x' || c == 'X')
            return std::nullopt;
    // strtod needs a terminating null, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    // strtod leaves errno alone on success, so an old ERANGE would reject a good number.
    errno = 0;
    const double out = std::strtod(copy.c_str(), &end);
    if (errno == ERANGE || end != copy.c_str() + copy.size())
        return std::nullopt;
    return out;
#endif
}

} // namespace engine
