// SPDX-License-Identifier: MIT
#pragma once
// The stored settings: bool, int and string values by key, kept in SQLite in the writable
// directory. Every write is committed before it returns (a batch's when the batch ends) and
// survives the process being killed; reads come from an in-memory copy, which always holds
// the last value written, stored or not.

#include <cstdint>
#include <functional>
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

    // How long the store must last. A Disposable store lives in a folder its host deletes when
    // it ends (the runner's fresh one): it is never synced to the disk and its closing writes
    // no checkpoint, since nothing of it is read again. Writes still reach the file before they
    // return, as a Lasting store's do.
    enum class Lifetime { Lasting, Disposable };

    // Opens (or creates) "settings.sqlite" in `directory` (which ends with a separator).
    // A store that cannot be read is moved aside with one log line and replaced by an empty
    // one; if no store can be opened at all, values live in memory only, which one log line
    // says. An open store that refuses a write later keeps the values in memory until it
    // takes writes again (see the setters).
    explicit Settings(std::string directory, Lifetime lifetime = Lifetime::Lasting);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Reads return `fallback` when the key was never written. A value stored under another
    // type is converted: bool <-> int as 0/1, strings "true"/"false" and decimal numbers.
    bool getBool(std::string_view key, bool fallback) const;
    std::int32_t getInt(std::string_view key, std::int32_t fallback) const;
    std::string getString(std::string_view key, std::string_view fallback) const;

    // Writes through to disk in one transaction, together with any values still waiting to
    // be stored. Returns false when the store refused it (a full disk, another program's
    // lock, a read-only file): reads see the new value all the same, and it is stored with
    // the next write or when the store closes, whichever finds the store taking writes again;
    // each cause is logged once a session. Writing the value already held touches no file
    // but is traced like any write; every write is traced, stored or not.
    bool setBool(std::string_view key, bool value);
    bool setInt(std::string_view key, std::int32_t value);
    bool setString(std::string_view key, std::string_view value);

    // While one is alive, writes share a single transaction, committed when the outermost
    // batch ends: many writes cost one sync. Inside a batch a write is on disk only once the
    // batch has ended; if the commit fails, its values wait in memory to be stored as a
    // refused write's do.
    class Batch {
    public:
        explicit Batch(Settings& settings);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Settings& settings_;
    };

    // False while some written value is not in the store (see the setters), or when no store
    // could be opened at all; `notSavingBecause` then says why in a few words ("the disk is
    // full"), "" while saving.
    bool saving() const;
    const std::string& notSavingBecause() const;

    // Called on the main thread each time written values have reached the file: after a
    // write's commit, a batch's, and the commit of the values that waited, also the one at
    // closing (from the destructor, when the store is no longer to be used). Not for a write
    // that touched no file or whose commit failed, nor inside a batch. A web page copies the
    // folder into the browser's storage then. None is set unless a host sets one.
    void setOnCommitted(std::function<void()> hook);

    // Every value, ordered by key.
    std::vector<Entry> entries() const;
    // Full path of the database file.
    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
