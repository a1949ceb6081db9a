// SPDX-License-Identifier: MIT
// Fuzzes the promotion documents' reader, Promotion::getData. The first byte gives the length
// of the field name (0 to 15) that the next bytes hold; the rest is the document. Besides the
// sanitizers it checks that
//   - every value is a piece of the document, and the values come in document order;
//   - no value holds the closing tag that ends it;
//   - the result equals that of a plain reference reading, written independently below.

#include "crosspromo/Promotion.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const char* what, std::string_view field, std::string_view text) {
    std::fprintf(stderr, "getdata_fuzz: %s (field \"%.*s\", %zu bytes of text)\n", what,
                 static_cast<int>(field.size()), field.data(), text.size());
    std::abort();
}

bool at(std::string_view text, std::size_t i, std::string_view piece) {
    return i + piece.size() <= text.size() &&
           std::memcmp(text.data() + i, piece.data(), piece.size()) == 0;
}

// Position by position: find "<" + field, skip to the next ">", take everything up to the
// next "</" + field, go on from there.
std::vector<std::string> reference(std::string_view text, std::string_view field) {
    const std::string open = std::string("<").append(field);
    const std::string close = std::string("</").append(field);
    std::vector<std::string> values;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!at(text, i, open)) {
            ++i;
            continue;
        }
        std::size_t j = i + open.size();
        while (j < text.size() && text[j] != '>')
            ++j;
        if (j >= text.size())
            return values;
        std::size_t k = j + 1;
        while (k < text.size() && !at(text, k, close))
            ++k;
        if (k >= text.size())
            return values;
        values.emplace_back(text.substr(j + 1, k - j - 1));
        i = k;
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t fieldLength = std::min<std::size_t>(data[0] % 16, size - 1);
    const std::string_view field(reinterpret_cast<const char*>(data + 1), fieldLength);
    const std::string_view text(reinterpret_cast<const char*>(data + 1 + fieldLength),
                                size - 1 - fieldLength);

    const std::vector<std::string> values = Promotion::getData(text, field);
    const std::string close = std::string("</").append(field);
    std::size_t cursor = 0;
    for (const std::string& value : values) {
        const std::size_t found = text.find(value, cursor);
        if (found == std::string_view::npos)
            fail("a value that is not in the document after the one before", field, text);
        cursor = found + value.size();
        if (value.find(close) != std::string::npos)
            fail("a value that holds its closing tag", field, text);
    }
    if (values != reference(text, field))
        fail("the values differ from the reference reading", field, text);
    return 0;
}
