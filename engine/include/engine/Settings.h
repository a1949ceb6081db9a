#pragma once
// The stored settings: bool, int and string values by key, kept in SQLite in the writable
// directory. Every write is committed before it returns; reads come from an in-memory copy.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Settings {
public:
    using Value = std::variant<bool, std::int32_t, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };

    // Opens (or creates) "settings.sqlite" in `directory` (which ends with a separator).
    // A store that cannot be read is moved aside with one log line and replaced by an empty
    // one; if no store can be opened at all, values live in memory only and every write logs.
    explicit Settings(std::string directory);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Reads return `fallback` when the key was never written. A value stored under another
    // type is converted: bool <-> int as 0/1, strings "true"/"false" and decimal numbers.
    bool getBool(std::string_view key, bool fallback) const;
    std::int32_t getInt(std::string_view key, std::int32_t fallback) const;
    std::string getString(std::string_view key, std::string_view fallback) const;

    // Writes through to disk in one transaction. Returns false (and logs, keeping the old
    // value) when the write could not be committed.
    bool setBool(std::string_view key, bool value);
    bool setInt(std::string_view key, std::int32_t value);
    bool setString(std::string_view key, std::string_view value);

    // Every stored value, ordered by key.
    std::vector<Entry> entries() const;
    // Full path of the database file.
    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
