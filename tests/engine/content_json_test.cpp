// SPDX-License-Identifier: MIT
#include "ContentJson.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <variant>

namespace {

namespace fs = std::filesystem;
using engine::content_json::parse;
using engine::content_json::ParseError;
using engine::content_json::parseQuickly;
using engine::content_json::parseWithJansson;
using engine::content_json::Value;

// Equal down to the bits of every number (so -0.0 is not 0.0) and the order of every key.
::testing::AssertionResult same(const Value& a, const Value& b, const std::string& at = "") {
    // Captures `at` by reference, so the message shows the place this call was given. The place is
    // an empty string for the document itself and grows by "/" and a key or an index at each level
    // down.
    auto differ = [&](const std::string& what) {
        return ::testing::AssertionFailure() << what << " differs at \"" << at << "\"";
    };
    // The kind goes first so that a mismatch is told as one of kind. The fields below are compared
    // whatever the kind, which means that the ones a kind leaves unused must match too.
    if (a.kind != b.kind)
        return differ("the kind");
    if (a.flag != b.flag || a.integer != b.integer || a.text != b.text)
        return differ("the value");
    // The bytes are compared because == would take 0.0 and -0.0 for the same number.
    if (std::memcmp(&a.real, &b.real, sizeof a.real) != 0)
        return differ("the number " + std::to_string(a.real));
    // Comparing the keys as whole sequences settles their order, and comparing the sizes makes
    // index i valid in both values below. An array has no keys here. An object must have one key
    // for each item, or a.keys[i] would read past the end.
    if (a.keys != b.keys || a.items.size() != b.items.size())
        return differ("the members");
    // Goes down depth first and hands back the first failure unchanged, so the message keeps the
    // innermost place. A wrong width in {"root": {"size": [960, 640]}} is told as differing at
    // "/root/size/0": two keys, then an index because arrays have no keys.
    for (std::size_t i = 0; i < a.items.size(); ++i)
        if (auto inner = same(a.items[i], b.items[i],
                              at + "/" + (a.keys.empty() ? std::to_string(i) : a.keys[i]));
            !inner)
            return inner;
    return ::testing::AssertionSuccess();
}

// What jansson makes of `text`, and that parse() makes the same of it: the quick reader's value
// when it takes the document, jansson's refusal word for word when it is no JSON.
void expectReadAsJanssonReads(const std::string& text, bool quick) {
    // This result is the reference. The quick reader and parse() are both measured against it and
    // not against values written in the tests.
    const auto jansson = parseWithJansson(text);
    const auto quickly = parseQuickly(text);
    // An empty optional is how the quick reader declines a document. It is no verdict on the text,
    // which may be valid or not, so the two groups of declined cases look alike at this point.
    EXPECT_EQ(quickly.has_value(), quick);
    if (quickly) {
        // The assertion has to come before std::get<Value> below, which would throw on an error.
        // The message is built only when the assertion fails, and then the variant does hold the
        // ParseError it reads.
        ASSERT_TRUE(std::holds_alternative<Value>(jansson))
            << "the quick reader took what jansson refuses: " << std::get<ParseError>(jansson).text;
        EXPECT_TRUE(same(*quickly, std::get<Value>(jansson)));
    }
    // Equal indexes mean that both results are values or both are errors. This has to be an
    // ASSERT, since the std::get calls in either branch rely on it.
    const auto parsed = parse(text);
    ASSERT_EQ(parsed.index(), jansson.index());
    if (const auto* value = std::get_if<Value>(&parsed)) {
        EXPECT_TRUE(same(*value, std::get<Value>(jansson)));
    } else {
        // The place is compared as well as the words, so an error that parse() reports from
        // another line or column fails here even when its text is the same.
        const auto& error = std::get<ParseError>(parsed);
        const auto& expected = std::get<ParseError>(jansson);
        EXPECT_EQ(error.line, expected.line);
        EXPECT_EQ(error.column, expected.column);
        EXPECT_EQ(error.text, expected.text);
    }
}

// Arrays inside arrays with nothing in the innermost one: nested(2) is "[[]]".
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// An object of `count` keys, the last a repeat of the first when asked.
std::string manyKeys(int count, bool repeat) {
    // manyKeys(3, false) is {"k0": 0, "k1": 1, "k2": 2}. With the repeat the last key becomes "k0"
    // but keeps its own value 2, so the first and the last entry differ in value and share a key.
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += "\"k" + std::to_string(repeat && i == count - 1 ? 0 : i) +
                "\": " + std::to_string(i) + (i + 1 < count ? ", " : "");
    return text + "}";
}

TEST(ContentJson, ReadsEveryDocumentAsJanssonDoes) {
    struct Case {
        const char* name;
        std::string text;
        bool quick; // the quick reader takes it, else jansson reads it
    };
    // The neighbours in the table mark where the quick reader stops. It takes integers of 18
    // digits and leaves those of 19 to jansson even where they fit 64 bits, and it takes 200
    // nested arrays and leaves 1000. The case with a NUL passes its length, 7, because a string
    // built from the bare literal would end at the NUL.
    const Case cases[] = {
        {"empty object", "{}", true},
        {"empty array", " [ ] ", true},
        {"scene-like",
         "{\n \"root\": {\"name\": \"a\", \"size\": [960, 640], \"visible\": true,\n"
         "  \"children\": [{\"kind\": \"sprite\", \"position\": [-0.5, 12.25]}]},\r\n"
         "\t\"timeline\": {\"duration\": 0, \"tracks\": [], \"x\": null}}",
         true},
        {"integers", "[0, -0, 7, -12, 123456789012345678, -123456789012345678]", true},
        {"reals",
         "[0.0, -0.0, 1.5, 0.1, 1e3, 1E-3, 2.5e+2, -7.25E-1, 3.14159265358979323846, "
         "1.7976931348623157e308, 4.9e-324, 2.2250738585072014e-308, 0.30000000000000004]",
         true},
        {"strings", R"({"": "", "a b": "~!@#$%^&*()_+{}[]|:;'<>,.?/", "k": "x"})", true},
        {"literals", "[true, false, null]", true},
        {"sixteen keys", manyKeys(16, false), true},
        {"many keys", manyKeys(40, false), true},
        {"deep", nested(200), true},
        // Valid, but left to jansson.
        {"19 digits", "[1234567890123456789, -9223372036854775808]", false},
        {"escapes", R"({"a": "line\nbreak \"quoted\" \\ \/ \u00e9 \ud83c\udf51"})", false},
        {"UTF-8", "{\"name\": \"Zo\xc3\xab\"}", false},
        {"DEL", "[\"\x7f\"]", false},
        {"underflow", "[1e-400, -2e-999]", false},
        {"deeper", nested(1000), false},
        // Not JSON, or not what jansson takes.
        {"nothing", "", false},
        {"only space", " \n", false},
        {"a number alone", "1", false},
        {"a string alone", "\"a\"", false},
        {"trailing comma in an object", R"({"a": 1,})", false},
        {"trailing comma in an array", "[1,]", false},
        {"missing comma", R"({"a": 1 "b": 2})", false},
        {"missing colon", R"({"a" 1})", false},
        {"number as key", "{1: 2}", false},
        {"leading zero", "[01]", false},
        {"bare point", "[1.]", false},
        {"point first", "[.5]", false},
        {"bare minus", "[-]", false},
        {"bare exponent", "[1e]", false},
        {"plus sign", "[+1]", false},
        {"overflow", "[1e400]", false},
        {"too big an integer", "[99999999999999999999]", false},
        {"control character", "[\"a\x01\"]", false},
        {"NUL inside", std::string("[\"a\0b\"]", 7), false},
        {"unterminated string", "[\"abc", false},
        {"unclosed array", "[1, 2", false},
        {"mismatched bracket", "[1, 2}", false},
        {"misspelt literal", "[tru]", false},
        {"garbage after", "{} x", false},
        {"two documents", "{}{}", false},
        {"byte order mark", "\xef\xbb\xbf{}", false},
        {"repeated key", R"({"a": 1, "b": 2, "a": 3})", false},
        {"repeated key among many", manyKeys(40, true), false},
        {"too deep", nested(3000), false},
    };
    for (const Case& c : cases) {
        // Names the case in failures raised inside the helper. An ASSERT there leaves just the
        // helper, so the loop goes on to the next case.
        SCOPED_TRACE(c.name);
        expectReadAsJanssonReads(c.text, c.quick);
    }
}

// The pack's scene and particle files all take the quick way, and read as jansson reads them.
TEST(ContentJson, ThePacksFilesReadQuicklyAsJanssonReadsThem) {
    int files = 0;
    // PT_CONTENT_DIR comes from the build. If the folder does not exist, the iterator throws and
    // the test fails.
    for (const auto& entry : fs::recursive_directory_iterator(PT_CONTENT_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".csb" && extension != ".plist"))
            continue;
        SCOPED_TRACE(entry.path().string());
        // Binary mode keeps line endings as they are in the file. A file that cannot be opened
        // gives empty text, which the quick reader declines, so it fails the expectation below and
        // does not slip through.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        expectReadAsJanssonReads(text.str(), true);
        ++files;
    }
    // Without this a folder holding no matching files would pass with nothing compared.
    EXPECT_GT(files, 30);
}

} // namespace
