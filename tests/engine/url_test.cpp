// SPDX-License-Identifier: MIT
#include "engine/Url.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct UrlCase {
    const char* why;
    std::string url;
    // Expected in lower case whatever the input's case, as "HtTpS" gives "https".
    std::string scheme; // "" when the address has no scheme
    std::string rest;
};

// The feed client once took anything before "://" as the scheme, the transfers only a letter
// followed by letters, digits, "+", "-" and ".", and the desktop opener knew three prefixes.
const UrlCase kUrlCases[] = {
    {"plain", "https://a.example/x", "https", "a.example/x"},
    {"case is ignored in the scheme only", "HtTpS://A.example/X", "https", "A.example/X"},
    {"digits, plus, minus and dot after the first letter", "a1+b-c.d://x", "a1+b-c.d", "x"},
    {"a one-letter scheme", "x://y", "x", "y"},
    {"nothing after the scheme", "http://", "http", ""},
    {"split at the first separator", "http://a.example/?next=ftp://b", "http",
     "a.example/?next=ftp://b"},
    {"three slashes keep the path's own", "file:///pictures/a.png", "file", "/pictures/a.png"},
    {"a leading digit", "1http://x", "", ""},
    {"a leading plus", "+http://x", "", ""},
    {"a leading minus", "-http://x", "", ""},
    {"a leading dot", ".http://x", "", ""},
    {"a space inside", "ht tp://x", "", ""},
    {"an underscore inside", "ht_tp://x", "", ""},
    {"a byte past ASCII", "h\xc3\xa9://x", "", ""},
    {"a slash before the separator is a path", "a/b://x", "", ""},
    {"a colon before the separator", "http:x://y", "", ""},
    {"an empty scheme", "://x", "", ""},
    {"one slash only", "http:/x", "", ""},
    {"no separator", "mailto:a@example.org", "", ""},
    {"empty", "", "", ""},
};

TEST(Url, SchemeIsALetterThenLettersDigitsPlusMinusOrDot) {
    for (const UrlCase& c : kUrlCases) {
        const engine::Url parts = engine::splitUrl(c.url);
        // The row's reason and address are printed with a mismatch, because the loop sets no trace
        // of its own.
        EXPECT_EQ(parts.scheme, c.scheme) << c.why << ": " << c.url;
        EXPECT_EQ(parts.rest, c.rest) << c.why << ": " << c.url;
    }
}

} // namespace
