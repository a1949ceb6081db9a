// SPDX-License-Identifier: MIT
// Kills a process that is writing settings at random moments and checks that the store stays
// sound and keeps every write the process saw acknowledged.

#include "ChildCommand.h"
#include "TempDir.h"
#include "engine/Log.h"
#include "engine/Settings.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts a helper process on one settings folder round after round, kills it at a random moment
// and then opens the store it left behind. The helper reports on standard output: R once the store
// is open, W before a write and A after it. Child collects this text, and the test turns it into a
// map of values that must be there and at most one write still in doubt. Folder, map and sequence
// number carry over between rounds, so a loss can also show up later. The helper must be dead and
// its output fully read before the store is checked.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using engine::Settings;

// One run of the child; killing and reaping happen at the latest when it goes out of scope.
class Child {
public:
    Child(const std::string& directory, long long firstSeq) {
        int fds[2];
        // Close-on-exec keeps the raw pipe ends out of the child, which is left with just the copy
        // that dup2 makes as its standard output.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        std::vector<std::string> command =
            testing_support::childCommand(PT_KILL_CHILD, {directory, std::to_string(firstSeq)});
        std::vector<char*> argv = testing_support::argvOf(command);
        const int rc = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // With the parent's write end closed, read() reports end of file once the child is gone.
        // The draining loop in kill() would otherwise never finish.
        out_ = fds[0];
        // The spawn call returns its error code instead of setting errno. The destructor does not
        // run for a constructor that throws, so the read end has to be closed here.
        if (rc != 0) {
            ::close(out_);
            throw std::runtime_error("cannot start " + std::string(PT_KILL_CHILD));
        }
    }
    ~Child() {
        // After kill() has reaped the child, pid_ is -1 and must not reach the system call, where
        // -1 addresses all processes the caller may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            reap();
        }
        ::close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Collects output until `deadline` or, if `line` is given, until that line arrives.
    // Returns false when the child closed its output first.
    bool readUntil(Clock::time_point deadline, std::optional<std::string_view> line = {}) {
        for (;;) {
            // The added newline keeps a half-received line from counting as arrived.
            if (line && output_.find(std::string(*line) + "\n") != std::string::npos)
                return true;
            const auto left = deadline - Clock::now();
            // Reaching the deadline also returns true; false is kept for a child whose output has
            // ended.
            if (left <= Clock::duration::zero())
                return true;
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
            // For example, 2500000 microseconds become 2 seconds and 500000000 nanoseconds.
            const timespec wait{static_cast<time_t>(us / 1000000),
                                static_cast<long>(us % 1000000 * 1000)};
            pollfd fd{out_, POLLIN, 0};
            const int ready = ::ppoll(&fd, 1, &wait, nullptr);
            // A signal cut the wait short, so the loop works out the time left and waits again.
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready > 0 && !readSome())
                return false;
        }
    }

    // Kills the child and returns its wait status once all its output is read.
    int kill() {
        ::kill(pid_, SIGKILL);
        // The pipe can still hold text written just before the kill. Dropping an A line from it
        // would leave an acknowledged write unchecked.
        while (readSome()) {
        }
        return reap();
    }

    const std::string& output() const { return output_; }

private:
    bool readSome() {
        char buffer[65536];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        // An interrupted read brought no data but is no end of output either, so the caller is
        // told to go on.
        if (n < 0 && errno == EINTR)
            return true;
        if (n <= 0)
            return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    int reap() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // Marks the child as reaped, since its process id may now be given to another process.
        pid_ = -1;
        return status;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
};

// One W line from the child; seq ties it to the A line that confirms it.
struct Write {
    long long seq = -1;
    std::string key;
    Settings::Value value;
};

// Picks the variant alternative from the type word, so a later comparison checks type as well as
// value. A word other than bool or int means text.
Settings::Value parseValue(const std::string& type, const std::string& text) {
    if (type == "bool")
        return text == "true";
    if (type == "int")
        return static_cast<std::int32_t>(std::stol(text));
    return text;
}

// Used for failure messages, so a long string is cut to its first 24 bytes and marked with dots.
std::string show(const Settings::Value& value) {
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? "true" : "false";
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return std::to_string(*number);
    const auto& text = std::get<std::string>(value);
    return "\"" + text.substr(0, 24) + (text.size() > 24 ? "...\"" : "\"");
}

std::string integrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result;
    // Without the create flag a missing file is an error here, rather than a new empty database
    // that would pass the check.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "PRAGMA integrity_check",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) += values[0] ? values[0] : "NULL";
                return 0;
            },
            &result, nullptr);
    } else {
        result = sqlite3_errmsg(db);
    }
    // SQLite wants the handle closed even after a failed open, and the error text has to be copied
    // out before that.
    sqlite3_close(db);
    return result;
}

// Setting the variable to a printed seed repeats the random choices of a run, though not the exact
// instant at which each kill reaches the child.
unsigned seedFromEnvironment() {
    if (const char* text = std::getenv("PT_KILL_SEED"))
        return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    return std::random_device{}();
}

} // namespace

TEST(SettingsKill, AcknowledgedWritesSurviveSigkill) {
    constexpr int kRounds = 300;
    const unsigned seed = seedFromEnvironment();
    std::mt19937 random(seed);
    SCOPED_TRACE("PT_KILL_SEED=" + std::to_string(seed));

    testing_support::TempDir dir{"pt-settings-kill"};
    std::map<std::string, Settings::Value> durable; // what the store must hold
    long long nextSeq = 0;
    int kills = 0;
    int killedMidWrite = 0;
    int killedBeforeOpen = 0;
    int lost = 0;
    long long acknowledged = 0;
    double startupUs = 20000; // running estimate of spawn to "R"

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Most kills land while writing; every fifth lands during start-up and opening, and a
        // few let the child run long enough to fill the WAL past its checkpoint.
        const int plan = static_cast<int>(random() % 40);
        const auto spawned = Clock::now();
        Child child(dir.slashed(), nextSeq);
        Clock::time_point killAt;
        if (plan < 8) {
            // This branch takes plans 0 to 7 of 40. With the starting estimate of 20000 the delay
            // lies between 0 and 24000 microseconds, so it can fall on either side of the store's
            // opening.
            killAt = spawned + std::chrono::microseconds(static_cast<long long>(
                                   std::uniform_real_distribution<>(0, startupUs * 1.2)(random)));
        } else {
            ASSERT_TRUE(child.readUntil(spawned + std::chrono::seconds(30), "R"))
                << "child ended before opening the store:\n"
                << child.output();
            const double us =
                std::chrono::duration<double, std::micro>(Clock::now() - spawned).count();
            // A moving average that follows the machine's speed: an estimate of 20000 and a
            // measured 10000 give 18000.
            startupUs = startupUs * 0.8 + us * 0.2;
            // The exponential of a uniform draw spreads delays evenly over orders of magnitude
            // from 1 to 8000 microseconds, so about half are below 90. Plan 39 waits 200 to 500
            // milliseconds instead.
            const double delay =
                plan == 39
                    ? std::uniform_real_distribution<>(2e5, 5e5)(random)
                    : std::exp(std::uniform_real_distribution<>(0, std::log(8000.0))(random));
            killAt = Clock::now() + std::chrono::microseconds(static_cast<long long>(delay));
        }
        ASSERT_TRUE(child.readUntil(killAt)) << "child ended on its own:\n" << child.output();
        const int status = child.kill();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child status " << status << ":\n"
            << child.output();
        ++kills;

        // A write announced but not confirmed when the child died. The store may hold it or the
        // value before it, and both are right.
        std::optional<Write> inFlight;
        std::istringstream lines(child.output());
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string tag;
            fields >> tag;
            if (tag == "W") {
                Write write;
                std::string type;
                std::string text;
                fields >> write.seq >> write.key >> type;
                // Skips the one space after the type, so the value keeps its own leading spaces
                // and may be empty.
                fields.get();
                std::getline(fields, text);
                write.value = parseValue(type, text);
                // Counted from the announcement, so the next child does not reuse the number of an
                // unconfirmed write.
                nextSeq = write.seq + 1;
                inFlight = std::move(write);
            } else if (tag == "A") {
                long long seq = -1;
                fields >> seq;
                ASSERT_TRUE(inFlight && inFlight->seq == seq) << line;
                durable[inFlight->key] = inFlight->value;
                inFlight.reset();
                ++acknowledged;
            } else {
                ASSERT_EQ(tag, "R") << "unexpected line from the child: " << line;
            }
        }
        killedMidWrite += inFlight ? 1 : 0;
        killedBeforeOpen += child.output().starts_with("R\n") ? 0 : 1;

        std::vector<std::string> logLines;
        // Installed before the store opens, because opening is what may log. The sink refers to a
        // local vector and has to be replaced before that goes out of scope, which is why the
        // fatal checks on the result come after the reset.
        engine::setPlatformLog([&](std::string_view text) { logLines.emplace_back(text); });
        {
            Settings settings(dir.slashed());
            EXPECT_TRUE(logLines.empty()) << "store not reopened cleanly: " << logLines.front();
            std::map<std::string, Settings::Value> stored;
            for (auto& entry : settings.entries())
                stored.emplace(entry.key, entry.value);
            for (const auto& [key, value] : stored) {
                const bool expected = durable.count(key) && durable.at(key) == value;
                // If the map holds 1 for a key and a write of 2 was in flight, the store may hold
                // 1 or 2; another value counts as lost.
                const bool landed = inFlight && inFlight->key == key && inFlight->value == value;
                if (!expected && !landed) {
                    ++lost;
                    ADD_FAILURE() << key << " holds " << show(value) << ", expected "
                                  << (durable.count(key) ? show(durable.at(key)) : "nothing");
                }
                // Once seen in the store, the unconfirmed write must survive the later rounds like
                // an acknowledged one.
                if (landed)
                    durable[key] = value;
            }
            // The loop above sees only keys that are present, so vanished ones need this second
            // pass.
            for (const auto& [key, value] : durable) {
                if (!stored.count(key)) {
                    ++lost;
                    ADD_FAILURE() << key << " is missing, expected " << show(value);
                }
            }
        }
        engine::setPlatformLog([](std::string_view text) {
            std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        });
        ASSERT_EQ(logLines.size(), 0u);
        ASSERT_EQ(integrityCheck(dir.slashed() + "settings.sqlite"), "ok");
    }

    std::printf("kill harness: %d kills, %lld acknowledged writes, %d lost "
                "(%d mid-write, %d before the store was open, seed %u)\n",
                kills, acknowledged, lost, killedMidWrite, killedBeforeOpen, seed);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(kills, kRounds);
    // A harness that never saw a write land would prove nothing.
    EXPECT_GT(acknowledged, kRounds);
    // Kills that all fell between writes would not have tested an interrupted one.
    EXPECT_GT(killedMidWrite, 0);
}
