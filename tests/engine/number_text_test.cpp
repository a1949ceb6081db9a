// SPDX-License-Identifier: MIT
#include "engine/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace {

// Checks that the engine's number-to-text code writes the same characters as std::to_chars, and
// that its reader takes a whole text or nothing. The reference text comes from byToChars, which
// both writing tests compare against: first over chosen values, then over generated bit patterns.
// It is a template because the shortest text depends on the type: 0.1f is "0.1" as a float but
// "0.10000000149011612" once widened to double. The reading test stands apart and compares with
// listed results.
template <typename Number> std::string byToChars(Number value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the end of the text has to come from result.ptr.
    return std::string(text, result.ptr);
}

// A web page's C++ library has no floating-point to_chars: its printf-built text must be the
// same, or its logs and the bridge's messages would differ from the native build's.
TEST(NumberText, ThePrintfFormIsToCharsForChosenNumbers) {
    // Many of these sit where to_chars switches between its two notations. It takes the shorter
    // one and plain digits on a tie: 100000 becomes "1e+05", while 1200000 stays "1200000" because
    // "1.2e+06" is just as long.
    const double doubles[] = {0.1,
                              2,
                              -0,
                              0,
                              1e300,
                              1.5e-7,
                              100000,
                              1200000,
                              123456,
                              0.001,
                              1e-5,
                              1e21,
                              1e22,
                              3.14159,
                              -2.5,
                              1.0 / 3,
                              16.7,
                              0.016666666666666666,
                              640,
                              960,
                              4.9e-324,
                              1.7976931348623157e308,
                              5e-324,
                              1e15,
                              123456789012345680.0,
                              0.000123};
    for (double value : doubles) {
        SCOPED_TRACE(byToChars(value));
        EXPECT_EQ(engine::shortestTextByPrintf(value), byToChars(value));
        EXPECT_EQ(engine::shortestText(value), byToChars(value));
    }
    // Kept as floats down to the call, so that the float overload is tested; the list includes the
    // largest float and the smallest one above zero.
    const float floats[] = {0.1f,   2.0f,      16.7f,      0.033333335f, 1e-7f,  3.4028235e38f,
                            1e-45f, 100000.0f, 1200000.0f, 0.3f,         479.5f, -12.25f};
    for (float value : floats) {
        SCOPED_TRACE(byToChars(value));
        EXPECT_EQ(engine::shortestTextByPrintf(value), byToChars(value));
    }
}

// The same over a spread of bit patterns: every exponent, odd mantissas.
TEST(NumberText, ThePrintfFormIsToCharsAcrossTheRange) {
    // A fixed start makes each run test the same patterns, so a difference can be reproduced.
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    int differences = 0;
    // Stops soon after five differences, so that a broken conversion does not flood the output.
    for (int i = 0; i < 20000 && differences < 5; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        double d = 0;
        std::memcpy(&d, &state, sizeof d);
        float f = 0;
        // The upper half is used because the low bits of such a generator repeat after short
        // periods.
        const auto bits = static_cast<std::uint32_t>(state >> 32);
        std::memcpy(&f, &bits, sizeof f);
        // Patterns with all exponent bits set are infinities or NaNs and are left out.
        if (std::isfinite(d) && engine::shortestTextByPrintf(d) != byToChars(d)) {
            ++differences;
            ADD_FAILURE() << byToChars(d) << " came out as " << engine::shortestTextByPrintf(d);
        }
        if (std::isfinite(f) && engine::shortestTextByPrintf(f) != byToChars(f)) {
            ++differences;
            ADD_FAILURE() << byToChars(f) << " (float) came out as "
                          << engine::shortestTextByPrintf(f);
        }
    }
}

TEST(NumberText, ReadsAWholeNumberOrNothing) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // The refused texts include a good number followed by junk, a leading space or plus sign, and
    // 1e400, which no double can hold.
    const Case cases[] = {{"1.5", 1.5},
                          {"-0.25", -0.25},
                          {"1e3", 1000},
                          {".5", 0.5},
                          {"", std::nullopt},
                          {"1.5x", std::nullopt},
                          {" 1", std::nullopt},
                          {"+1", std::nullopt},
                          {"1e400", std::nullopt},
                          {"0x10", std::nullopt},
                          {"abc", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::readDouble(c.text), c.value);
    }
}

} // namespace
