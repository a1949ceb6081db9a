// SPDX-License-Identifier: MIT
#include "LogWriter.h"

#include "engine/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jansson.h>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

namespace host {

namespace {

// Turns engine events into JSON Lines and holds the conversions from C++ values to jansson values.
// An event's fields become a JSON object whose strings lose the writable directory; they are then
// added after "ev" in a line object, and the dump of that is joined to a separately formatted "t".
// The writer takes over the fields object it is given and releases it through JsonPtr when it
// returns. Conversion and dumping work on local data, so the mutex is held only for the output
// stream.
struct JsonFree {
    void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

// Replaces every byte that does not belong to a well-formed UTF-8 sequence by U+FFFD.
std::string validUtf8(std::string_view in) {
    std::string out;
    std::size_t i = 0;
    while (i < in.size()) {
        const auto c = static_cast<unsigned char>(in[i]);
        // The lead byte's high bits give the length: 110xxxxx starts two bytes, 1110xxxx three,
        // 11110xxx four. A stray continuation byte such as 0x80 gets 0 and is refused.
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
        // A sequence cut off by the end of the text fails here, which keeps the loop below from
        // reading past it.
        bool ok = length > 0 && i + length <= in.size();
        std::uint32_t code = length == 1   ? c
                             : length == 2 ? c & 0x1F
                             : length == 3 ? c & 0x0F
                                           : c & 0x07;
        // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0x03 << 6 | 0x29
        // = 0xE9.
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(in[i + k]);
            ok = (next >> 6) == 0x2;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8 either.
        static const std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is refused.
        ok = ok && code >= kMinimum[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (ok) {
            out.append(in.substr(i, length));
            i += length;
        } else {
            // Only one byte is skipped after a failure, so a good character behind a broken lead
            // byte survives: C3 41 becomes U+FFFD and "A".
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// Takes `prefix` out of every string inside `value`.
void stripPrefix(json_t* value, const std::string& prefix) {
    if (json_is_string(value)) {
        std::string text(json_string_value(value), json_string_length(value));
        bool changed = false;
        // The search resumes where the prefix was cut out, as the rest has moved up to that spot.
        // `prefix` must not be empty: an empty one would match there forever. write() checks this
        // before calling.
        for (std::size_t at = text.find(prefix); at != std::string::npos;
             at = text.find(prefix, at)) {
            text.erase(at, prefix.size());
            changed = true;
        }
        if (changed)
            json_string_setn(value, text.data(), text.size());
    } else if (json_is_object(value)) {
        const char* key;
        json_t* member;
        json_object_foreach(value, key, member) {
            stripPrefix(member, prefix);
        }
    } else if (json_is_array(value)) {
        std::size_t i;
        json_t* element;
        json_array_foreach(value, i, element) {
            stripPrefix(element, prefix);
        }
    }
}

} // namespace

// jansson refuses text that is not UTF-8 by returning null, and only then is the slower repair
// done. Passing the length keeps embedded zero bytes.
json_t* jsonText(std::string_view text) {
    if (json_t* json = json_stringn(text.data(), text.size()))
        return json;
    const std::string clean = validUtf8(text);
    return json_stringn(clean.data(), clean.size());
}

json_t* jsonNumber(double value) {
    // JSON has no form for NaN or infinity, and json_real would return null for them.
    if (!std::isfinite(value))
        return json_null();
    const auto narrow = static_cast<float>(value);
    // 0.3f widens to 0.300000011920929 and passes this test, so it is replaced by the double
    // nearest to "0.3". The double 0.1 is no exact float and stays as it is.
    if (static_cast<double>(narrow) == value) {
        // The shortest text that gives this float back, read as the nearest double: printed
        // with 15 digits it comes out as that same short text.
        value = std::strtod(engine::shortestText(narrow).c_str(), nullptr);
    }
    return json_real(value);
}

json_t* jsonValue(const engine::TraceValue& value) {
    return std::visit(
        [](const auto& v) -> json_t* {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return json_boolean(v);
            else if constexpr (std::is_same_v<T, long long>)
                return json_integer(v);
            else if constexpr (std::is_same_v<T, double>)
                return jsonNumber(v);
            else
                return jsonText(v);
        },
        value);
}

// There is no branch for floating point: a new alternative must get its own branch or convert to
// string_view, or this does not compile.
json_t* jsonSetting(const engine::Settings::Value& value) {
    return std::visit(
        [](const auto& v) -> json_t* {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return json_boolean(v);
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return json_integer(v);
            else
                return jsonText(v);
        },
        value);
}

void LogWriter::write(double t, std::string_view ev, json_t* fields) {
    JsonPtr owned(fields);
    if (fields && !writableDir_.empty())
        stripPrefix(fields, writableDir_);
    JsonPtr line(json_object());
    json_object_set_new(line.get(), "ev", jsonText(ev));
    if (fields) {
        const char* key;
        json_t* value;
        json_object_foreach(fields, key, value) {
            // json_object_set takes a reference of its own, since `owned` still releases the
            // fields object. A field named "ev" would replace the one set above.
            json_object_set(line.get(), key, value);
        }
    }
    std::unique_ptr<char, decltype(&std::free)> text(
        json_dumps(line.get(), JSON_COMPACT | JSON_ENSURE_ASCII | JSON_REAL_PRECISION(15)),
        &std::free);
    char clock[48];
    // Formatted apart from the dump to get exactly three decimals: time 1.5 and event "x" give
    // {"t":1.500, followed by "ev":"x"}.
    std::snprintf(clock, sizeof clock, "{\"t\":%.3f,", t);
    std::lock_guard lock(mutex_);
    // The dump starts with its own '{'.
    out_ << clock << (text ? text.get() + 1 : "\"ev\":\"unprintable\"}") << '\n';
}

void LogWriter::write(double t, std::string_view ev,
                      std::initializer_list<engine::TraceField> fields) {
    json_t* object = json_object();
    // Keys are passed with their length because a string_view need not end in a zero byte.
    for (const auto& field : fields)
        json_object_setn_new(object, field.key.data(), field.key.size(), jsonValue(field.value));
    write(t, ev, object);
}

void LogWriter::setWritableDir(std::string dir) {
    // The closing slash makes "/tmp/a/save" come out as "save" while "/tmp/ab" is left alone. An
    // empty `dir` stays empty, which turns the stripping off.
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    writableDir_ = std::move(dir);
}

void LogWriter::flush() {
    std::lock_guard lock(mutex_);
    out_.flush();
}

} // namespace host
