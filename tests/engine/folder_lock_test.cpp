// SPDX-License-Identifier: MIT
// One writable folder, one running game: the folder's lock within a process, against other
// processes (the runner binary), after a kill, and when two start at once.

#include "ChildProcess.h"
#include "HeadlessBackend.h"
#include "Runner.h"
#include "TempDir.h"
#include "engine/Engine.h"
#include "engine/FolderLock.h"
#include "engine/Settings.h"
#include "engine/Trace.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;

// The runner's log line that says the game has launched and read its settings.
constexpr const char* kPlaying = R"("ev":"settings")";

class FolderLockTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return temp_.slashed() + name; }

    // A runner on `folder` ("": its own temporary one) that plays for as long as its input is
    // open, once it has read its settings.
    std::unique_ptr<ChildProcess> startRunner(const std::string& folder, const std::string& name) {
        std::vector<std::string> args{"--script", "-"};
        if (!folder.empty())
            args.insert(args.end(), {"--writable", folder});
        return std::make_unique<ChildProcess>(PT_SIM_BINARY, args, path(name), "dump-settings\n");
    }
    // The status of a runner started on `folder` that plays one command.
    int runnerStatusOn(const std::string& folder) {
        auto runner = startRunner(folder, "probe-" + std::to_string(++probes_));
        runner->closeInput();
        return runner->wait();
    }

    testing_support::TempDir temp_{"pt-folder-lock"};
    int probes_ = 0;
};

TEST_F(FolderLockTest, ARunnerOnAHeldFolderIsRefusedUntilTheHolderIsKilled) {
    const std::string folder = path("writable");
    auto holder = startRunner(folder, "holder");
    ASSERT_TRUE(holder->waitForOutput(kPlaying)) << holder->errors();

    auto second = std::make_unique<ChildProcess>(
        PT_SIM_BINARY, std::vector<std::string>{"--writable", folder, "--script", "-"},
        path("second"), "dump-settings\n");
    second->closeInput(); // were it to play, it would end with its script
    EXPECT_EQ(second->wait(), host::kExitFolderInUse);
    const std::string message = "plumtwiggle-sim: the writable folder \"" + folder +
                                "/\" is in use by another Plumtwiggle (process " +
                                std::to_string(holder->pid()) +
                                "); give this run another --writable DIR, or none for a fresh one";
    EXPECT_EQ(second->errors(), message + "\n");
    // Its whole log is that error: it launched no game and opened no store.
    std::string inJson;
    for (const char ch : message)
        inJson += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    EXPECT_EQ(second->output(),
              R"({"t":0.000,"ev":"error","kind":"launch","message":")" + inJson + "\"}\n");

    holder->kill();
    EXPECT_EQ(runnerStatusOn(folder), host::kExitDone) << "the kernel let the folder go";
}

// Two runners on one fresh folder used to both play, one of them now and then failing to set up
// the store ("database is locked") and keeping its settings in memory only. Each runner on its
// own default folder still plays.
TEST_F(FolderLockTest, OfTwoRunnersStartedTogetherOnAFreshFolderExactlyOnePlays) {
    struct Case {
        const char* what;
        bool oneFolder;
        int rounds;
    };
    const Case cases[] = {{"--writable the same fresh folder", true, 12},
                          {"each its own default folder", false, 2}};
    for (const Case& c : cases) {
        for (int round = 0; round < c.rounds; ++round) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            const std::string folder = c.oneFolder ? path("pair-" + std::to_string(round)) : "";
            std::array<std::unique_ptr<ChildProcess>, 2> runners = {
                startRunner(folder, "a" + std::to_string(round)),
                startRunner(folder, "b" + std::to_string(round))};
            // Every runner has played or given up before any is let go: one that ended early
            // would free the folder for the other.
            std::array<bool, 2> played{};
            for (std::size_t r = 0; r < runners.size(); ++r)
                played[r] = runners[r]->waitForOutput(kPlaying);
            int playing = 0;
            std::vector<int> statuses;
            for (std::size_t r = 0; r < runners.size(); ++r) {
                auto& runner = runners[r];
                const bool plays = played[r];
                playing += plays ? 1 : 0;
                runner->closeInput();
                statuses.push_back(runner->wait());
                if (plays)
                    EXPECT_EQ(runner->output().find("memory only"), std::string::npos)
                        << runner->output();
                else
                    EXPECT_NE(runner->errors().find("is in use by another Plumtwiggle"),
                              std::string::npos)
                        << runner->errors();
            }
            std::sort(statuses.begin(), statuses.end());
            if (c.oneFolder) {
                EXPECT_EQ(playing, 1);
                EXPECT_EQ(statuses, (std::vector<int>{host::kExitDone, host::kExitFolderInUse}));
            } else {
                EXPECT_EQ(playing, 2);
                EXPECT_EQ(statuses, (std::vector<int>{host::kExitDone, host::kExitDone}));
            }
        }
    }
}

// The player takes its folder before --reset, then its engine takes it again; an app may make
// its engine anew. Each spelling of the path is the same folder, and it is let go with the last.
TEST_F(FolderLockTest, OneProcessTakesItsFolderAgainAndLetsItGoWithTheLast) {
    const std::string folder = path("writable");
    fs::create_directories(folder);
    fs::create_directory_symlink(folder, path("link"));
    auto first = std::make_unique<engine::FolderLock>(folder);
    auto second = std::make_unique<engine::FolderLock>(folder + "/./");
    auto linked = std::make_unique<engine::FolderLock>(path("link"));
    EXPECT_TRUE(first->held());
    EXPECT_TRUE(second->held());
    EXPECT_TRUE(linked->held());
    {
        engine::HeadlessBackend backend;
        backend.setEcho(false);
        engine::Engine engine(engine::EngineConfig{path("content/"), folder + "/", &backend});
        EXPECT_TRUE(engine.settings().setInt("level", 2)) << "the store is this process's";
    }
    first.reset();
    second.reset();
    EXPECT_EQ(runnerStatusOn(folder), host::kExitFolderInUse) << "one is still held";
    linked.reset();
    EXPECT_EQ(runnerStatusOn(folder), host::kExitDone);
}

TEST_F(FolderLockTest, AFolderAnotherProcessHoldsThrowsNamingItAndItsHolder) {
    const std::string folder = path("writable");
    auto holder = startRunner(folder, "holder");
    ASSERT_TRUE(holder->waitForOutput(kPlaying)) << holder->errors();
    try {
        engine::FolderLock lock(folder);
        ADD_FAILURE() << "taken while another process holds it";
    } catch (const engine::FolderInUse& inUse) {
        EXPECT_EQ(inUse.folder(), folder);
        EXPECT_EQ(inUse.holder(), holder->pid());
        EXPECT_EQ(std::string(inUse.what()), "the writable folder \"" + folder +
                                                 "\" is in use by another Plumtwiggle (process " +
                                                 std::to_string(holder->pid()) + ")");
    }
    engine::HeadlessBackend backend;
    EXPECT_THROW(engine::Engine(engine::EngineConfig{path("content/"), folder, &backend}),
                 engine::FolderInUse);
    EXPECT_FALSE(engine::Engine::exists());

    holder->kill();
    EXPECT_TRUE(engine::FolderLock(folder).held());
}

class LogLines : public engine::TraceSink {
public:
    LogLines() { engine::setTraceSink(this); }
    ~LogLines() override { engine::setTraceSink(nullptr); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    void record(std::string_view event, std::initializer_list<engine::TraceField> fields) override {
        if (event == "log")
            for (const auto& field : fields)
                if (const auto* text = std::get_if<std::string>(&field.value))
                    lines.push_back(*text);
    }
    std::vector<std::string> lines;
};

// No lock can be taken where the lock file cannot be made: the game plays on, with one line.
TEST_F(FolderLockTest, WithoutALockFileTheEngineSaysSoAndPlaysOn) {
    const std::string folder = path("writable/");
    fs::create_directories(folder + engine::FolderLock::kFileName);
    const engine::FolderLock lock(folder);
    EXPECT_FALSE(lock.held());
    EXPECT_NE(lock.problem().find(folder + engine::FolderLock::kFileName), std::string::npos)
        << lock.problem();

    LogLines log;
    engine::HeadlessBackend backend;
    backend.setEcho(false);
    engine::Engine engine(engine::EngineConfig{path("content/"), folder, &backend});
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "writable directory " + folder + ": " + lock.problem() +
                                "; another game on it would not be noticed");
    EXPECT_TRUE(engine.settings().setInt("level", 2));
}

} // namespace
