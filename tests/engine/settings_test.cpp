// SPDX-License-Identifier: MIT
#include "FaultyDisk.h"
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
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Settings;
using testing_support::FaultyDisk;
using testing_support::lockedByAnotherWriter;
using Value = Settings::Value;

// A temporary folder for a settings store.
struct StoreDir : testing_support::TempDir {
    StoreDir() : TempDir("pt-settings") {}
    std::string store() const { return slashed() + "settings.sqlite"; }
};

// Collects log lines while alive.
class LogCapture {
public:
    // The sink keeps a pointer to this object, so the object must neither move nor be copied while
    // it is installed.
    LogCapture() {
        engine::setPlatformLog([this](std::string_view text) { lines_.emplace_back(text); });
    }
    ~LogCapture() {
        // Puts back logging to stderr, not whatever sink was there before. Two captures must
        // therefore not overlap: the end of one would silence the other.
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

// The defaulted comparison lets a test compare whole event lists, so order, types and values are
// checked at once.
struct SettingEvent {
    std::string key;
    std::string type;
    engine::TraceValue value;
    bool operator==(const SettingEvent&) const = default;
};

class TraceRecorder : public engine::TraceSink {
public:
    // There is one global sink, and the destructor clears it instead of restoring an earlier one.
    // The tests declare the recorder before the store, so it is still alive while the store
    // closes.
    TraceRecorder() { engine::setTraceSink(this); }
    ~TraceRecorder() override { engine::setTraceSink(nullptr); }
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    void record(std::string_view event, std::initializer_list<engine::TraceField> fields) override {
        // Tests count and compare the recorded events, so other kinds must not get in.
        if (event != "setting")
            return;
        SettingEvent& out = events.emplace_back();
        for (const auto& field : fields) {
            // std::get throws if the field does not hold a string, so a wrong field type fails the
            // test too.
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

// Calls the setter that matches the alternative held by the variant, so a table row decides the
// type that is written.
bool set(Settings& settings, const std::string& key, const Value& value) {
    if (const auto* flag = std::get_if<bool>(&value))
        return settings.setBool(key, *flag);
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return settings.setInt(key, *number);
    return settings.setString(key, std::get<std::string>(value));
}

// Looks through entries() instead of calling a getter, because getters convert between types and
// this must show the type as stored.
std::optional<Value> stored(const Settings& settings, const std::string& key) {
    for (const auto& entry : settings.entries())
        if (entry.key == key)
            return entry.value;
    return std::nullopt;
}

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the bytes are in
    // the file when the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Bytes that are nothing SQLite would recognise.
std::string garbage(std::size_t size) {
    std::string bytes(size, '\0');
    // A xorshift generator with a fixed start, which must not be zero or all bytes would be zero.
    // The same size gives the same bytes, and a longer block begins with the bytes of a shorter
    // one.
    std::uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

// Goes around Settings with its own connection, so a test can leave a valid database whose
// contents Settings would not write. It returns nothing because the fatal check needs a void
// function.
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
    // Both fallbacks are tried, since a getter that always gave the same answer would pass with
    // one of them.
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
        // The inner scope closes this store, so the value checked afterwards is read by a new one.
        Settings settings(nested);
        EXPECT_EQ(settings.path(), nested + "settings.sqlite");
        EXPECT_TRUE(settings.setInt("level", 2));
    }
    EXPECT_EQ(Settings(nested).getInt("level", 0), 2);
}

TEST(Settings, ValuesSurviveReopeningAndOverwriting) {
    // The first value is written in one pass and the second over it in the next, so each row also
    // tests an overwrite, and some of them a change of type.
    struct Row {
        std::string key;
        Value first;
        Value second;
    };
    // Strings with a zero byte are built with an explicit length, because the plain constructor
    // would stop at that byte. The empty key and a key of 500 characters are valid too.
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
    // The loop runs over member pointers, so the same checks serve both passes. The second pass
    // works on the store the first left behind.
    for (const auto& pass : {&Row::first, &Row::second}) {
        {
            Settings settings(dir.slashed());
            for (const auto& row : rows)
                EXPECT_TRUE(set(settings, row.key, row.*pass)) << row.key;
            for (const auto& row : rows)
                EXPECT_EQ(stored(settings, row.key), row.*pass) << "before reopening: " << row.key;
        }
        Settings reopened(dir.slashed());
        // The count stays the same in the second pass: writing a key again replaces its entry and
        // adds none.
        EXPECT_EQ(reopened.entries().size(), rows.size());
        for (const auto& row : rows)
            EXPECT_EQ(stored(reopened, row.key), row.*pass) << "after reopening: " << row.key;
    }
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

// A store in a folder that is deleted afterwards is never synced, yet every write is in the
// file when it returns: a store opened on it later (as after a kill) reads them all.
TEST(Settings, OnlyALastingStoreIsSynced) {
    struct Case {
        const char* name;
        Settings::Lifetime lifetime;
        bool synced;
        bool walIndexFile;    // else the WAL's index is in memory, no other process opening it
        bool walAfterClosing; // the closing checkpoint folds the WAL into the store
    };
    const Case cases[] = {
        {"lasting", Settings::Lifetime::Lasting, true, true, false},
        {"disposable", Settings::Lifetime::Disposable, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreDir dir;
        LogCapture log;
        {
            // Lives outside the store's scope so that its count also takes in syncs made while
            // closing.
            FaultyDisk disk;
            {
                Settings settings(dir.slashed(), c.lifetime);
                EXPECT_TRUE(settings.setBool("sound", false));
                EXPECT_TRUE(settings.setInt("level", 3));
                {
                    // The inner braces end the batch, so its writes are committed before the
                    // checks that follow.
                    Settings::Batch batch(settings);
                    settings.setString("name", "Pip");
                    settings.setInt("level", 4);
                }
                EXPECT_TRUE(settings.saving());
                EXPECT_EQ(fs::exists(dir.store() + "-shm"), c.walIndexFile);
            }
            // Just whether there was a sync is compared; the number of syncs for a lasting store
            // is left open.
            EXPECT_EQ(disk.syncs > 0, c.synced) << disk.syncs << " syncs";
        }
        EXPECT_EQ(fs::exists(dir.store() + "-wal"), c.walAfterClosing);
        // For the disposable case the WAL is still beside the store here, and this opening has to
        // read the values from it.
        Settings reopened(dir.slashed());
        EXPECT_EQ(stored(reopened, "sound"), Value(false));
        EXPECT_EQ(stored(reopened, "level"), Value(std::int32_t{4}));
        EXPECT_EQ(stored(reopened, "name"), Value(std::string("Pip")));
        EXPECT_TRUE(log.lines().empty()) << log.all();
    }
}

TEST(Settings, EntriesAreOrderedByKey) {
    StoreDir dir;
    Settings settings(dir.slashed());
    // Chosen so that byte order differs from a natural one: the empty key comes first, "Music"
    // before "a", "b10" before "b2", and the accented word last because its first byte is above
    // 127.
    std::vector<std::string> keys = {"music", "Music", "a", "", "b2", "b10", "\xC3\xA9t\xC3\xA9"};
    for (const auto& key : keys)
        ASSERT_TRUE(settings.setString(key, "v-" + key));
    std::sort(keys.begin(), keys.end());
    // Compares the order in the store that did the writing with the order in a second one, opened
    // on the same file while the first is still open.
    for (const auto& order : {settings.entries(), Settings(dir.slashed()).entries()}) {
        ASSERT_EQ(order.size(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(order[i].key, keys[i]);
            EXPECT_EQ(order[i].value, Value(std::string("v-" + keys[i])));
        }
    }
}

// The rows fix the rule for text. Only exactly "true", "false" or a whole decimal number that fits
// 32 bits converts; a leading space or plus, trailing letters, other capitals or an overflow make
// the read fall back.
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
    // Differs from the number expected in each row, so a fallback cannot be mistaken for a
    // conversion.
    constexpr std::int32_t kFallback = -12345;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const std::string key = keyOf(i);
        SCOPED_TRACE("row " + std::to_string(i));
        // Text "42" must read as true whichever fallback is passed, while "12abc" must give back
        // the fallback itself.
        for (bool fallback : {false, true})
            EXPECT_EQ(settings.getBool(key, fallback), row.asBool.value_or(fallback));
        EXPECT_EQ(settings.getInt(key, kFallback), row.asInt.value_or(kFallback));
        // Each stored value has a text form, so the fallback is not used here, not even for the
        // stored empty string.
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
    // Integers are traced as long long, hence the suffixes. The two writes to "level" stay
    // separate events, in the order they were made.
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
    // A plain file stands where a parent folder is needed, so the folder cannot be created
    // whatever rights the test runs with.
    writeFile(dir.slashed() + "file", "not a directory");
    const std::string unusable = dir.slashed() + "file/settings/";
    LogCapture log;
    TraceRecorder trace;
    Settings settings(unusable);
    ASSERT_EQ(log.lines().size(), 1u) << log.all();
    EXPECT_NE(log.lines()[0].find(unusable), std::string::npos) << log.lines()[0];
    EXPECT_EQ(settings.getInt("level", 3), 3);

    EXPECT_NE(log.lines()[0].find("memory only"), std::string::npos) << log.lines()[0];

    // The opening has had its line. Clearing it lets the check below show that the refused writes
    // add no more.
    log.clear();
    EXPECT_FALSE(settings.setInt("level", 4)) << "nothing was committed";
    EXPECT_FALSE(settings.setString("name", "Pip"));
    EXPECT_TRUE(log.lines().empty()) << "the line at opening said it all:\n" << log.all();
    // False from a setter means the value did not reach a file, not that it was dropped: reads and
    // entries() use the new value for the rest of the session.
    EXPECT_EQ(settings.getInt("level", 3), 4);
    EXPECT_EQ(settings.getString("name", ""), "Pip");
    EXPECT_EQ(settings.entries().size(), 2u);
    const std::vector<SettingEvent> made = {{"level", "int", 4LL},
                                            {"name", "string", std::string("Pip")}};
    EXPECT_EQ(trace.events, made) << "traced when made, stored or not";
    EXPECT_FALSE(settings.saving());
    EXPECT_EQ(settings.notSavingBecause(), "the folder cannot be made");
}

// --- Damaged stores -------------------------------------------------------------------------

namespace {

// A store with enough rows to span several pages, closed so everything is in the main file.
void fillStore(const StoreDir& dir) {
    Settings settings(dir.slashed());
    // The letters repeat after 26 keys, so key27 holds 100 times 'b', since 27 % 26 is 1.
    // checkFilledStore relies on this.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(settings.setString("key" + std::to_string(i), std::string(100, 'a' + i % 26)));
    ASSERT_TRUE(settings.setInt("level", 9));
}

void checkFilledStore(const Settings& settings) {
    // 200 text rows and the one for "level".
    EXPECT_EQ(settings.entries().size(), 201u);
    EXPECT_EQ(settings.getString("key27", ""), std::string(100, 'b'));
    EXPECT_EQ(settings.getInt("level", 0), 9);
}

// Flipping all bits changes each byte in the range whatever it was, so the damage cannot happen to
// leave the file as it was.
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

// Returns the names in the folder that are neither the store nor one of SQLite's companion files.
// The test thus needs no knowledge of how files put aside are named, and sorting makes up for the
// unspecified directory order.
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

// One way to spoil a filled store and what opening it must lead to. The two flags are independent:
// a damaged WAL is moved aside while the rows stay, and an empty file is accepted as it is but has
// no rows.
struct Damage {
    const char* name;
    std::function<void(const StoreDir&)> apply;
    bool movedAside; // false: SQLite reads it as a sound store
    bool keepsData;
};

// GoogleTest finds this overload by argument lookup and prints the name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

class DamagedStore : public testing::TestWithParam<Damage> {};

} // namespace

TEST_P(DamagedStore, IsMovedAsideWithOneLogLine) {
    const Damage& damage = GetParam();
    StoreDir dir;
    // A fatal check inside a helper only leaves the helper. This wrapper ends the test as well, so
    // damage is not applied to a half-filled store.
    ASSERT_NO_FATAL_FAILURE(fillStore(dir));
    damage.apply(dir);
    // The damage itself must add no file that would later be taken for one moved aside.
    ASSERT_TRUE(asideFiles(dir).empty());

    // What the damaged files held, to find them again after the move.
    std::vector<std::pair<std::string, std::string>> before;
    // Directories put in place of a file are skipped here, as they have no bytes to compare.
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
            // The single log line has to name each file that was moved, so that a reader can find
            // them.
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
                        // A moved file is recognised by its unchanged bytes and, for the WAL, by a
                        // name that still ends in -wal. The store's own suffix is empty, which
                        // fits any name.
                        return readFile(dir.slashed() + name) == bytes && name.ends_with(suffix);
                    });
                EXPECT_NE(moved, aside.end()) << "settings.sqlite" << suffix << " was not kept";
            }
        }
        if (damage.keepsData)
            checkFilledStore(settings);
        else
            EXPECT_TRUE(settings.entries().empty());
        // The key is absent from the filled store, so reading it back after reopening proves that
        // the repaired store takes and keeps a new write.
        EXPECT_EQ(settings.getInt("after", -1), -1);
        EXPECT_TRUE(settings.setInt("after", 1));
    }

    // A second opening must find nothing to repair, so it stays silent.
    LogCapture log;
    Settings reopened(dir.slashed());
    EXPECT_TRUE(log.lines().empty()) << log.all();
    EXPECT_EQ(reopened.getInt("after", -1), 1);
    // A kept store has its 201 rows and the new one; a replaced store has the new one alone.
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
                   // Integer division lands on the start of a page: a file of 10 pages is changed
                   // from byte 5 * 4096 = 20480 on.
                   const std::size_t pages = fs::file_size(d.store()) / 4096;
                   xorRange(d.store(), pages / 2 * 4096, 64);
               },
               true, false},
        Damage{"unknown value type in a row",
               [](const StoreDir& d) {
                   // The file stays a valid database, so this damage can be found only by looking
                   // at the rows. One bad row makes the whole store be set aside.
                   sql(d.store(), "UPDATE settings SET type = 9 WHERE key = 'key7'");
               },
               true, false},
        Damage{"int row holding text",
               [](const StoreDir& d) {
                   // The text of key7 is a run of letters, which cannot be read as the integer its
                   // type now claims.
                   sql(d.store(), "UPDATE settings SET type = 1 WHERE key = 'key7'");
               },
               true, false},
        Damage{"table of another program",
               [](const StoreDir& d) {
                   // The table keeps its name but has other columns, so checking that a table of
                   // that name exists would not be enough.
                   sql(d.store(), "DROP TABLE settings; CREATE TABLE settings(a, b);");
               },
               true, false},
        Damage{"directory in place of the file",
               [](const StoreDir& d) {
                   fs::remove(d.store());
                   fs::create_directory(d.store());
                   // With a file inside, the directory cannot simply be removed as an empty one;
                   // it has to be moved with its contents.
                   writeFile(d.store() + "/inside", "x");
               },
               true, false},
        Damage{"garbage WAL beside the store",
               [](const StoreDir& d) { writeFile(d.store() + "-wal", garbage(5000)); }, true, true},
        Damage{"WAL shorter than its header",
               [](const StoreDir& d) { writeFile(d.store() + "-wal", "0123456789"); }, true, true},
        Damage{"garbage WAL and no store",
               [](const StoreDir& d) {
                   // Here the WAL is the only file left, so it must be moved aside without a store
                   // to go with it.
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
                   // Inside this function the fatal check just returns from the function, leaving
                   // the store undamaged, and the test goes on to its own checks.
                   ASSERT_NE(at, std::string::npos);
                   // The edit keeps the length, so the page layout is intact and the order of the
                   // keys is all that breaks.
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
        // GoogleTest allows only letters, digits and underscores in these names, so spaces and
        // hyphens are replaced.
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
            // The inner scope closes this store before its file is overwritten; otherwise closing
            // could write to the file after the damage.
            Settings settings(dir.slashed());
            ASSERT_TRUE(settings.setInt("round", round));
        }
        // The sizes are 4096 and 8192 bytes, so the two damaged files differ and can be told apart
        // afterwards.
        damaged.push_back(garbage(4096 * (round + 1)));
        writeFile(dir.store(), damaged.back());
        Settings settings(dir.slashed());
        EXPECT_EQ(settings.getInt("round", -1), -1);
    }
    EXPECT_EQ(log.lines().size(), 2u) << log.all();
    const std::vector<std::string> aside = asideFiles(dir);
    // Two files mean that the second move did not overwrite what the first had put aside.
    ASSERT_EQ(aside.size(), 2u);
    for (const auto& bytes : damaged)
        EXPECT_TRUE(std::any_of(aside.begin(), aside.end(), [&](auto& name) {
            return readFile(dir.slashed() + name) == bytes;
        }));
}

// --- Failed writes --------------------------------------------------------------------------

namespace {

// Makes writes fail; returns what undoes it.
using Fault = std::function<std::function<void()>(FaultyDisk&, const std::string& store)>;

// The returned function holds a reference to the disk, so it has to be called while that disk
// still exists.
Fault diskError(int rc) {
    return [rc](FaultyDisk& disk, const std::string&) {
        disk.writeError = rc;
        return std::function<void()>([&disk] { disk.writeError = SQLITE_OK; });
    };
}

struct WriteFault {
    const char* name;
    Fault apply;
    // A commit is written before it returns but synced only at a checkpoint, so a failing
    // sync does not fail it: it stands, as it would after a kill.
    bool failsTheWrite = true;
    const char* cause = ""; // in the log line and notSavingBecause()
};

void PrintTo(const WriteFault& fault, std::ostream* out) {
    *out << fault.name;
}

class FailedWrite : public testing::TestWithParam<WriteFault> {};

// What another connection reads for `key`: only what has been committed.
std::optional<std::string> committed(const std::string& store, const std::string& key) {
    // A separate connection cannot see another connection's uncommitted changes, which makes this
    // a check on the file and not on the memory of Settings. A missing row gives no value, and so
    // does a store that cannot be opened.
    sqlite3* db = nullptr;
    std::optional<std::string> result;
    if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?", -1, &select,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(select, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(select) == SQLITE_ROW)
                result = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        }
        // The statement must be finalized first, since sqlite3_close refuses to close a connection
        // that still has one. Finalizing a null statement does nothing.
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return result;
}

std::size_t linesWith(const LogCapture& log, const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(log.lines().begin(), log.lines().end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
}

} // namespace

TEST_P(FailedWrite, KeepsTheNewValueAndStoresItWhenTheStoreTakesWritesAgain) {
    const WriteFault& fault = GetParam();
    const bool fails = fault.failsTheWrite;
    // Values waiting in memory can reach the file in two ways, with the next successful write or
    // when the store closes, and each way gets its own store.
    for (const bool atClosing : {false, true}) {
        SCOPED_TRACE(atClosing ? "stored at closing" : "stored with the next write");
        StoreDir dir;
        // Declared before the store, so that the fault settings outlive its closing.
        FaultyDisk disk;
        TraceRecorder trace;
        LogCapture log;
        {
            Settings settings(dir.slashed());
            // These writes go through before the fault, which gives the file known old values to
            // compare with.
            ASSERT_TRUE(settings.setInt("level", 3));
            ASSERT_TRUE(settings.setString("name", "Pip"));
            trace.events.clear();

            const auto undo = fault.apply(disk, dir.store());
            // A failing fault makes the setter return false, yet the value is kept: the getters
            // below must already return it.
            EXPECT_EQ(settings.setInt("level", 4), !fails);
            EXPECT_EQ(settings.setString("name", "Zoë"), !fails);
            EXPECT_EQ(settings.saving(), !fails);
            EXPECT_EQ(settings.notSavingBecause(), fails ? fault.cause : "");
            EXPECT_EQ(settings.getInt("level", 0), 4) << "the game sees what it wrote";
            EXPECT_EQ(settings.getString("name", ""), "Zoë");
            const std::vector<SettingEvent> made = {{"level", "int", 4LL},
                                                    {"name", "string", std::string("Zoë")}};
            EXPECT_EQ(trace.events, made) << "traced when made, stored or not";
            // The file keeps the old 3 when the write fails, while memory already holds 4.
            EXPECT_EQ(committed(dir.store(), "level"), fails ? "3" : "4");
            if (fails) {
                ASSERT_EQ(log.lines().size(), 1u) << "one line for the cause:\n" << log.all();
                // Two writes have failed but share one line, which names the store, the cause and
                // the first key affected.
                for (const std::string& part : {dir.store(), std::string(fault.cause),
                                                std::string("\"level\""), std::string("memory")})
                    EXPECT_NE(log.lines()[0].find(part), std::string::npos)
                        << part << " not in: " << log.lines()[0];
            } else {
                EXPECT_TRUE(log.lines().empty()) << log.all();
            }
            // From here the log holds only what happens once the fault has ended.
            log.clear();
            // Undone before the scope ends, because in the closing case the store's destructor has
            // to be able to write the waiting values.
            undo();
            if (!atClosing) {
                EXPECT_TRUE(settings.setBool("sound", true)) << "the store takes writes again";
                EXPECT_TRUE(settings.saving());
                EXPECT_EQ(settings.notSavingBecause(), "");
                EXPECT_EQ(committed(dir.store(), "level"), "4") << "stored with that write";
                EXPECT_EQ(committed(dir.store(), "name"), "Zoë");
            }
        }
        // Checked outside the scope, since in the closing case the message about recovery comes
        // while the store closes. A fault that failed no write has no recovery to report.
        EXPECT_EQ(linesWith(log, "takes writes again"), fails ? 1u : 0u) << log.all();
        EXPECT_EQ(log.lines().size(), fails ? 1u : 0u) << log.all();
        log.clear();
        Settings reopened(dir.slashed());
        EXPECT_TRUE(log.lines().empty()) << log.all();
        EXPECT_EQ(reopened.getInt("level", 0), 4);
        EXPECT_EQ(reopened.getString("name", ""), "Zoë");
        // This key was written only when the waiting values were to go with a next write.
        EXPECT_EQ(reopened.getBool("sound", false), !atClosing);
    }
}

// The sync error is the one fault that lets writes succeed, so it keeps the empty default cause.
INSTANTIATE_TEST_SUITE_P(
    Settings, FailedWrite,
    testing::Values(WriteFault{"disk_full", diskError(SQLITE_FULL), true, "the disk is full"},
                    WriteFault{"write_error", diskError(SQLITE_IOERR_WRITE), true,
                               "the disk fails to write"},
                    WriteFault{"sync_error",
                               [](FaultyDisk& disk, const std::string&) {
                                   disk.syncError = SQLITE_IOERR_FSYNC;
                                   return std::function<void()>(
                                       [&disk] { disk.syncError = SQLITE_OK; });
                               },
                               false},
                    WriteFault{"locked_by_another_writer", lockedByAnotherWriter, true,
                               "another program has the file"}),
    [](const testing::TestParamInfo<WriteFault>& row) { return std::string(row.param.name); });

TEST(Settings, EachCauseOfFailureIsLoggedOnce) {
    StoreDir dir;
    FaultyDisk disk;
    LogCapture log;
    Settings settings(dir.slashed());
    ASSERT_TRUE(settings.setInt("count", 0));
    // A period with one state of the disk and its lock. The store stays open across all of them,
    // so what has already been logged in one affects the next.
    struct Stretch {
        const char* name;
        int writeError;
        bool locked;
        const char* says; // the one line it adds; nullptr: none
    };
    // The order of the rows is the test. A full disk is reported once and not again, even after
    // another cause or a recovery, and the message about recovery also comes once.
    const Stretch stretches[] = {
        {"the disk fills", SQLITE_FULL, false, "the disk is full"},
        {"then fails to write", SQLITE_IOERR_WRITE, false, "the disk fails to write"},
        {"then is full again", SQLITE_FULL, false, nullptr},
        {"another writer holds the store", SQLITE_OK, true, "another program has the file"},
        {"all is well again", SQLITE_OK, false, "takes writes again"},
        {"the disk fills once more", SQLITE_FULL, false, nullptr},
        {"and is freed", SQLITE_OK, false, nullptr},
    };
    std::int32_t count = 0;
    for (const Stretch& stretch : stretches) {
        SCOPED_TRACE(stretch.name);
        log.clear();
        disk.writeError = stretch.writeError;
        // A row without a lock gets a function that does nothing, so the release below needs no
        // condition.
        const auto release = stretch.locked ? lockedByAnotherWriter(disk, dir.store())
                                            : std::function<void()>([] {});
        const bool works = stretch.writeError == SQLITE_OK && !stretch.locked;
        for (int i = 0; i < 100; ++i) {
            // The counter goes up each time, so each call is a real change; writing the same value
            // again would succeed even on a failing disk.
            EXPECT_EQ(settings.setInt("count", ++count), works);
            EXPECT_EQ(settings.setString("name" + std::to_string(i % 7), std::to_string(count)),
                      works);
        }
        release();
        // The lock is already gone here, but saving() still gives the outcome of the last write
        // until another one is tried.
        EXPECT_EQ(settings.saving(), works);
        ASSERT_EQ(log.lines().size(), stretch.says ? 1u : 0u) << log.all();
        if (stretch.says) {
            EXPECT_NE(log.lines()[0].find(stretch.says), std::string::npos) << log.lines()[0];
        }
    }
    Settings reopened(dir.slashed());
    // After 7 stretches of 100 writes the count is 700, and the values refused on the way are no
    // longer missing.
    EXPECT_EQ(reopened.getInt("count", 0), count);
}

TEST(Settings, AcknowledgedValuesAreNeverLost) {
    // Writes and batches at random while a fault comes and goes; a model of the file says what
    // must be there: everything in memory once a write that changed a value returned true, or a
    // batch ended with the store saving, and otherwise what was there before.
    struct Case {
        const char* name;
        int writeError; // SQLITE_OK: another writer holds the store instead
        bool freedBeforeClosing;
    };
    const Case cases[] = {
        {"the disk fills and is freed by turns", SQLITE_FULL, false},
        {"the same, freed before closing", SQLITE_FULL, true},
        {"the disk fails to write by turns", SQLITE_IOERR_WRITE, false},
        {"another writer holds the store by turns", SQLITE_OK, false},
        {"the same, gone before closing", SQLITE_OK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreDir dir;
        FaultyDisk disk;
        LogCapture log;
        // The fixed seed makes the sequence of steps the same in each run.
        std::mt19937 random(20240611);
        // The last value given for each key, stored or not; this is what reads must return.
        std::map<std::string, Value> memory;
        // What the file must hold. It is brought up to the whole of memory at once, because a
        // successful commit also carries the values that were waiting.
        std::map<std::string, Value> onDisk;
        std::function<void()> release; // set while the fault is on
        const auto faultOn = [&] {
            if (c.writeError != SQLITE_OK)
                release = diskError(c.writeError)(disk, dir.store());
            else
                release = lockedByAnotherWriter(disk, dir.store());
        };
        const auto faultOff = [&] {
            // Emptying the function before calling it keeps one variable as both the undo step and
            // the sign that a fault is on.
            std::exchange(release, nullptr)();
        };
        const auto write = [&](Settings& settings) {
            // With 12 keys and few possible values the same value is often written again, so
            // writes that change nothing are covered as well.
            const std::string key = "k" + std::to_string(random() % 12);
            Value value;
            switch (random() % 3) {
            case 0:
                value = random() % 2 == 0;
                break;
            case 1:
                value = static_cast<std::int32_t>(random() % 5);
                break;
            default:
                // The lengths are 0, 1500 or 3000 bytes.
                value = std::string(random() % 3 * 1500, static_cast<char>('a' + random() % 3));
            }
            // The variants compare type as well as value, so true after the integer 1 counts as a
            // change.
            const bool changes = memory.count(key) == 0 || memory.at(key) != value;
            memory[key] = value;
            return std::pair{set(settings, key, value), changes};
        };
        {
            Settings settings(dir.slashed());
            for (int step = 0; step < 300; ++step) {
                // The last steps all meet the fault, so that values are waiting at the end.
                if (step < 270 ? random() % 12 == 0 : !release)
                    release ? faultOff() : faultOn();
                if (random() % 10 != 0) {
                    const auto [ok, changes] = write(settings);
                    // Writing an unchanged value can return true while other values still wait, so
                    // that alone says nothing about the file.
                    if (ok && changes)
                        onDisk = memory;
                    continue;
                }
                // A disk fault may come just before the commit; once on, it stays to the end.
                const bool failCommit = !release && c.writeError != SQLITE_OK && random() % 2;
                {
                    Settings::Batch batch(settings);
                    for (int i = 2 + static_cast<int>(random() % 5); i > 0; --i)
                        write(settings);
                    // Comes after the batch's writes and just before its closing brace, so it is
                    // the commit that meets the fault.
                    if (failCommit)
                        faultOn();
                }
                // A batch has no return value to look at, so saving() tells whether its commit
                // reached the file.
                if (settings.saving())
                    onDisk = memory;
            }
            std::map<std::string, Value> seen;
            for (const auto& entry : settings.entries())
                seen.emplace(entry.key, entry.value);
            EXPECT_EQ(seen, memory) << "reads always see the last write";
            if (c.freedBeforeClosing && release)
                faultOff();
        }
        // Lifted only after the store has closed, so closing met the fault as well and the waiting
        // values are gone.
        if (release)
            faultOff();
        // The cause, its end, and at closing the values that are lost.
        EXPECT_EQ(log.lines().size(), c.freedBeforeClosing ? 2u : 3u) << log.all();
        std::map<std::string, Value> stored;
        for (const auto& entry : Settings(dir.slashed()).entries())
            stored.emplace(entry.key, entry.value);
        // When the fault ended in time, closing stored everything; otherwise the file stays at the
        // last successful commit.
        EXPECT_EQ(stored, c.freedBeforeClosing ? memory : onDisk);
        EXPECT_NE(onDisk, memory) << "the case ends with values waiting, else it shows little";
    }
}

TEST(Settings, WritingTheStoredValueAgainTouchesNoFile) {
    StoreDir dir;
    FaultyDisk disk;
    TraceRecorder trace;
    LogCapture log;
    Settings settings(dir.slashed());
    // Pairs a first write on a working disk with a second one on a failing disk. Success of the
    // second shows that it did not try to write a file.
    struct Case {
        const char* key;
        Value first;
        Value again;
        bool unchanged;
        const char* inFile; // the value's text in the file after the second write
        std::size_t lines;  // a failing write's cause is said the first time only
    };
    // The order matters: "stage" is the first failing write and gets the log line for the cause,
    // so the two failing rows after it expect none.
    const Case cases[] = {
        {"sound", true, true, true, "1", 0},
        {"level", std::int32_t{4}, std::int32_t{4}, true, "4", 0},
        {"name", std::string("Pip"), std::string("Pip"), true, "Pip", 0},
        {"stage", std::int32_t{4}, std::int32_t{5}, false, "4", 1},
        // The same reading, another type: stored anew.
        {"flag", std::int32_t{1}, true, false, "1", 0},
        {"text", std::string("1"), std::int32_t{1}, false, "1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Lets the first write of the row through after the failure of the row before it.
        disk.writeError = SQLITE_OK;
        ASSERT_TRUE(set(settings, c.key, c.first));
        trace.events.clear();
        // Also drops the message about recovery that the write above may have caused.
        log.clear();
        disk.writeError = SQLITE_IOERR_WRITE; // from here any write to a file fails
        EXPECT_EQ(set(settings, c.key, c.again), c.unchanged);
        EXPECT_EQ(stored(settings, c.key), c.again);
        // For "flag" and "text" the expected value is the same text before and after, so the
        // refused change of type shows in the setter's result and not here.
        EXPECT_EQ(committed(dir.store(), c.key), c.inFile);
        EXPECT_EQ(trace.events.size(), 1u) << "traced as any write";
        EXPECT_EQ(log.lines().size(), c.lines) << log.all();
    }
}

TEST(Settings, AReadOnlyFolderGivesOneLine) {
    for (const bool storeExists : {false, true}) {
        SCOPED_TRACE(storeExists ? "a store from before" : "no store yet");
        StoreDir dir;
        // The earlier store has to be made while the folder still takes files.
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
            // The last of the 50 writes wins in memory, although each of them returned false.
            EXPECT_EQ(settings.getInt("count", -1), 49) << "kept in memory for the session";
        }
        ASSERT_EQ(log.lines().size(), 1u) << log.all();
        EXPECT_NE(log.lines()[0].find(dir.store()), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("memory only"), std::string::npos) << log.lines()[0];

        // The folder is made writable again before reopening, so the missing count below comes
        // from the writes having stayed in memory.
        disk.readOnlyFolder = false;
        Settings reopened(dir.slashed());
        EXPECT_EQ(reopened.getInt("level", -1), storeExists ? 3 : -1) << "the store is untouched";
        EXPECT_EQ(reopened.getInt("count", -1), -1);
    }
}

TEST(Settings, AStoreThatBecomesWritableTakesTheWaitingValues) {
    StoreDir dir;
    {
        // The store has to exist before it can turn read-only; its 3 is the value the refused
        // writes must leave alone.
        Settings settings(dir.slashed());
        ASSERT_TRUE(settings.setInt("level", 3));
    }
    FaultyDisk disk;
    // Unlike a read-only folder, which leaves the session in memory only, this state can end while
    // the store is in use.
    disk.readOnlyStore = true;
    LogCapture log;
    {
        Settings settings(dir.slashed());
        EXPECT_FALSE(settings.setInt("level", 4));
        EXPECT_FALSE(settings.setString("name", "Pip"));
        EXPECT_EQ(settings.notSavingBecause(), "the file is read-only");
        ASSERT_EQ(log.lines().size(), 1u) << log.all();
        EXPECT_EQ(committed(dir.store(), "level"), "3");

        disk.readOnlyStore = false;
        // The one successful write also carries the waiting level and name into the file.
        EXPECT_TRUE(settings.setBool("sound", true)) << "the store is opened again";
        EXPECT_TRUE(settings.saving());
        EXPECT_EQ(settings.getInt("level", 0), 4);
        EXPECT_TRUE(settings.setInt("level", 5)) << "and stays open";
    }
    // One line for the cause and one for the recovery; the write of 5 afterwards adds none.
    EXPECT_EQ(log.lines().size(), 2u) << log.all();
    EXPECT_EQ(linesWith(log, "takes writes again"), 1u) << log.all();
    Settings reopened(dir.slashed());
    EXPECT_EQ(reopened.getInt("level", 0), 5);
    EXPECT_EQ(reopened.getString("name", ""), "Pip");
    EXPECT_TRUE(reopened.getBool("sound", false));
}

// --- Batches --------------------------------------------------------------------------------

namespace {

// Rows another connection sees: only what has been committed.
int committedRows(const std::string& store) {
    sqlite3* db = nullptr;
    // Stays -1 if opening or counting fails, so an error cannot pass for an empty store, which
    // gives 0.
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
    // Committed before the batch, this is the one row another connection can see until the outer
    // batch ends.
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
    // The rows are "before", "a" and "b": the outer end commits the inner batch's write along with
    // its own.
    EXPECT_EQ(committedRows(dir.store()), 3);
    EXPECT_EQ(trace.events.size(), 3u) << "each write is traced when it is made";
    Settings reopened(dir.slashed());
    EXPECT_EQ(reopened.getInt("a", 0), 1);
}

TEST(SettingsBatch, AFailedBatchKeepsItsValuesAndStoresThemLater) {
    struct Case {
        const char* name;
        Fault fault;
        bool atCommit; // the fault comes just before the batch ends, else before it starts
    };
    const Case cases[] = {
        {"the disk fills before the commit", diskError(SQLITE_FULL), true},
        {"another writer holds the store", lockedByAnotherWriter, false},
    };
    for (const Case& c : cases) {
        for (const bool freed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (freed ? ", then lets go" : ", past closing"));
            StoreDir dir;
            FaultyDisk disk;
            LogCapture log;
            // Declared outside the store's scope, so that a fault left on lasts through the
            // closing.
            std::function<void()> undo;
            {
                Settings settings(dir.slashed());
                ASSERT_TRUE(settings.setInt("level", 3));
                {
                    // In this case the batch starts with the lock already held, so its writes meet
                    // the fault before its commit does.
                    if (!c.atCommit)
                        undo = c.fault(disk, dir.store());
                    Settings::Batch batch(settings);
                    settings.setInt("level", 4);
                    settings.setString("name", "Pip");
                    // The writes have been made by now and only the commit at the closing brace is
                    // left to fail.
                    if (c.atCommit)
                        undo = c.fault(disk, dir.store());
                }
                EXPECT_EQ(settings.getInt("level", 0), 4) << "nothing the game sees goes back";
                EXPECT_EQ(settings.getString("name", "none"), "Pip");
                EXPECT_FALSE(settings.saving());
                EXPECT_EQ(log.lines().size(), 1u) << log.all();
                EXPECT_EQ(committed(dir.store(), "level"), "3");
                if (freed) {
                    // Emptying the function as it is called keeps the cleanup after the scope from
                    // undoing the fault twice.
                    std::exchange(undo, nullptr)();
                    EXPECT_TRUE(settings.setBool("sound", true)) << "the store works again";
                    EXPECT_TRUE(settings.saving());
                }
            }
            if (undo)
                undo(); // closing met the fault once more
            Settings reopened(dir.slashed());
            // If the fault lasts past the closing, the batch is lost as a whole and the file still
            // has the 3 from before it.
            EXPECT_EQ(reopened.getInt("level", 0), freed ? 4 : 3)
                << "a value stored before the batch stays stored";
            EXPECT_EQ(reopened.getString("name", "none"), freed ? "Pip" : "none");
            EXPECT_EQ(reopened.getBool("sound", false), freed);
        }
    }
}

// --- The commit hook ------------------------------------------------------------------------

// A web page copies the folder into the browser's storage when the hook comes, so it must come
// once a commit is in the file, and only then.
TEST(SettingsCommitHook, ComesOnceForEachCommitThatReachedTheFile) {
    // What a case may act on. The store is held by pointer so that a case can close it early, and
    // the disk and path are references that must outlive it.
    struct Store {
        std::unique_ptr<Settings> settings;
        FaultyDisk& disk;
        const std::string& path;
    };
    struct Case {
        const char* name;
        std::function<void(Store&)> play;
        // What another connection read for "level" at each call; it was 3 before the case.
        std::vector<std::optional<std::string>> levelAtEachCall;
        bool usableFolder = true;
    };
    const auto diskFull = [](Store& store) {
        store.disk.writeError = SQLITE_FULL;
    };
    const auto diskFreed = [](Store& store) {
        store.disk.writeError = SQLITE_OK;
    };
    const Case cases[] = {
        {"a write", [](Store& s) { s.settings->setInt("level", 4); }, {"4"}},
        {"the value it holds already, written again",
         [](Store& s) {
             s.settings->setInt("level", 4);
             // The second write changes nothing and makes no commit, so the hook comes once for
             // the pair.
             s.settings->setInt("level", 4);
         },
         {"4"}},
        {"batches, one inside the other",
         [](Store& s) {
             Settings::Batch outer(*s.settings);
             s.settings->setInt("level", 5);
             // Declared after the outer batch, so it ends first; its end must not call the hook,
             // and the outer one calls it once for both writes.
             Settings::Batch inner(*s.settings);
             s.settings->setBool("sound", true);
         },
         {"5"}},
        {"a write the full disk refuses, and again at closing",
         [&](Store& s) {
             diskFull(s);
             s.settings->setInt("level", 5);
         },
         {}},
        {"a refused value, stored with the next write",
         [&](Store& s) {
             diskFull(s);
             s.settings->setInt("level", 5);
             diskFreed(s);
             // One commit carries both the refused level and the new value, so there is one call,
             // and the file already holds 5 when it comes.
             s.settings->setBool("sound", true);
         },
         {"5"}},
        {"a batch whose commit fails",
         [&](Store& s) {
             Settings::Batch batch(*s.settings);
             s.settings->setInt("level", 5);
             // The batch ends after this line, so its commit is what meets the full disk, and a
             // failed commit must not call the hook.
             diskFull(s);
         },
         {}},
        {"a refused value, stored at closing",
         [&](Store& s) {
             diskFull(s);
             s.settings->setInt("level", 5);
             diskFreed(s);
             // Closing here, while the disk has room again, makes the destructor store the waiting
             // value and call the hook.
             s.settings.reset();
         },
         {"5"}},
        {"no store to write to", [](Store& s) { s.settings->setInt("level", 4); }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreDir dir;
        FaultyDisk disk;
        LogCapture log; // the refusals' lines
        std::string folder = dir.slashed();
        if (!c.usableFolder) {
            // As a plain file is in the way, the folder cannot be made and the values stay in
            // memory, so there is no commit to report.
            writeFile(folder + "file", "not a folder");
            folder += "file/settings/";
        }
        const std::string path = folder + "settings.sqlite";
        Store store{std::make_unique<Settings>(folder), disk, path};
        // Written before the hook is set, so this first commit is not among the calls counted.
        store.settings->setInt("level", 3);
        std::vector<std::optional<std::string>> seen;
        // Reads the file through another connection at the moment of the call. A hook that came
        // before the commit was visible would record the old 3.
        store.settings->setOnCommitted([&] { seen.push_back(committed(path, "level")); });
        c.play(store);
        EXPECT_EQ(seen, c.levelAtEachCall);
        // For a case that has not closed the store itself, this is where closing tries the waiting
        // values again; a refused try must not call the hook either.
        store.settings.reset(); // a full disk stays full for the closing
        EXPECT_EQ(seen, c.levelAtEachCall) << "closing stored nothing more";
    }
}
