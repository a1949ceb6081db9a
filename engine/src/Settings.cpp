// SPDX-License-Identifier: MIT
#include "engine/Settings.h"

#include "engine/Log.h"
#include "engine/Trace.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>

// Layout: one row per key, `type` says how to read `value` (0 bool, 1 int, 2 string).
// WAL with synchronous=NORMAL: a commit is written to the WAL before the write returns, so it
// outlives a killed process, but it is synced to the disk only at a checkpoint. A power cut or
// system crash may therefore lose the writes since the last checkpoint (the system writes
// dirty pages back within half a minute anyway), never the store's consistency. A sync per
// write would block the frame on every flag the game sets; settings are flags and progress.
//
// A store we cannot read (damaged pages, not a database, a table we do not understand) is
// renamed to "settings.sqlite.corrupt-<n>" together with its -wal, -shm and -journal, so
// nothing is lost for a later look, and the game goes on with defaults. Trouble opening that
// is not damage (I/O, locks, permissions) leaves the file alone and keeps values in memory;
// such writes return false since nothing was committed, but reads see them this session.
//
// A write the open store refuses (a full disk, another program's write lock, a read-only
// file) changes the value in memory all the same: the game learns of its own progress by
// reading flags back, and a flag that stayed behind would stop it for good. The keys not yet
// stored wait, in the order they were last written, and go into the store in one transaction
// with the next write and at closing; a failed attempt rolls back only itself, so whatever
// was committed before stays. Each cause is logged once a session.
//
// A disposable store (Lifetime::Disposable) keeps synchronous=OFF and closes without a
// checkpoint: its folder is deleted when the host ends, so a sync would guard nothing. Its
// commits still go to the WAL before a write returns.

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 100; // another writer means a tool is poking at the file
constexpr std::array<const char*, 4> kCompanions = {"", "-wal", "-shm", "-journal"};
// A WAL goes aside with its index, a rollback journal alone.
constexpr std::array<const char*, 2> kWalAndIndex = {"-wal", "-shm"};
constexpr std::array<const char*, 1> kJournal = {"-journal"};

enum class Type : int { Bool = 0, Int = 1, String = 2 };

const char* typeName(Type type) {
    switch (type) {
    case Type::Bool:
        return "bool";
    case Type::Int:
        return "int";
    case Type::String:
        return "string";
    }
    return "?";
}

Type typeOf(const Settings::Value& value) {
    return static_cast<Type>(value.index());
}

std::optional<std::int32_t> parseInt(std::string_view text) {
    std::int32_t result = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return result;
}

std::optional<bool> parseBool(std::string_view text) {
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    if (auto number = parseInt(text))
        return *number != 0;
    return std::nullopt;
}

// Errors that say the file's contents are not a store we can use, as opposed to the
// environment failing us (I/O, locks, permissions, memory), which moving the file won't fix.
// Errors that will not go away by trying again this session: a store we may read but not
// write, as in a read-only folder.
bool isReadOnly(int rc) {
    switch (rc & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return true;
    default:
        return false;
    }
}

// What makes a write fail, for saying each cause once: the primary code, with the lock's and
// the read-only codes each taken as one.
int causeOf(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SQLITE_BUSY;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return SQLITE_READONLY;
    default:
        return rc & 0xff;
    }
}

// The cause in the words of the log and of the desktop player's notice.
std::string causeText(int rc) {
    switch (causeOf(rc)) {
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_BUSY:
        return "another program has the file";
    case SQLITE_READONLY:
        return "the file is read-only";
    case SQLITE_IOERR:
        return "the disk fails to write";
    default:
        return sqlite3_errstr(rc);
    }
}

bool isDamage(int rc) {
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR:
    case SQLITE_MISMATCH:
    case SQLITE_FORMAT:
        return true;
    default:
        return false;
    }
}

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

// SQLite silently drops a WAL whose header does not check out; we would rather keep it for a
// look and say so. Returns why the header is bad, or nothing when it is fine or absent.
std::optional<std::string> walHeaderProblem(const std::string& walPath) {
    std::error_code ec;
    const auto size = fs::file_size(walPath, ec);
    if (ec || size == 0)
        return std::nullopt;
    constexpr std::size_t kHeader = 32;
    if (size < kHeader)
        return "write-ahead log shorter than its header";
    std::array<unsigned char, kHeader> header{};
    std::ifstream in(walPath, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header.data()), kHeader))
        return std::nullopt; // unreadable is an I/O matter; SQLite will report it
    const std::uint32_t magic = bigEndian32(&header[0]);
    if ((magic & ~1u) != 0x377f0682u)
        return "write-ahead log header has no valid magic number";
    if (bigEndian32(&header[4]) != 3007000u)
        return "write-ahead log has an unknown format version";
    const std::uint32_t pageSize = bigEndian32(&header[8]);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return "write-ahead log has an invalid page size";
    const bool bigEndianSum = (magic & 1u) != 0;
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    for (std::size_t i = 0; i < 24; i += 8) {
        auto word = [&](std::size_t at) {
            const unsigned char* p = &header[at];
            return bigEndianSum ? bigEndian32(p)
                                : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                                   std::uint32_t{p[1]} << 8 | std::uint32_t{p[0]});
        };
        s0 += word(i) + s1;
        s1 += word(i + 4) + s0;
    }
    if (s0 != bigEndian32(&header[24]) || s1 != bigEndian32(&header[28]))
        return "write-ahead log header checksum does not match";
    return std::nullopt;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql, unsigned flags = 0) {
        rc_ = sqlite3_prepare_v3(db, sql, -1, flags, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepareResult() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }
    sqlite3_stmt* release() { return std::exchange(stmt_, nullptr); }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

struct OpenFailure {
    bool damaged = false;
    std::string reason;
};

} // namespace

struct Settings::Impl {
    std::string directory;
    std::string path;
    bool disposable = false;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::map<std::string, Value, std::less<>> values;
    int batchDepth = 0;
    bool inTransaction = false;
    // Keys whose value in `values` is not in the store yet, oldest first.
    std::vector<std::string> unsaved;
    // Keys written in the open transaction, to wait again if its commit fails.
    std::vector<std::string> inBatch;
    // The connection was closed at a read-only error; the next attempt opens it again.
    bool reconnect = false;
    // Why writes are not reaching the store now; "" while they are.
    std::string trouble;
    std::vector<int> causesSaid; // each cause's line comes once a session
    bool failureSaid = false;    // a cause's line since the store last took writes
    std::function<void()> onCommitted;
    // A commit reached the file during the call under way; its hook runs when the call ends.
    bool committedInCall = false;

    ~Impl() {
        if (!unsaved.empty() && (db || reconnect)) {
            // The last chance this session: wait for another writer as a first attempt does.
            if (db)
                sqlite3_busy_timeout(db, kBusyTimeoutMs);
            storeUnsaved();
            if (!unsaved.empty())
                log("settings: " + std::to_string(unsaved.size()) +
                    " settings were not stored in " + path + " (" + trouble +
                    "); they are lost when the game ends");
        }
        close();
        tellCommitted();
    }

    // After the write or batch that committed, once everything of it is done (traced too).
    void tellCommitted() {
        if (!std::exchange(committedInCall, false) || !onCommitted)
            return;
        const auto hook = onCommitted; // a copy: the hook may replace itself
        hook();
    }

    void close() {
        sqlite3_finalize(std::exchange(upsert, nullptr));
        sqlite3_close(std::exchange(db, nullptr)); // rolls back an open transaction
        inTransaction = false;
        inBatch.clear();
    }

    std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    OpenFailure failure(int rc, std::string_view step) const {
        return {isDamage(rc), std::string(step) + ": " + error()};
    }

    // Opens the store and loads every row; on failure leaves nothing open.
    std::optional<OpenFailure> open() {
        auto result = tryOpen();
        if (result) {
            close();
            values.clear();
        }
        return result;
    }

    std::optional<OpenFailure> tryOpen() {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(path, ec)) && !fs::is_regular_file(path, ec))
            return OpenFailure{true, "not a regular file"};
        // Making a new store syncs nothing: until it holds a value there is nothing to lose,
        // and a store cut short by a crash is moved aside as any damaged one.
        const auto size = fs::file_size(path, ec);
        const bool fresh = ec || size == 0;
        int rc =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK)
            return OpenFailure{false, "open: " + error()};
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (disposable)
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        // Switching to WAL reads the header first, so this is where "not a database" shows.
        // No one else opens a disposable store: its locks are taken once, and its WAL index
        // lives in memory rather than in a -shm file.
        std::vector<const char*> pragmas;
        if (disposable)
            pragmas.push_back("PRAGMA locking_mode=EXCLUSIVE");
        pragmas.insert(pragmas.end(), {fresh || disposable ? "PRAGMA synchronous=OFF"
                                                           : "PRAGMA synchronous=NORMAL",
                                       "PRAGMA journal_mode=WAL", "PRAGMA cell_size_check=ON"});
        for (const char* pragma : pragmas) {
            Statement statement(db, pragma);
            rc = statement.prepareResult();
            while (rc == SQLITE_OK || rc == SQLITE_ROW)
                rc = sqlite3_step(statement.get());
            if (rc != SQLITE_DONE)
                return failure(rc, pragma);
        }

        {
            // The full check, not quick_check: only it compares keys against the table's
            // order, which a garbled key breaks. On a store of a few hundred keys it costs
            // well under a millisecond.
            Statement check(db, "PRAGMA integrity_check");
            rc = check.prepareResult();
            std::string problems;
            while (rc == SQLITE_OK || rc == SQLITE_ROW) {
                rc = sqlite3_step(check.get());
                if (rc != SQLITE_ROW)
                    break;
                const auto* text = sqlite3_column_text(check.get(), 0);
                std::string line = text ? reinterpret_cast<const char*>(text) : "";
                std::replace(line.begin(), line.end(), '\n', ' '); // the log takes one line
                if (line != "ok")
                    problems += (problems.empty() ? "" : "; ") + line;
            }
            if (rc != SQLITE_DONE)
                return failure(rc, "integrity_check");
            if (!problems.empty())
                return OpenFailure{true, "integrity_check: " + problems.substr(0, 200)};
        }

        rc = sqlite3_exec(db,
                          "CREATE TABLE IF NOT EXISTS settings("
                          "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
                          "WITHOUT ROWID",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return failure(rc, "create table");
        if (fresh && !disposable &&
            (rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) !=
                SQLITE_OK)
            return failure(rc, "PRAGMA synchronous=NORMAL");

        if (auto bad = load())
            return bad;

        Statement statement(db, "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?, ?, ?)",
                            SQLITE_PREPARE_PERSISTENT);
        if (statement.prepareResult() != SQLITE_OK)
            return failure(statement.prepareResult(), "prepare");
        upsert = statement.release();
        return std::nullopt;
    }

    std::optional<OpenFailure> load() {
        Statement select(db, "SELECT key, type, value FROM settings");
        int rc = select.prepareResult();
        if (rc != SQLITE_OK)
            return failure(rc, "read");
        sqlite3_stmt* s = select.get();
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            if (sqlite3_column_type(s, 0) != SQLITE_TEXT)
                return OpenFailure{true, "a row has no text key"};
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                            static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
            const int kind = sqlite3_column_type(s, 2);
            const sqlite3_int64 number = sqlite3_column_int64(s, 2);
            std::optional<Value> value;
            switch (sqlite3_column_int64(s, 1)) {
            case static_cast<int>(Type::Bool):
                if (kind == SQLITE_INTEGER && (number == 0 || number == 1))
                    value = number == 1;
                break;
            case static_cast<int>(Type::Int):
                if (kind == SQLITE_INTEGER && number >= INT32_MIN && number <= INT32_MAX)
                    value = static_cast<std::int32_t>(number);
                break;
            case static_cast<int>(Type::String):
                if (kind == SQLITE_TEXT) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
                    value = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
                }
                break;
            default:
                break;
            }
            if (!value)
                return OpenFailure{true, "unreadable value for \"" + key.substr(0, 64) + "\""};
            values.insert_or_assign(std::move(key), std::move(*value));
        }
        if (rc != SQLITE_DONE)
            return failure(rc, "read");
        return std::nullopt;
    }

    // The first n for which no "settings.sqlite.corrupt-<n>" file of any kind exists, so
    // earlier evidence is never overwritten.
    std::string asideBase() const {
        for (int n = 1;; ++n) {
            const std::string base = path + ".corrupt-" + std::to_string(n);
            bool taken = false;
            for (const char* suffix : kCompanions) {
                std::error_code ec;
                taken = taken || fs::exists(fs::symlink_status(base + suffix, ec));
            }
            if (!taken)
                return base;
        }
    }

    // Renames the named companions of the store to the same aside base. Appends what moved
    // where to `moved`; returns an error text when a rename failed.
    std::optional<std::string> moveAside(const std::string& base,
                                         std::span<const char* const> suffixes,
                                         std::string& moved) const {
        for (const char* suffix : suffixes) {
            const std::string from = path + suffix;
            std::error_code ec;
            if (!fs::exists(fs::symlink_status(from, ec)))
                continue;
            const std::string to = base + suffix;
            fs::rename(from, to, ec);
            if (ec)
                return "could not move " + fs::path(from).filename().string() +
                       " aside: " + ec.message();
            moved += (moved.empty() ? "" : ", ") + fs::path(from).filename().string() + " -> " +
                     fs::path(to).filename().string();
        }
        return std::nullopt;
    }

    // Everything that goes wrong while opening ends up in one log line.
    void start() {
        std::error_code ec;
        if (!directory.empty() && !fs::is_directory(directory, ec)) {
            fs::create_directories(directory, ec);
            if (ec) {
                log("settings: cannot create " + directory + " (" + ec.message() +
                    "); settings are kept in memory only");
                trouble = "the folder cannot be made";
                return;
            }
        }

        std::string damage; // what was wrong with which file
        std::string moved;
        std::string base;
        std::string unavailable;
        bool storeMoved = false;
        auto note = [&](const std::string& what) {
            damage += (damage.empty() ? "" : "; ") + what;
        };
        auto quarantine = [&](std::span<const char* const> suffixes) {
            if (base.empty())
                base = asideBase();
            if (auto problem = moveAside(base, suffixes, moved)) {
                unavailable = *problem;
                return false;
            }
            return true;
        };

        bool usable = true;
        if (auto problem = sidecarProblem()) {
            note(problem->what);
            usable = quarantine(problem->moved);
        }
        if (usable) {
            auto failed = open();
            if (failed && failed->damaged) {
                note(path + ": " + failed->reason);
                storeMoved = true;
                usable = quarantine(kCompanions);
                if (usable)
                    failed = open();
            }
            if (usable && failed) {
                // SQLite's complaint ("unable to open database file", "attempt to write a
                // readonly database") does not say why; a read-only folder is the usual reason.
                const bool unwritable =
                    !directory.empty() && ::access(directory.c_str(), W_OK) != 0;
                unavailable =
                    "cannot open " + path + " (" +
                    (unwritable ? "the folder is not writable: " + std::string(std::strerror(errno))
                                : failed->reason) +
                    ")";
                trouble = unwritable ? "the folder is read-only" : "the file cannot be opened";
                usable = false;
            }
        }
        if (usable && damage.empty())
            return;

        std::string line = "settings: ";
        if (!damage.empty())
            line += "damaged store (" + damage + ")" +
                    (moved.empty() ? "" : ", moved aside: " + moved) + "; ";
        if (!usable) {
            line += unavailable + "; settings are kept in memory only";
            if (trouble.empty())
                trouble = "the file cannot be opened";
        } else
            line += storeMoved ? "starting with empty settings" : "keeping the stored settings";
        log(line);
    }

    struct SidecarProblem {
        std::string what;
        std::span<const char* const> moved;
    };

    // The sidecars are SQLite's; a directory in the place of one, or a WAL header that does
    // not check out, would make it fail or silently drop the file.
    std::optional<SidecarProblem> sidecarProblem() const {
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            std::error_code ec;
            const std::string file = path + suffix;
            if (fs::exists(fs::symlink_status(file, ec)) && !fs::is_regular_file(file, ec))
                return SidecarProblem{file + ": not a regular file",
                                      suffix == std::string_view("-journal")
                                          ? std::span<const char* const>(kJournal)
                                          : std::span<const char* const>(kWalAndIndex)};
        }
        if (auto why = walHeaderProblem(path + "-wal"))
            return SidecarProblem{path + "-wal: " + *why, kWalAndIndex};
        return std::nullopt;
    }

    void beginBatch() {
        if (batchDepth++ > 0 || !db)
            return;
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
            inTransaction = true;
        else
            log("settings: cannot start a batch in " + path + " (" + error() +
                "); writing one at a time");
    }

    void endBatch() {
        if (--batchDepth > 0 || !inTransaction)
            return;
        inTransaction = false;
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            inBatch.clear();
            committedInCall = true;
            stored();
            return;
        }
        const int rc = sqlite3_extended_errcode(db);
        const std::string message = error();
        const std::size_t count = inBatch.size();
        abandonTransaction();
        failed(rc, message, std::to_string(count) + " settings");
        if (isReadOnly(rc)) {
            close();
            reconnect = true;
        }
    }

    // Rolls the open transaction back; its keys wait again, before those written since.
    void abandonTransaction() {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        inTransaction = false;
        std::vector<std::string> waiting = std::move(inBatch);
        inBatch.clear();
        for (auto& key : unsaved)
            markUnsaved(waiting, std::move(key));
        unsaved = std::move(waiting);
    }

    // Puts `key` last among `keys`, once.
    static void markUnsaved(std::vector<std::string>& keys, std::string key) {
        std::erase(keys, key);
        keys.push_back(std::move(key));
    }

    // A write or a commit failed with `rc`: the first time for its cause, one line says so.
    void failed(int rc, const std::string& message, const std::string& what) {
        trouble = causeText(rc);
        if (causeOf(rc) == SQLITE_BUSY && db)
            sqlite3_busy_timeout(db, 0); // until it lets go, no frame waits for it
        if (std::find(causesSaid.begin(), causesSaid.end(), causeOf(rc)) != causesSaid.end())
            return;
        causesSaid.push_back(causeOf(rc));
        failureSaid = true;
        log("settings: cannot store " + what + " in " + path + ": " + trouble + " (" + message +
            "); the settings are kept in memory only until it can be written again");
    }

    // A commit went through, and with it every key that was waiting.
    void stored() {
        if (trouble.empty())
            return;
        trouble.clear();
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (std::exchange(failureSaid, false))
            log("settings: " + path +
                " takes writes again; the settings kept in memory are stored");
    }

    // Opens the store again after a read-only error, without reading it: the values in memory
    // are newer. False while it still cannot be written.
    bool reopen() {
        reconnect = false;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK &&
            sqlite3_db_readonly(db, "main") == 0) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            if (disposable)
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            const std::string setUp =
                std::string(disposable ? "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=OFF; "
                                       : "PRAGMA synchronous=NORMAL; ") +
                "PRAGMA journal_mode=WAL; "
                "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, "
                "type INTEGER NOT NULL, value) WITHOUT ROWID";
            if (sqlite3_exec(db, setUp.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
                Statement prepared(db,
                                   "INSERT OR REPLACE INTO settings(key, type, value) "
                                   "VALUES(?, ?, ?)",
                                   SQLITE_PREPARE_PERSISTENT);
                if (prepared.prepareResult() == SQLITE_OK) {
                    upsert = prepared.release();
                    return true;
                }
            }
        }
        close();
        reconnect = true;
        return false;
    }

    // Binds `key` and its value in memory to the upsert and runs it.
    int upsertOne(const std::string& key) {
        const Value& value = values.at(key);
        sqlite3_reset(upsert);
        // An empty key may carry a null pointer, which SQLite would store as NULL.
        sqlite3_bind_text64(upsert, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
        sqlite3_bind_int(upsert, 2, static_cast<int>(typeOf(value)));
        if (const auto* text = std::get_if<std::string>(&value))
            sqlite3_bind_text64(upsert, 3, text->c_str(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
        else if (const auto* flag = std::get_if<bool>(&value))
            sqlite3_bind_int(upsert, 3, *flag ? 1 : 0);
        else
            sqlite3_bind_int(upsert, 3, std::get<std::int32_t>(value));
        const int rc = sqlite3_step(upsert);
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        return rc;
    }

    // Writes every waiting key, in order, into the open transaction or, outside a batch, in
    // one of their own. True when they are all in; else they wait for the next attempt.
    bool storeUnsaved() {
        if (!db && !(reconnect && reopen()))
            return false;
        const bool own = !inTransaction && unsaved.size() > 1;
        if (own && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            failed(sqlite3_extended_errcode(db), error(), "settings");
            return false;
        }
        int rc = SQLITE_DONE;
        for (const std::string& key : unsaved)
            if ((rc = upsertOne(key)) != SQLITE_DONE)
                break;
        if (rc == SQLITE_DONE && own &&
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            rc = sqlite3_extended_errcode(db);
        if (rc == SQLITE_DONE) {
            if (inTransaction) {
                for (auto& key : unsaved)
                    markUnsaved(inBatch, std::move(key));
                unsaved.clear();
                return true;
            }
            unsaved.clear();
            committedInCall = true;
            stored();
            return true;
        }

        const std::string message = error();
        const std::size_t count = unsaved.size() + inBatch.size();
        const std::string what = count == 1 ? "\"" + unsaved.front().substr(0, 64) + "\""
                                            : std::to_string(count) + " settings";
        if (inTransaction)
            abandonTransaction();
        else if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        failed(rc, message, what);
        if (isReadOnly(rc)) {
            close();
            reconnect = true;
        }
        return false;
    }

    static void traceSetting(std::string_view key, const Value& value) {
        const char* type = typeName(typeOf(value));
        if (const auto* flag = std::get_if<bool>(&value))
            trace("setting", {{"key", key}, {"type", type}, {"value", *flag}});
        else if (const auto* number = std::get_if<std::int32_t>(&value))
            trace("setting", {{"key", key}, {"type", type}, {"value", *number}});
        else
            trace("setting", {{"key", key},
                              {"type", type},
                              {"value", std::string_view(std::get<std::string>(value))}});
    }

    // The value in memory changes whatever the store does; it is traced when the game makes
    // it, so logs do not depend on the store's health either.
    bool write(std::string_view key, Value value) {
        if (const Value* old = find(key); old && *old == value) {
            traceSetting(key, *old);
            return db && std::find(unsaved.begin(), unsaved.end(), key) == unsaved.end();
        }
        const auto kept = values.insert_or_assign(std::string(key), std::move(value)).first;
        bool ok = false;
        if (db || reconnect) { // else opening said once that values live in memory only
            markUnsaved(unsaved, kept->first);
            ok = storeUnsaved();
        }
        traceSetting(key, kept->second);
        tellCommitted();
        return ok;
    }

    const Value* find(std::string_view key) const {
        const auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }
};

Settings::Settings(std::string directory, Lifetime lifetime) : impl_(std::make_unique<Impl>()) {
    impl_->disposable = lifetime == Lifetime::Disposable;
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    impl_->path = directory + "settings.sqlite";
    impl_->directory = std::move(directory);
    impl_->start();
}

Settings::~Settings() = default;

bool Settings::getBool(std::string_view key, bool fallback) const {
    const Value* value = impl_->find(key);
    if (!value)
        return fallback;
    if (const auto* flag = std::get_if<bool>(value))
        return *flag;
    if (const auto* number = std::get_if<std::int32_t>(value))
        return *number != 0;
    return parseBool(std::get<std::string>(*value)).value_or(fallback);
}

std::int32_t Settings::getInt(std::string_view key, std::int32_t fallback) const {
    const Value* value = impl_->find(key);
    if (!value)
        return fallback;
    if (const auto* number = std::get_if<std::int32_t>(value))
        return *number;
    if (const auto* flag = std::get_if<bool>(value))
        return *flag ? 1 : 0;
    const std::string& text = std::get<std::string>(*value);
    if (auto number = parseInt(text))
        return *number;
    if (text == "true" || text == "false")
        return text == "true" ? 1 : 0;
    return fallback;
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    const Value* value = impl_->find(key);
    if (!value)
        return std::string(fallback);
    if (const auto* text = std::get_if<std::string>(value))
        return *text;
    if (const auto* flag = std::get_if<bool>(value))
        return *flag ? "true" : "false";
    return std::to_string(std::get<std::int32_t>(*value));
}

bool Settings::setBool(std::string_view key, bool value) {
    return impl_->write(key, value);
}

bool Settings::setInt(std::string_view key, std::int32_t value) {
    return impl_->write(key, value);
}

bool Settings::setString(std::string_view key, std::string_view value) {
    return impl_->write(key, std::string(value));
}

std::vector<Settings::Entry> Settings::entries() const {
    std::vector<Entry> result;
    result.reserve(impl_->values.size());
    for (const auto& [key, value] : impl_->values)
        result.push_back({key, value});
    return result;
}

Settings::Batch::Batch(Settings& settings) : settings_(settings) {
    settings_.impl_->beginBatch();
}

Settings::Batch::~Batch() {
    settings_.impl_->endBatch();
    settings_.impl_->tellCommitted();
}

bool Settings::saving() const {
    return impl_->trouble.empty();
}

const std::string& Settings::notSavingBecause() const {
    return impl_->trouble;
}

void Settings::setOnCommitted(std::function<void()> hook) {
    impl_->onCommitted = std::move(hook);
}

const std::string& Settings::path() const {
    return impl_->path;
}

} // namespace engine
