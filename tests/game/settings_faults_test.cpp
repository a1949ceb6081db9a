// SPDX-License-Identifier: MIT
// The whole game played by the runner, in this process, while the settings store refuses
// writes: the game must play to its end exactly as with a working store, and once the store
// takes writes again the next launch must find every value the game wrote.

#include "FaultyDisk.h"
#include "GameLaunch.h"
#include "LogWriter.h"
#include "Runner.h"
#include "TempDir.h"
#include "crosspromo/Promotion.h"
#include "engine/Settings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <jansson.h>
#include <map>
#include <sstream>
#include <stdlib.h>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace {

using engine::Settings;
using testing_support::FaultyDisk;

const std::string kScriptName = "sim/scripts/wholegame.txt";

std::vector<std::string> linesOf(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    return linesOf(in);
}

// Hands the runner a script one line at a time, calling `before` with each line just before
// the runner reads it and `atEnd` when it asks past the last: where a fault comes or goes is
// a place in the script.
class ScriptFeed : public std::streambuf {
public:
    ScriptFeed(std::vector<std::string> lines, std::function<void(const std::string&)> before,
               std::function<void()> atEnd)
        : lines_(std::move(lines)), before_(std::move(before)), atEnd_(std::move(atEnd)) {}

protected:
    int_type underflow() override {
        if (next_ == lines_.size()) {
            if (atEnd_)
                std::exchange(atEnd_, nullptr)();
            return traits_type::eof();
        }
        before_(lines_[next_]);
        current_ = lines_[next_++] + "\n";
        setg(current_.data(), current_.data(), current_.data() + current_.size());
        return traits_type::to_int_type(current_.front());
    }

private:
    std::vector<std::string> lines_;
    std::function<void(const std::string&)> before_;
    std::function<void()> atEnd_;
    std::size_t next_ = 0;
    std::string current_;
};

struct Played {
    int status = -1;
    std::vector<std::string> log;
    std::string errors;
};

// The whole-game script as tools/script_logs.py plays it (strict, no feed), in `writableDir`.
Played playWholeGame(const std::string& writableDir, std::function<void(const std::string&)> before,
                     std::function<void()> atEnd) {
    Promotion::instance()->reset();
    Promotion::instance()->setFeedBase("");
    // The game draws its sounds from lrand48: the state a process starts with (the C
    // library's is all zeros), as in the runs the expected log comes from.
    unsigned short fresh[3] = {0, 0, 0};
    ::seed48(fresh);
    host::RunnerOptions options;
    options.contentDir = PT_CONTENT_DIR;
    options.writableDir = writableDir;
    options.strict = true;
    host::Runner runner(options, host::launchGame);
    runner.setJavaHandler(host::deliverJavaMessage);
    ScriptFeed feed(fileLines(std::string(PT_SOURCE_DIR) + kScriptName), std::move(before),
                    std::move(atEnd));
    std::istream script(&feed);
    std::ostringstream log;
    std::ostringstream errors;
    Played played;
    played.status = runner.run(script, kScriptName, log, errors);
    std::istringstream logLines(log.str());
    played.log = linesOf(logLines);
    played.errors = errors.str();
    Promotion::instance()->reset();
    Promotion::instance()->setFeedBase(Promotion::defaultFeedBase());
    return played;
}

// Where two logs part, for a message a person can read: "" when they are the same.
std::string firstDifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& expected) {
    const auto [a, b] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    if (a == got.end() && b == expected.end())
        return "";
    const auto shown = [](auto it, auto end) {
        return it == end ? std::string("(the end)") : it->substr(0, 300);
    };
    return "line " + std::to_string(a - got.begin() + 1) + " of " + std::to_string(got.size()) +
           ":\n  got      " + shown(a, got.end()) + "\n  expected " + shown(b, expected.end()) +
           " (of " + std::to_string(expected.size()) + ")";
}

bool isSettingsLogLine(const std::string& line) {
    return line.find(R"("ev":"log","text":"settings: )") != std::string::npos;
}

std::vector<std::string> withoutSettingsLines(std::vector<std::string> log) {
    std::erase_if(log, isSettingsLogLine);
    return log;
}

std::vector<std::string> settingsLines(const std::vector<std::string>& log) {
    std::vector<std::string> lines;
    std::copy_if(log.begin(), log.end(), std::back_inserter(lines), isSettingsLogLine);
    return lines;
}

// The values of the log's last "settings" event, as the runner wrote them: JSON text by key.
std::map<std::string, std::string> dumpedSettings(const std::vector<std::string>& log) {
    std::map<std::string, std::string> values;
    const auto dump = std::find_if(log.rbegin(), log.rend(), [](const std::string& line) {
        return line.find(R"("ev":"settings")") != std::string::npos;
    });
    if (dump == log.rend()) {
        ADD_FAILURE() << "the log has no settings event";
        return values;
    }
    json_t* event = json_loads(dump->c_str(), 0, nullptr);
    const char* key = nullptr;
    json_t* value = nullptr;
    json_object_foreach(json_object_get(event, "values"), key, value) {
        char* text = json_dumps(value, JSON_ENCODE_ANY | JSON_COMPACT);
        values.emplace(key, text ? text : "");
        std::free(text);
    }
    json_decref(event);
    return values;
}

// What a store holds, in the same JSON text.
std::map<std::string, std::string> storedSettings(const std::string& writableDir) {
    std::map<std::string, std::string> values;
    const Settings store(writableDir);
    for (const auto& [key, value] : store.entries()) {
        json_t* json = host::jsonSetting(value);
        char* text = json_dumps(json, JSON_ENCODE_ANY | JSON_COMPACT);
        values.emplace(key, text ? text : "");
        std::free(text);
        json_decref(json);
    }
    return values;
}

struct StoreFault {
    const char* name;
    bool locked;       // another writer holds the store; else the disk is full
    const char* from;  // the script line it comes before; "": before the launch
    const char* until; // the script line it goes before; nullptr: when the script ends
    const char* cause; // what the log line says
};

void PrintTo(const StoreFault& fault, std::ostream* out) {
    *out << fault.name;
}

class WholeGameUnderAStoreFault : public testing::TestWithParam<StoreFault> {};

} // namespace

TEST_P(WholeGameUnderAStoreFault, PlaysToItsEndAndTheNextLaunchFindsEveryValue) {
    const StoreFault& fault = GetParam();
    testing_support::TempDir writable("pt-settings-faults");
    const std::string store = writable.slashed() + "settings.sqlite";
    FaultyDisk disk;
    std::function<void()> release;
    const auto faultOn = [&] {
        if (fault.locked) {
            release = testing_support::lockedByAnotherWriter(disk, store);
        } else {
            disk.writeError = SQLITE_FULL;
            release = [&disk] {
                disk.writeError = SQLITE_OK;
            };
        }
    };
    const auto faultOff = [&] {
        if (release)
            std::exchange(release, nullptr)();
    };
    bool met = false;
    if (*fault.from == '\0') {
        // A store another program can lock: made, with nothing in it, so the launch is a first.
        { const Settings empty(writable.slashed()); }
        faultOn();
        met = true;
    }
    const Played played = playWholeGame(
        writable.slashed(),
        [&](const std::string& line) {
            if (!met && line == fault.from) {
                faultOn();
                met = true;
            } else if (met && fault.until && line == fault.until) {
                faultOff();
            }
        },
        faultOff);
    ASSERT_TRUE(met) << "the script has no line " << fault.from;
    faultOff();

    EXPECT_EQ(played.status, host::kExitDone) << played.errors;
    const std::vector<std::string> expected =
        fileLines(std::string(PT_SOURCE_DIR) + "sim/scripts/wholegame.expected.jsonl");
    EXPECT_EQ(firstDifference(withoutSettingsLines(played.log), expected), "")
        << "the game's events differ from those of a working store";

    const std::vector<std::string> said = settingsLines(played.log);
    ASSERT_EQ(said.size(), 2u) << "the cause once, and once that the store takes writes again";
    EXPECT_NE(said[0].find(fault.cause), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("takes writes again"), std::string::npos) << said[1];

    const auto dumped = dumpedSettings(played.log);
    EXPECT_FALSE(dumped.empty());
    EXPECT_EQ(storedSettings(writable.slashed()), dumped)
        << "the next launch finds what the game last wrote";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WholeGameUnderAStoreFault,
    testing::Values(StoreFault{"locked_by_another_writer_for_the_whole_run", true, "", nullptr,
                               "another program has the file"},
                    StoreFault{"disk_full_from_the_main_menu", false, "tap 300 40", nullptr,
                               "the disk is full"},
                    StoreFault{"disk_full_before_the_big_banners_cross", false, "tap-node cross",
                               nullptr, "the disk is full"},
                    StoreFault{"disk_full_in_a_room", false,
                               "# Task 1: the four loose items into the basket.", nullptr,
                               "the disk is full"},
                    StoreFault{"disk_full_in_the_kitchen_freed_in_the_bedroom", false,
                               "# Task 1: the four loose items into the basket.", "# The bedroom.",
                               "the disk is full"}),
    [](const testing::TestParamInfo<StoreFault>& row) { return std::string(row.param.name); });
