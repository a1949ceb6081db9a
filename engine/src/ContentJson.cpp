// SPDX-License-Identifier: MIT
#include "ContentJson.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <jansson.h>

namespace engine::content_json {

namespace {

// Deeper than any scene; a deeper document goes to jansson, which has its own limit.
constexpr int kQuickDepth = 256;
// Past this many keys an object's keys are checked for repeats by sorting.
constexpr std::size_t kKeysComparedInPairs = 16;

// Reads the pack's kind of document. Every method returns false where jansson might read the
// text otherwise: then jansson reads it all again.
class QuickReader {
public:
    // Keeps only pointers into the caller's text and copies none of it, so the text must outlive
    // the reader. The position moves forward and is never reset, so one reader serves one
    // document.
    explicit QuickReader(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()) {}

    bool document(Value& out) {
        skipSpace();
        // A bare string, number or literal at the root is left to jansson, which by default takes
        // only an object or array there.
        if (at_ == end_ || (*at_ != '{' && *at_ != '['))
            return false;
        if (!value(out, 0))
            return false;
        skipSpace();
        // Anything but white space after the root value, as in `{} x`, makes the quick reading
        // fail.
        return at_ == end_;
    }

private:
    void skipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    bool literal(std::string_view word) {
        // The length is tested first so that the view never reaches past the end of the text. What
        // follows the word is not looked at here: in `[nullx]` the caller finds the x where it
        // needs a comma or bracket.
        if (static_cast<std::size_t>(end_ - at_) < word.size() ||
            std::string_view(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    // Printable ASCII without escapes.
    bool string(std::string& out) {
        // The caller has already seen the quote, so this step needs no check of its own.
        ++at_; // the opening quote
        const char* start = at_;
        while (at_ != end_ && *at_ != '"') {
            const auto c = static_cast<unsigned char>(*at_);
            // A backslash would need decoding and a byte above 0x7e may belong to a UTF-8 sequence
            // that has to be validated, so either one ends the quick reading. What passes can be
            // copied byte for byte.
            if (c < 0x20 || c > 0x7e || c == '\\')
                return false;
            ++at_;
        }
        if (at_ == end_)
            return false;
        out.assign(start, at_);
        ++at_;
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool number(Value& out) {
        const char* start = at_;
        if (at_ != end_ && *at_ == '-')
            ++at_;
        if (at_ == end_ || !isDigit(*at_))
            return false;
        // Refuses `01` and `-01`, while `0`, `-0` and `0.5` go on.
        if (*at_ == '0' && at_ + 1 != end_ && isDigit(at_[1]))
            return false; // a leading zero
        while (at_ != end_ && isDigit(*at_))
            ++at_;
        bool real = false;
        if (at_ != end_ && *at_ == '.') {
            real = true;
            ++at_;
            if (at_ == end_ || !isDigit(*at_))
                return false;
            while (at_ != end_ && isDigit(*at_))
                ++at_;
        }
        // An exponent alone makes the number real: `1e2` becomes the double 100, not the integer
        // 100.
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            real = true;
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-'))
                ++at_;
            if (at_ == end_ || !isDigit(*at_))
                return false;
            while (at_ != end_ && isDigit(*at_))
                ++at_;
        }
        if (!real) {
            // Up to 18 digits fit a long long whatever they are; longer ones are jansson's.
            if (at_ - start - (*start == '-') > 18)
                return false;
            // The sign is skipped and put back at the end: `-42` builds 4, then 42, and is stored
            // as -42. With at most 18 digits neither the sum nor its negation can overflow.
            long long magnitude = 0;
            for (const char* p = start + (*start == '-'); p != at_; ++p)
                magnitude = magnitude * 10 + (*p - '0');
            out.kind = Value::Kind::Integer;
            out.integer = *start == '-' ? -magnitude : magnitude;
            return true;
        }
        // Correctly rounded, as the C library's strtod that jansson calls; a number too large
        // or too small for a double is left to jansson, which treats the two differently.
        double result = 0;
#ifdef __cpp_lib_to_chars
        const auto [end, ec] = std::from_chars(start, at_, result);
        if (ec != std::errc() || end != at_)
            return false;
#else
        // A C++ library without from_chars for doubles (a web page's): the C library's strtod,
        // correctly rounded too, on a copy that ends where the number does.
        const std::string digits(start, at_);
        char* end = nullptr;
        // strtod does not clear errno when it succeeds, so an ERANGE left by an earlier call would
        // otherwise look like this number's.
        errno = 0;
        result = std::strtod(digits.c_str(), &end);
        // The end test also catches a locale whose decimal point is not a dot: strtod would stop
        // after the 1 of `1.5`, and the number is then refused instead of cut short.
        if (errno == ERANGE || end != digits.c_str() + digits.size())
            return false;
#endif
        out.kind = Value::Kind::Real;
        out.real = result;
        return true;
    }

    static bool hasRepeats(const std::vector<std::string>& keys) {
        // Sixteen keys need at most 120 comparisons and no allocation.
        if (keys.size() <= kKeysComparedInPairs) {
            for (std::size_t i = 1; i < keys.size(); ++i)
                for (std::size_t j = 0; j < i; ++j)
                    if (keys[i] == keys[j])
                        return true;
            return false;
        }
        // Sorts views, not the keys themselves, because each key must keep the index of its value.
        // Equal keys end up side by side.
        std::vector<std::string_view> sorted(keys.begin(), keys.end());
        std::sort(sorted.begin(), sorted.end());
        return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    }

    // Expects a fresh `out`: only the kind and the field that goes with it are set, so `null` and
    // `false` rely on the defaults. After a failure `out` may be half filled and must be thrown
    // away.
    bool value(Value& out, int depth) {
        if (at_ == end_)
            return false;
        switch (*at_) {
        case '{': {
            // The root has depth 0, so 256 nested containers are read and the 257th is refused.
            // This also bounds the recursion.
            if (depth >= kQuickDepth)
                return false;
            ++at_;
            out.kind = Value::Kind::Object;
            skipSpace();
            if (at_ != end_ && *at_ == '}') {
                ++at_;
                return true;
            }
            while (true) {
                // A key is required after each comma too, so `{"a":1,}` fails here on the brace.
                if (at_ == end_ || *at_ != '"' || !string(out.keys.emplace_back()))
                    return false;
                skipSpace();
                if (at_ == end_ || *at_ != ':')
                    return false;
                ++at_;
                skipSpace();
                // The nested call adds to the new element's own vectors, not to this one, so the
                // reference stays valid while it runs.
                if (!value(out.items.emplace_back(), depth + 1))
                    return false;
                skipSpace();
                if (at_ != end_ && *at_ == ',') {
                    ++at_;
                    skipSpace();
                    continue;
                }
                if (at_ == end_ || *at_ != '}')
                    return false;
                ++at_;
                return !hasRepeats(out.keys);
            }
        }
        case '[': {
            if (depth >= kQuickDepth)
                return false;
            ++at_;
            out.kind = Value::Kind::Array;
            skipSpace();
            if (at_ != end_ && *at_ == ']') {
                ++at_;
                return true;
            }
            while (true) {
                // In `[1,]` the bracket after the comma reaches `number`, which refuses it.
                if (!value(out.items.emplace_back(), depth + 1))
                    return false;
                skipSpace();
                if (at_ != end_ && *at_ == ',') {
                    ++at_;
                    skipSpace();
                    continue;
                }
                if (at_ == end_ || *at_ != ']')
                    return false;
                ++at_;
                return true;
            }
        }
        case '"':
            out.kind = Value::Kind::String;
            return string(out.text);
        case 't':
            out.kind = Value::Kind::Bool;
            out.flag = true;
            return literal("true");
        case 'f':
            out.kind = Value::Kind::Bool;
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number(out);
        }
    }

    const char* at_;
    const char* end_;
};

} // namespace

std::optional<Value> parseQuickly(std::string_view text) {
    Value value;
    if (!QuickReader(text).document(value))
        return std::nullopt;
    return value;
}

// Copies the whole tree recursively and takes over no reference; `json` must not be null.
Value fromJansson(const json_t* json) {
    Value value;
    switch (json_typeof(json)) {
    case JSON_OBJECT: {
        value.kind = Value::Kind::Object;
        const char* key;
        json_t* member;
        // json_object_foreach takes no const object; it changes nothing.
        json_t* object = const_cast<json_t*>(json);
        json_object_foreach(object, key, member) {
            value.keys.emplace_back(key);
            value.items.push_back(fromJansson(member));
        }
        break;
    }
    case JSON_ARRAY:
        value.kind = Value::Kind::Array;
        for (std::size_t i = 0; i < json_array_size(json); ++i)
            value.items.push_back(fromJansson(json_array_get(json, i)));
        break;
    case JSON_STRING:
        value.kind = Value::Kind::String;
        value.text = json_string_value(json);
        break;
    case JSON_INTEGER:
        value.kind = Value::Kind::Integer;
        value.integer = json_integer_value(json);
        break;
    case JSON_REAL:
        value.kind = Value::Kind::Real;
        value.real = json_real_value(json);
        break;
    case JSON_TRUE:
    case JSON_FALSE:
        value.kind = Value::Kind::Bool;
        value.flag = json_is_true(json);
        break;
    case JSON_NULL:
        break;
    }
    return value;
}

std::variant<Value, ParseError> parse(std::string_view text) {
    // No result here is not yet an error: the text is read again from its start, and any error
    // reported comes from jansson.
    if (auto quick = parseQuickly(text))
        return std::move(*quick);
    return parseWithJansson(text);
}

std::variant<Value, ParseError> parseWithJansson(std::string_view text) {
    json_error_t error;
    json_t* json = json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &error);
    if (!json)
        return ParseError{error.line, error.column, error.text};
    Value value = fromJansson(json);
    // Releases the tree only after the conversion, which has copied every key and string out of
    // it.
    json_decref(json);
    return value;
}

// Searches the keys one by one. The result points into `v` itself, so it is good only while `v`
// lives and its items are not changed.
const Value* member(const Value* v, std::string_view key) {
    if (!isObject(v))
        return nullptr;
    for (std::size_t i = 0; i < v->keys.size(); ++i)
        if (v->keys[i] == key)
            return &v->items[i];
    return nullptr;
}

} // namespace engine::content_json
