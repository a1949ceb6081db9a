#include "TempDir.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Trace.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Settings;
using Value = Settings::Value;

// A temporary folder for a settings store.
struct StoreDir : testing_support::TempDir {
    StoreDir() : TempDir("pt-settings") {}
    std::string store() const { return slashed() + "settings.sqlite"; }
};

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture() {
        engine::setPlatformLog([this](std::string_view text) { lines_.emplace_back(text); });
    }
    ~LogCapture() {
        engine::setPlatformLog([](std::string_view text) {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        });
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    std::string all() const {
        std::string text;
        for (const auto& line : lines_)
            text += line + "\n";
        return text;
    }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

struct SettingEvent {
    std::string key;
    std::string type;
    engine::TraceValue value;
    bool operator==(const SettingEvent&) const = default;
};

class TraceRecorder : public engine::TraceSink {
public:
    TraceRecorder() { engine::setTraceSink(this); }
    ~TraceRecorder() override { engine::setTraceSink(nullptr); }
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    void record(std::string_view event, std::initializer_list<engine::TraceField> fields) override {
        if (event != "setting")
            return;
        SettingEvent& out = events.emplace_back();
        for (const auto& field : fields) {
            if (field.key == "key")
                out.key = std::get<std::string>(field.value);
            else if (field.key == "type")
                out.type = std::get<std::string>(field.value);
            else if (field.key == "value")
                out.value = field.value;
            else
                ADD_FAILURE() << "unexpected field " << field.key;
        }
    }
    std::vector<SettingEvent> events;
};

bool set(Settings& settings, const std::string& key, const Value& value) {
    if (const auto* flag = std::get_if<bool>(&value))
        return settings.setBool(key, *flag);
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return settings.setInt(key, *number);
    return settings.setString(key, std::get<std::string>(value));
}

std::optional<Value> stored(const Settings& settings, const std::string& key) {
    for (const auto& entry : settings.entries())
        if (entry.key == key)
            return entry.value;
    return std::nullopt;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Bytes that are nothing SQLite would recognise.
std::string garbage(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

void sql(const std::string& path, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

} // namespace

TEST(Settings, ReadsFallbacksFromAFreshStore) {
    StoreDir dir;
    LogCapture log;
    Settings settings(dir.slashed());
    EXPECT_EQ(settings.path(), dir.store());
    EXPECT_TRUE(fs::is_regular_file(dir.store()));
    for (bool fallback : {false, true})
        EXPECT_EQ(settings.getBool("sound", fallback), fallback);
    EXPECT_EQ(settings.getInt("level", -3), -3);
    EXPECT_EQ(settings.getString("name", "Pip"), "Pip");
    EXPECT_TRUE(settings.entries().empty());
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

TEST(Settings, CreatesAMissingDirectory) {
    StoreDir dir;
    const std::string nested = dir.slashed() + "a/b/";
    {
        Settings settings(nested);
        EXPECT_EQ(settings.path(), nested + "settings.sqlite");
        EXPECT_TRUE(settings.setInt("level", 2));
    }
    EXPECT_EQ(Settings(nested).getInt("level", 0), 2);
}

TEST(Settings, ValuesSurviveReopeningAndOverwriting) {
    struct Row {
        std::string key;
        Value first;
        Value second;
    };
    const std::vector<Row> rows = {
        {"sound", true, false},
        {"music", false, true},
        {"level", std::int32_t{7}, std::int32_t{-7}},
        {"extremes", std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::min()},
        {"name", std::string("Pip"), std::string("")},
        {"unicode", std::string("Zoë \xF0\x9F\x8D\x91"), std::string("a\nb")},
        {"nul inside", std::string("a\0b", 3), std::string("\0", 1)},
        {"long", std::string(100000, 'x'), std::string(70000, 'y')},
        {"retyped", true, std::string("7")},
        {"", std::int32_t{1}, std::int32_t{2}},
        {std::string(500, 'k'), std::string("long key"), std::int32_t{0}},
    };
    StoreDir dir;
    LogCapture log;
    for (const auto& pass : {&Row::first, &Row::second}) {
        {
            Settings settings(dir.slashed());
            for (const auto& row : rows)
                EXPECT_TRUE(set(settings, row.key, row.*pass)) << row.key;
            for (const auto& row : rows)
                EXPECT_EQ(stored(settings, row.key), row.*pass) << "before reopening: " << row.key;
        }
        Settings reopened(dir.slashed());
        EXPECT_EQ(reopened.entries().size(), rows.size());
        for (const auto& row : rows)
            EXPECT_EQ(stored(reopened, row.key), row.*pass) << "after reopening: " << row.key;
    }
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

TEST(Settings, EntriesAreOrderedByKey) {
    StoreDir dir;
    Settings settings(dir.slashed());
    std::vector<std::string> keys = {"music", "Music", "a", "", "b2", "b10", "\xC3\xA9t\xC3\xA9"};
    for (const auto& key : keys)
        ASSERT_TRUE(settings.setString(key, "v-" + key));
    std::sort(keys.begin(), keys.end());
    for (const auto& order : {settings.entries(), Settings(dir.slashed()).entries()}) {
        ASSERT_EQ(order.size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(order[i].key, keys[i]);
            EXPECT_EQ(order[i].value, Value(std::string("v-" + keys[i])));
        }
    }
}

TEST(Settings, ConvertsBetweenTypesOnRead) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // nullopt: the read falls back.
    struct Row {
        Value stored;
        std::optional<bool> asBool;
        std::optional<std::int32_t> asInt;
        std::string asString;
    };
    const std::vector<Row> rows = {
        {true, true, 1, "true"},
        {false, false, 0, "false"},
        {std::int32_t{0}, false, 0, "0"},
        {std::int32_t{1}, true, 1, "1"},
        {std::int32_t{-7}, true, -7, "-7"},
        {kMin, true, kMin, "-2147483648"},
        {kMax, true, kMax, "2147483647"},
        {std::string("true"), true, 1, "true"},
        {std::string("false"), false, 0, "false"},
        {std::string("42"), true, 42, "42"},
        {std::string("0"), false, 0, "0"},
        {std::string("-2147483648"), true, kMin, "-2147483648"},
        {std::string("2147483648"), std::nullopt, std::nullopt, "2147483648"},
        {std::string("TRUE"), std::nullopt, std::nullopt, "TRUE"},
        {std::string("12abc"), std::nullopt, std::nullopt, "12abc"},
        {std::string(" 5"), std::nullopt, std::nullopt, " 5"},
        {std::string("+5"), std::nullopt, std::nullopt, "+5"},
        {std::string("1.5"), std::nullopt, std::nullopt, "1.5"},
        {std::string(""), std::nullopt, std::nullopt, ""},
    };
    const auto keyOf = [](std::size_t i) {
        return std::string("k").append(std::to_string(i));
    };
    StoreDir dir;
    {
        Settings settings(dir.slashed());
        for (std::size_t i = 0; i < rows.size(); ++i)
            ASSERT_TRUE(set(settings, keyOf(i), rows[i].stored));
    }
    // Read back from a reopened store so the stored type is what came off disk.
    const Settings settings(dir.slashed());
    constexpr std::int32_t kFallback = -12345;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const std::string key = keyOf(i);
        SCOPED_TRACE("row " + std::to_string(i));
        for (bool fallback : {false, true})
            EXPECT_EQ(settings.getBool(key, fallback), row.asBool.value_or(fallback));
        EXPECT_EQ(settings.getInt(key, kFallback), row.asInt.value_or(kFallback));
        EXPECT_EQ(settings.getString(key, "fallback"), row.asString);
        EXPECT_EQ(stored(settings, key), row.stored) << "reading converts, the store does not";
    }
}

TEST(Settings, EveryCommittedWriteIsTraced) {
    StoreDir dir;
    TraceRecorder trace;
    Settings settings(dir.slashed());
    ASSERT_TRUE(settings.setBool("sound", false));
    ASSERT_TRUE(settings.setInt("level", -4));
    ASSERT_TRUE(settings.setString("name", "Pip"));
    ASSERT_TRUE(settings.setInt("level", 5));
    const std::vector<SettingEvent> expected = {
        {"sound", "bool", false},
        {"level", "int", -4LL},
        {"name", "string", std::string("Pip")},
        {"level", "int", 5LL},
    };
    EXPECT_EQ(trace.events, expected);
}

TEST(Settings, WithoutAWritableDirectoryValuesLiveInMemory) {
    StoreDir dir;
    writeFile(dir.slashed() + "file", "not a directory");
    const std::string unusable = dir.slashed() + "file/settings/";
    LogCapture log;
    TraceRecorder trace;
    Settings settings(unusable);
    ASSERT_EQ(log.lines().size(), 1u) << log.all();
    EXPECT_NE(log.lines()[0].find(unusable), std::string::npos) << log.lines()[0];
    EXPECT_EQ(settings.getInt("level", 3), 3);

    EXPECT_NE(log.lines()[0].find("memory only"), std::string::npos) << log.lines()[0];

    log.clear();
    EXPECT_FALSE(settings.setInt("level", 4)) << "nothing was committed";
    EXPECT_FALSE(settings.setString("name", "Pip"));
    EXPECT_TRUE(log.lines().empty()) << "the line at opening said it all:\n" << log.all();
    EXPECT_EQ(settings.getInt("level", 3), 4);
    EXPECT_EQ(settings.getString("name", ""), "Pip");
    EXPECT_EQ(settings.entries().size(), 2u);
    EXPECT_TRUE(trace.events.empty()) << "no write was committed";
}

// --- Damaged stores -------------------------------------------------------------------------

namespace {

// A store with enough rows to span several pages, closed so everything is in the main file.
void fillStore(const StoreDir& dir) {
    Settings settings(dir.slashed());
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(settings.setString("key" + std::to_string(i), std::string(100, 'a' + i % 26)));
    ASSERT_TRUE(settings.setInt("level", 9));
}

void checkFilledStore(const Settings& settings) {
    EXPECT_EQ(settings.entries().size(), 201u);
    EXPECT_EQ(settings.getString("key27", ""), std::string(100, 'b'));
    EXPECT_EQ(settings.getInt("level", 0), 9);
}

void xorRange(const std::string& path, std::size_t at, std::size_t count) {
    std::string bytes = readFile(path);
    ASSERT_LE(at + count, bytes.size());
    for (std::size_t i = at; i < at + count; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0xFF);
    writeFile(path, bytes);
}

void truncateTo(const std::string& path, double fraction) {
    fs::resize_file(path, static_cast<std::uintmax_t>(fs::file_size(path) * fraction));
}

std::vector<std::string> asideFiles(const StoreDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.slashed())) {
        const std::string name = entry.path().filename().string();
        if (name != "settings.sqlite" && name != "settings.sqlite-wal" &&
            name != "settings.sqlite-shm" && name != "settings.sqlite-journal")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Damage {
    const char* name;
    std::function<void(const StoreDir&)> apply;
    bool movedAside; // false: SQLite reads it as a sound store
    bool keepsData;
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

class DamagedStore : public testing::TestWithParam<Damage> {};

} // namespace

TEST_P(DamagedStore, IsMovedAsideWithOneLogLine) {
    const Damage& damage = GetParam();
    StoreDir dir;
    ASSERT_NO_FATAL_FAILURE(fillStore(dir));
    damage.apply(dir);
    ASSERT_TRUE(asideFiles(dir).empty());

    // What the damaged files held, to find them again after the move.
    std::vector<std::pair<std::string, std::string>> before;
    for (const char* suffix : {"", "-wal"})
        if (fs::is_regular_file(dir.store() + suffix))
            before.emplace_back(suffix, readFile(dir.store() + suffix));

    {
        LogCapture log;
        Settings settings(dir.slashed());
        const std::vector<std::string> aside = asideFiles(dir);
        if (!damage.movedAside) {
            EXPECT_TRUE(log.lines().empty()) << log.all();
            EXPECT_TRUE(aside.empty());
        } else {
            ASSERT_EQ(log.lines().size(), 1u) << log.all();
            const std::string& line = log.lines()[0];
            ASSERT_FALSE(aside.empty());
            for (const auto& name : aside)
                EXPECT_NE(line.find(name), std::string::npos) << name << " not in: " << line;
            EXPECT_NE(line.find(dir.store()), std::string::npos) << line;
            for (const auto& [suffix, bytes] : before) {
                if (damage.keepsData && suffix.empty())
                    continue; // the store itself was sound and stays
                // Named captures: clang 14 cannot capture structured bindings.
                const auto moved = std::find_if(
                    aside.begin(), aside.end(),
                    [&dir, &bytes = bytes, &suffix = suffix](const std::string& name) {
                        return readFile(dir.slashed() + name) == bytes && name.ends_with(suffix);
                    });
                EXPECT_NE(moved, aside.end()) << "settings.sqlite" << suffix << " was not kept";
            }
        }
        if (damage.keepsData)
            checkFilledStore(settings);
        else
            EXPECT_TRUE(settings.entries().empty());
        EXPECT_EQ(settings.getInt("after", -1), -1);
        EXPECT_TRUE(settings.setInt("after", 1));
    }

    LogCapture log;
    Settings reopened(dir.slashed());
    EXPECT_TRUE(log.lines().empty()) << log.all();
    EXPECT_EQ(reopened.getInt("after", -1), 1);
    if (damage.keepsData)
        EXPECT_EQ(reopened.entries().size(), 202u);
    else
        EXPECT_EQ(reopened.entries().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DamagedStore,
    testing::Values(
        Damage{"garbage header", [](const StoreDir& d) { xorRange(d.store(), 0, 100); }, true,
               false},
        Damage{"overwritten with garbage",
               [](const StoreDir& d) { writeFile(d.store(), garbage(8192)); }, true, false},
        Damage{"zeroed", [](const StoreDir& d) { writeFile(d.store(), std::string(8192, '\0')); },
               true, false},
        Damage{"truncated to half", [](const StoreDir& d) { truncateTo(d.store(), 0.5); }, true,
               false},
        Damage{"truncated inside the header",
               [](const StoreDir& d) { fs::resize_file(d.store(), 50); }, true, false},
        Damage{"flipped bytes in a middle page",
               [](const StoreDir& d) {
                   const std::size_t pages = fs::file_size(d.store()) / 4096;
                   xorRange(d.store(), pages / 2 * 4096, 64);
               },
               true, false},
        Damage{"unknown value type in a row",
               [](const StoreDir& d) {
                   sql(d.store(), "UPDATE settings SET type = 9 WHERE key = 'key7'");
               },
               true, false},
        Damage{"int row holding text",
               [](const StoreDir& d) {
                   sql(d.store(), "UPDATE settings SET type = 1 WHERE key = 'key7'");
               },
               true, false},
        Damage{"table of another program",
               [](const StoreDir& d) {
                   sql(d.store(), "DROP TABLE settings; CREATE TABLE settings(a, b);");
               },
               true, false},
        Damage{"directory in place of the file",
               [](const StoreDir& d) {
                   fs::remove(d.store());
                   fs::create_directory(d.store());
                   writeFile(d.store() + "/inside", "x");
               },
               true, false},
        Damage{"garbage WAL beside the store",
               [](const StoreDir& d) { writeFile(d.store() + "-wal", garbage(5000)); }, true, true},
        Damage{"WAL shorter than its header",
               [](const StoreDir& d) { writeFile(d.store() + "-wal", "0123456789"); }, true, true},
        Damage{"garbage WAL and no store",
               [](const StoreDir& d) {
                   fs::remove(d.store());
                   writeFile(d.store() + "-wal", garbage(5000));
               },
               true, false},
        Damage{"garbage WAL beside a garbage store",
               [](const StoreDir& d) {
                   writeFile(d.store(), garbage(8192));
                   writeFile(d.store() + "-wal", garbage(5000));
               },
               true, false},
        Damage{"garbled key",
               [](const StoreDir& d) {
                   std::string bytes = readFile(d.store());
                   const std::size_t at = bytes.find("key123");
                   ASSERT_NE(at, std::string::npos);
                   bytes[at + 2] = 'z'; // "kez123" now sorts after "key199"
                   writeFile(d.store(), bytes);
               },
               true, false},
        Damage{"directory in place of the WAL",
               [](const StoreDir& d) { fs::create_directory(d.store() + "-wal"); }, true, true},
        Damage{"directory in place of the shared-memory index",
               [](const StoreDir& d) { fs::create_directory(d.store() + "-shm"); }, true, true},
        Damage{"directory in place of the rollback journal",
               [](const StoreDir& d) { fs::create_directory(d.store() + "-journal"); }, true, true},
        Damage{"empty file", [](const StoreDir& d) { writeFile(d.store(), ""); }, false, false},
        Damage{"garbage shared-memory index",
               [](const StoreDir& d) { writeFile(d.store() + "-shm", garbage(32768)); }, false,
               true}),
    [](const testing::TestParamInfo<Damage>& row) {
        std::string name = row.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(Settings, RepeatedDamageKeepsEarlierEvidence) {
    StoreDir dir;
    LogCapture log;
    std::vector<std::string> damaged;
    for (int round = 0; round < 2; ++round) {
        {
            Settings settings(dir.slashed());
            ASSERT_TRUE(settings.setInt("round", round));
        }
        damaged.push_back(garbage(4096 * (round + 1)));
        writeFile(dir.store(), damaged.back());
        Settings settings(dir.slashed());
        EXPECT_EQ(settings.getInt("round", -1), -1);
    }
    EXPECT_EQ(log.lines().size(), 2u) << log.all();
    const std::vector<std::string> aside = asideFiles(dir);
    ASSERT_EQ(aside.size(), 2u);
    for (const auto& bytes : damaged)
        EXPECT_TRUE(std::any_of(aside.begin(), aside.end(), [&](auto& name) {
            return readFile(dir.slashed() + name) == bytes;
        }));
}

// --- Failed writes --------------------------------------------------------------------------

namespace {

// A VFS over the default one whose writes or syncs fail on demand, for disk-full and I/O
// errors no file permission could cause for root.
class FaultyDisk {
public:
    FaultyDisk() {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "pt-faulty-disk";
        vfs_.pNext = nullptr;
        vfs_.xOpen = &FaultyDisk::open;
        current_ = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
        current_ = nullptr;
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    int writeError = SQLITE_OK;
    int syncError = SQLITE_OK;
    // As in a read-only folder: files that exist open for reading only, new ones not at all.
    bool readOnlyFolder = false;

private:
    // Files of different kinds come with different method tables; each gets a copy whose
    // write and sync go through us.
    struct Methods {
        const sqlite3_io_methods* base;
        sqlite3_io_methods wrapped;
    };

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out) {
        FaultyDisk& self = *current_;
        if (self.readOnlyFolder && name) {
            std::error_code ec;
            if (!fs::exists(name, ec))
                return SQLITE_CANTOPEN;
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        const int rc = self.base_->xOpen(self.base_, name, file, flags, out);
        if (rc != SQLITE_OK || !file->pMethods)
            return rc;
        auto it = std::find_if(self.methods_.begin(), self.methods_.end(),
                               [&](const auto& m) { return m->base == file->pMethods; });
        if (it == self.methods_.end()) {
            auto methods = std::make_unique<Methods>(Methods{file->pMethods, *file->pMethods});
            methods->wrapped.xWrite = &FaultyDisk::write;
            methods->wrapped.xSync = &FaultyDisk::sync;
            it = self.methods_.insert(self.methods_.end(), std::move(methods));
        }
        file->pMethods = &(*it)->wrapped;
        return rc;
    }
    static const sqlite3_io_methods* baseOf(sqlite3_file* file) {
        for (const auto& m : current_->methods_)
            if (&m->wrapped == file->pMethods)
                return m->base;
        std::abort();
    }
    static int write(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset) {
        if (current_->writeError != SQLITE_OK)
            return current_->writeError;
        return baseOf(file)->xWrite(file, data, size, offset);
    }
    static int sync(sqlite3_file* file, int flags) {
        if (current_->syncError != SQLITE_OK)
            return current_->syncError;
        return baseOf(file)->xSync(file, flags);
    }

    static inline FaultyDisk* current_ = nullptr;
    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    std::vector<std::unique_ptr<Methods>> methods_;
};

// Another connection holds the store's write lock; returns what lets it go.
std::function<void()> lockedByAnotherWriter(FaultyDisk&, const std::string& store) {
    sqlite3* other = nullptr;
    EXPECT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    return [other] {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    };
}

struct WriteFault {
    const char* name;
    // Makes writes fail; returns what undoes it.
    std::function<std::function<void()>(FaultyDisk&, const std::string& store)> apply;
    // A commit is written before it returns but synced only at a checkpoint, so a failing
    // sync does not fail it: it stands, as it would after a kill.
    bool failsTheWrite = true;
};

void PrintTo(const WriteFault& fault, std::ostream* out) {
    *out << fault.name;
}

class FailedWrite : public testing::TestWithParam<WriteFault> {};

} // namespace

TEST_P(FailedWrite, KeepsTheOldValueAndLogs) {
    StoreDir dir;
    FaultyDisk disk;
    TraceRecorder trace;
    LogCapture log;
    {
        Settings settings(dir.slashed());
        ASSERT_TRUE(settings.setInt("level", 3));
        ASSERT_TRUE(settings.setString("name", "Pip"));
        trace.events.clear();

        const auto undo = GetParam().apply(disk, dir.store());
        const bool fails = GetParam().failsTheWrite;
        EXPECT_EQ(settings.setInt("level", 4), !fails);
        EXPECT_EQ(settings.setString("name", "Zoë"), !fails);
        undo();

        EXPECT_EQ(settings.getInt("level", 0), fails ? 3 : 4);
        EXPECT_EQ(settings.getString("name", ""), fails ? "Pip" : "Zoë");
        if (fails) {
            EXPECT_TRUE(trace.events.empty()) << "a failed write is not traced";
            ASSERT_EQ(log.lines().size(), 2u) << log.all();
            EXPECT_NE(log.lines()[0].find("level"), std::string::npos) << log.lines()[0];
            EXPECT_NE(log.lines()[1].find("name"), std::string::npos) << log.lines()[1];
        } else {
            EXPECT_EQ(trace.events.size(), 2u);
            EXPECT_TRUE(log.lines().empty()) << log.all();
        }
        EXPECT_TRUE(settings.setBool("sound", true)) << "the store works again";
    }
    log.clear();
    Settings reopened(dir.slashed());
    EXPECT_TRUE(log.lines().empty()) << log.all();
    EXPECT_EQ(reopened.getInt("level", 0), GetParam().failsTheWrite ? 3 : 4);
    EXPECT_EQ(reopened.getString("name", ""), GetParam().failsTheWrite ? "Pip" : "Zoë");
    EXPECT_TRUE(reopened.getBool("sound", false));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FailedWrite,
    testing::Values(
        WriteFault{"disk_full",
                   [](FaultyDisk& disk, const std::string&) {
                       disk.writeError = SQLITE_FULL;
                       return std::function<void()>([&disk] { disk.writeError = SQLITE_OK; });
                   }},
        WriteFault{"write_error",
                   [](FaultyDisk& disk, const std::string&) {
                       disk.writeError = SQLITE_IOERR_WRITE;
                       return std::function<void()>([&disk] { disk.writeError = SQLITE_OK; });
                   }},
        WriteFault{"sync_error",
                   [](FaultyDisk& disk, const std::string&) {
                       disk.syncError = SQLITE_IOERR_FSYNC;
                       return std::function<void()>([&disk] { disk.syncError = SQLITE_OK; });
                   },
                   false},
        WriteFault{"locked_by_another_writer", lockedByAnotherWriter}),
    [](const testing::TestParamInfo<WriteFault>& row) { return std::string(row.param.name); });

TEST(Settings, WritingTheStoredValueAgainTouchesNoFile) {
    StoreDir dir;
    FaultyDisk disk;
    TraceRecorder trace;
    LogCapture log;
    Settings settings(dir.slashed());
    struct Case {
        const char* key;
        Value first;
        Value again;
        bool unchanged;
    };
    const Case cases[] = {
        {"sound", true, true, true},
        {"level", std::int32_t{4}, std::int32_t{4}, true},
        {"name", std::string("Pip"), std::string("Pip"), true},
        {"stage", std::int32_t{4}, std::int32_t{5}, false},
        {"flag", std::int32_t{1}, true, false}, // the same reading, another type: stored anew
        {"text", std::string("1"), std::int32_t{1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        disk.writeError = SQLITE_OK;
        ASSERT_TRUE(set(settings, c.key, c.first));
        trace.events.clear();
        log.clear();
        disk.writeError = SQLITE_IOERR_WRITE; // from here any write to a file fails
        EXPECT_EQ(set(settings, c.key, c.again), c.unchanged);
        EXPECT_EQ(stored(settings, c.key), c.unchanged ? c.again : c.first);
        EXPECT_EQ(trace.events.size(), c.unchanged ? 1u : 0u) << "traced as any write";
        EXPECT_EQ(log.lines().size(), c.unchanged ? 0u : 1u) << log.all();
    }
}

TEST(Settings, AReadOnlyFolderGivesOneLine) {
    for (const bool storeExists : {false, true}) {
        SCOPED_TRACE(storeExists ? "a store from before" : "no store yet");
        StoreDir dir;
        if (storeExists) {
            Settings settings(dir.slashed());
            ASSERT_TRUE(settings.setInt("level", 3));
        }
        FaultyDisk disk;
        disk.readOnlyFolder = true;
        LogCapture log;
        {
            Settings settings(dir.slashed());
            for (std::int32_t i = 0; i < 50; ++i)
                EXPECT_FALSE(settings.setInt("count", i)) << "nothing can be committed";
            EXPECT_EQ(settings.getInt("count", -1), 49) << "kept in memory for the session";
        }
        ASSERT_EQ(log.lines().size(), 1u) << log.all();
        EXPECT_NE(log.lines()[0].find(dir.store()), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("memory only"), std::string::npos) << log.lines()[0];

        disk.readOnlyFolder = false;
        Settings reopened(dir.slashed());
        EXPECT_EQ(reopened.getInt("level", -1), storeExists ? 3 : -1) << "the store is untouched";
        EXPECT_EQ(reopened.getInt("count", -1), -1);
    }
}

// --- Batches --------------------------------------------------------------------------------

namespace {

// Rows another connection sees: only what has been committed.
int committedRows(const std::string& store) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM settings", -1, &count, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return rows;
}

} // namespace

TEST(SettingsBatch, WritesAreCommittedTogetherWhenTheOutermostBatchEnds) {
    StoreDir dir;
    TraceRecorder trace;
    Settings settings(dir.slashed());
    ASSERT_TRUE(settings.setInt("before", 1));
    {
        Settings::Batch outer(settings);
        EXPECT_TRUE(settings.setInt("a", 1));
        {
            Settings::Batch inner(settings);
            EXPECT_TRUE(settings.setBool("b", true));
        }
        EXPECT_EQ(committedRows(dir.store()), 1) << "an inner batch's end commits nothing";
        EXPECT_TRUE(settings.getBool("b", false)) << "reads see the batch's writes at once";
    }
    EXPECT_EQ(committedRows(dir.store()), 3);
    EXPECT_EQ(trace.events.size(), 3u) << "each write is traced when it is made";
    Settings reopened(dir.slashed());
    EXPECT_EQ(reopened.getInt("a", 0), 1);
}

TEST(SettingsBatch, AFailedBatchGivesBackTheOldValues) {
    struct Case {
        const char* name;
        std::function<std::function<void()>(FaultyDisk&, const std::string& store)> fault;
        bool atCommit; // the fault comes just before the batch ends, else before it starts
        std::size_t lines;
    };
    const Case cases[] = {
        {"the disk fills before the commit",
         [](FaultyDisk& disk, const std::string&) {
             disk.writeError = SQLITE_FULL;
             return std::function<void()>([&disk] { disk.writeError = SQLITE_OK; });
         },
         true, 1},
        {"another writer holds the store", lockedByAnotherWriter, false,
         2}, // each write in it fails on its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreDir dir;
        FaultyDisk disk;
        LogCapture log;
        {
            Settings settings(dir.slashed());
            ASSERT_TRUE(settings.setInt("level", 3));
            std::function<void()> undo;
            {
                if (!c.atCommit)
                    undo = c.fault(disk, dir.store());
                Settings::Batch batch(settings);
                settings.setInt("level", 4);
                settings.setString("name", "Pip");
                if (c.atCommit)
                    undo = c.fault(disk, dir.store());
            }
            undo();
            EXPECT_EQ(settings.getInt("level", 0), 3);
            EXPECT_EQ(settings.getString("name", "none"), "none");
            EXPECT_EQ(log.lines().size(), c.lines) << log.all();
            EXPECT_NE(log.all().find("keeping the old value"), std::string::npos) << log.all();
            EXPECT_TRUE(settings.setBool("sound", true)) << "the store works again";
        }
        Settings reopened(dir.slashed());
        EXPECT_EQ(reopened.getInt("level", 0), 3);
        EXPECT_EQ(reopened.getString("name", "none"), "none");
        EXPECT_TRUE(reopened.getBool("sound", false));
    }
}
