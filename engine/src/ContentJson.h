// SPDX-License-Identifier: MIT
#pragma once
// The JSON documents of scene and particle files, read into plain values. Jansson stays the
// judge of what JSON is: a quick reader takes the documents the pack is made of (plain ASCII
// strings without escapes, ordinary numbers) and leaves every other one to jansson, whose
// values and refusals are then taken as they are. Either way a document reads as
// json_loadb(text, JSON_REJECT_DUPLICATES) reads it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

typedef struct json_t json_t;

namespace engine::content_json {

struct Value {
    enum class Kind : std::uint8_t { Null, Bool, Integer, Real, String, Array, Object };
    Kind kind = Kind::Null;
    bool flag = false;
    long long integer = 0;
    double real = 0;
    std::string text;              // a string's
    std::vector<Value> items;      // an array's elements, an object's values
    std::vector<std::string> keys; // an object's keys, beside its values, in the file's order
};

// Where jansson found a document not to be JSON, and its words for why.
struct ParseError {
    int line = 0;
    int column = 0;
    std::string text;
};

std::variant<Value, ParseError> parse(std::string_view text);

// The quick reader alone: nothing when it leaves the document to jansson.
std::optional<Value> parseQuickly(std::string_view text);
// Jansson alone.
std::variant<Value, ParseError> parseWithJansson(std::string_view text);
// Jansson's value as a plain one.
Value fromJansson(const json_t* json);

// Jansson's questions, asked of a value that may be absent (nullptr).
inline bool isObject(const Value* v) {
    return v && v->kind == Value::Kind::Object;
}
inline bool isArray(const Value* v) {
    return v && v->kind == Value::Kind::Array;
}
inline bool isString(const Value* v) {
    return v && v->kind == Value::Kind::String;
}
inline bool isInteger(const Value* v) {
    return v && v->kind == Value::Kind::Integer;
}
inline bool isNumber(const Value* v) {
    return v && (v->kind == Value::Kind::Integer || v->kind == Value::Kind::Real);
}
inline bool isBool(const Value* v) {
    return v && v->kind == Value::Kind::Bool;
}
inline bool isTrue(const Value* v) {
    return isBool(v) && v->flag;
}
// An integer's value as a double, as json_number_value gives it.
inline double numberValue(const Value* v) {
    return v->kind == Value::Kind::Integer ? static_cast<double>(v->integer) : v->real;
}
// A string's text; nullptr for anything else.
inline const char* stringValue(const Value* v) {
    return isString(v) ? v->text.c_str() : nullptr;
}
// The member named `key` of an object; nullptr when there is none or `v` is no object.
const Value* member(const Value* v, std::string_view key);
// An array's elements; none for anything else.
inline const std::vector<Value>& elements(const Value* v) {
    static const std::vector<Value> none;
    return isArray(v) ? v->items : none;
}

// An object's members in the file's order; none for anything else.
struct Member {
    const char* key;
    const Value* value;
};
class Members {
public:
    explicit Members(const Value* v) : object_(isObject(v) ? v : nullptr) {}
    class iterator {
    public:
        iterator(const Value* object, std::size_t i) : object_(object), i_(i) {}
        Member operator*() const { return {object_->keys[i_].c_str(), &object_->items[i_]}; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator!=(const iterator& other) const { return i_ != other.i_; }

    private:
        const Value* object_;
        std::size_t i_;
    };
    iterator begin() const { return {object_, 0}; }
    iterator end() const { return {object_, object_ ? object_->keys.size() : 0}; }

private:
    const Value* object_;
};
inline Members members(const Value* v) {
    return Members(v);
}

} // namespace engine::content_json
