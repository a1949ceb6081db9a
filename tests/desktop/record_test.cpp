// SPDX-License-Identifier: MIT
// `plumtwiggle --record`: a session played by hand (mouse and keys) in the player is written as
// a runner script, and the headless runner replays it to the player's own log.

#include "PlayedInProcess.h"
#include "SessionRecorder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace desktop_tests {
namespace {

// A file that cannot be opened gives an empty list, the same as an empty file, so callers check
// the size before they trust a comparison.
std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

bool has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

class Record : public ::testing::Test {
protected:
    // Declared before dir, whose initialiser reads it: members are built in the order they are
    // declared.
    testing_support::TempDir temp{"pt-record"};
    const std::string dir = temp.slashed();
};

// The kitchen's loading screen, its first task by keys and mouse together, the leave panel
// opened and closed with the back key, the wiper by keys.
void playSomeOfTheKitchen(Hands& hands) {
    // The waits are game seconds, and each click or drag needs its target on screen by then, since
    // centreOf looks the sprite up at that moment.
    hands.advance(8.5);
    hands.click({908, 588});
    hands.advance(0.5);
    hands.click(hands.centreOf("cross"));
    hands.advance(2.5);
    hands.keyTap(hands.centreOf("btns/btn1"));
    hands.advance(2.5);
    hands.mouseDrag(hands.centreOf("item1"), hands.centreOf("basket"), 3);
    hands.advance(1.2);
    hands.keyDrag(hands.centreOf("item2"), hands.centreOf("basket"), 3);
    hands.advance(1.2);
    hands.press(SDLK_ESCAPE);
    hands.advance(1);
    hands.press(SDLK_ESCAPE);
    hands.advance(1);
}

TEST_F(Record, APlayedSessionReplaysInTheRunnerToTheSameLog) {
    desktop::PlayerOptions options;
    options.room = 1;
    options.log = dir + "player.jsonl";
    options.record = dir + "played.txt";
    ASSERT_EQ(playInProcess(options, dir + "writable", playSomeOfTheKitchen), 0);

    const std::vector<std::string> script = linesOf(dir + "played.txt");
    ASSERT_GT(script.size(), 3u);
    EXPECT_TRUE(std::find(script.begin(), script.end(), "# options: --room 1") != script.end());
    EXPECT_TRUE(std::find(script.begin(), script.end(), "key back") != script.end());
    // No call in playSomeOfTheKitchen makes this line, so the recording has to hold more than the
    // mouse and keys.
    EXPECT_TRUE(std::find(script.begin(), script.end(), "java onCloseReturn") != script.end())
        << "the stand-in's close of the interstitial";

    // The single quotes keep a folder name with spaces as one argument. The runner gets the same
    // room as the player, and its own log file.
    const std::string command = std::string(PT_SIM_BINARY) + " --strict --room 1 --script '" + dir +
                                "played.txt' --log '" + dir + "sim.jsonl' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // The stand-in's own log lines are the player's alone; everything else is the game's, line
    // for line, at the same times.
    std::vector<std::string> played;
    for (const std::string& line : linesOf(dir + "player.jsonl"))
        if (!has(line, R"("ev":"log","text":"java part stand-in: )"))
            played.push_back(line);
    const std::vector<std::string> replayed = linesOf(dir + "sim.jsonl");
    // Without a minimum, two empty logs would pass as equal.
    ASSERT_GT(played.size(), 50u);
    // The common part is compared first, so that a failure names the first line that differs. The
    // sizes come last, to catch a log that merely stops early.
    const std::size_t shorter = std::min(played.size(), replayed.size());
    for (std::size_t i = 0; i < shorter; ++i)
        ASSERT_EQ(played[i], replayed[i]) << "line " << i + 1;
    EXPECT_EQ(played.size(), replayed.size());
}

TEST_F(Record, WithoutTheOptionNothingIsWritten) {
    desktop::PlayerOptions options;
    options.room = 1;
    ASSERT_EQ(playInProcess(options, dir + "writable", [](Hands& hands) { hands.advance(1); }), 0);
    std::vector<std::string> files;
    // The iterator does not go into subfolders, so what the game saves inside "writable" does not
    // count.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"writable"});
}

TEST_F(Record, ARecordingThatCannotBeWrittenIsSaidAndPlaysNothing) {
    desktop::PlayerOptions options;
    options.record = dir + "no/such/folder/played.txt";
    testing::internal::CaptureStderr();
    // The callback stands for the whole session: if it runs at all, the test fails.
    const int status = playInProcess(options, dir + "writable",
                                     [](Hands&) { ADD_FAILURE() << "the game played"; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(said.find("cannot write the recording \"" + options.record + "\""), std::string::npos)
        << said;
}

// A round trip: a frame count is written as seconds, then turned back into frames by rounding up.
TEST(RecordAdvance, TheRunnerCountsBackTheFramesRecorded) {
    for (const double interval : {1.0 / 30, 1.0 / 60, 0.04}) {
        for (const long long frames :
             {1LL, 2LL, 3LL, 7LL, 29LL, 30LL, 31LL, 255LL, 1000LL, 99999LL}) {
            const std::string line = desktop::SessionRecorder::advanceLine(frames, interval);
            ASSERT_EQ(line.rfind("advance ", 0), 0u);
            // Skips the eight characters of "advance ", checked just above.
            const double seconds = std::strtod(line.c_str() + 8, nullptr);
            // Rounding up would turn a quotient a hair over a whole number into an extra frame:
            // 30.0000000001 would give 31. Taking off 1e-9 first gives 30. A text rounded too
            // coarsely still fails, most easily at 99999 frames.
            EXPECT_EQ(static_cast<long long>(std::ceil(seconds / interval - 1e-9)), frames)
                << line << " at " << interval;
        }
    }
    EXPECT_EQ(desktop::SessionRecorder::advanceLine(30, 1.0 / 30), "advance 1");
}

} // namespace
} // namespace desktop_tests
