// SPDX-License-Identifier: MIT
// The player program itself, offscreen: its log of a game played in the window, its silence in
// normal play, and the ways it refuses to run, each with a message and a status.

#include "ChildProcess.h"
#include "TempDir.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string output; // standard output and standard error together
};

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class PlayerRun : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The game's photos go into the test's folder, never the user's pictures.
        setenv("XDG_PICTURES_DIR", (dir + "Pictures").c_str(), 1);
    }

    std::string file(const std::string& name, const std::string& text) {
        std::ofstream(dir + name) << text;
        return dir + name;
    }
    // `environment`: assignments put before the command, as a shell reads them.
    Outcome run(const std::vector<std::string>& args, const std::string& environment = "") {
        return runProgram(PT_PLAYER_BINARY, {"--mute", "--writable", dir + "writable"}, args,
                          environment);
    }
    Outcome runProgram(const std::string& program, const std::vector<std::string>& first,
                       const std::vector<std::string>& args, const std::string& environment = "") {
        std::string command = environment + quoted(program);
        for (const auto& a : first)
            command.append(" ").append(quoted(a));
        for (const auto& a : args)
            command.append(" ").append(quoted(a));
        command += " 2>&1";
        Outcome outcome;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            ADD_FAILURE() << "cannot start " << command;
            return outcome;
        }
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe))
            outcome.output += buffer;
        const int status = pclose(pipe);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }
    std::vector<std::string> lines(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    testing_support::TempDir temp{"pt-player"};
    const std::string dir = temp.slashed();
};

// The start scenes to the room selection with its banner up, as flow.txt plays them.
constexpr const char* kToTheSelection = R"(advance 7.5
tap 300 40
advance 0.5
tap 926 46
advance 2.5
tap-node playBtn
advance 11
tap 908 588
advance 0.5
tap-node cross
advance 2.5
)";
// The kitchen past its loading screen, interstitial and big banner, as kitchen.txt does.
constexpr const char* kIntoTheKitchen = R"(advance 8.5
tap 908 588
advance 0.5
tap-node cross
advance 2.5
)";

// The first frame draws no text and fetches nothing: the font's libraries and libcurl (some
// forty libraries behind them) are opened after it is shown, whatever the start. The loader's
// own account (LD_DEBUG) says what was opened before the player stopped at that frame.
TEST_F(PlayerRun, NoTextOrTransferLibraryIsOpenedBeforeTheFirstFrameIsShown) {
    const std::string script = file("script.txt", "advance 5\n");
    const std::vector<std::vector<std::string>> starts{{},
                                                       {"--room", "1"},
                                                       {"--room", "4"},
                                                       {"--fullscreen"},
                                                       {"--window", "1280x720"},
                                                       {"--script", script},
                                                       {"--feed", "http://127.0.0.1:9/feed/"},
                                                       {"--verbose"}};
    for (const auto& args : starts) {
        std::string shown;
        for (const auto& a : args)
            shown += a + " ";
        SCOPED_TRACE("plumtwiggle " + shown);
        fs::remove_all(dir + "writable");
        const Outcome outcome = run(args, "PLUMTWIGGLE_EXIT_AT_FIRST_PRESENT=1 LD_DEBUG=files ");
        ASSERT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_NE(outcome.output.find("file=libSDL2-2.0.so.0"), std::string::npos)
            << "the loader's account is there";
        for (const char* library : {"libSDL2_ttf", "libfreetype", "libcurl", "libSDL2_mixer"})
            EXPECT_EQ(outcome.output.find(std::string("file=") + library), std::string::npos)
                << library << " opened before the first frame was shown";
    }
}

// Each press lands in the bottom 60 points, where the banner once lay, while the stand-in shows
// it (with --ad-placeholders; the scripts tap the interstitial placeholder's close); what the
// game does next is in the log after the marker the script writes before it.
TEST_F(PlayerRun, PressesAtTheBottomOfTheGameReachItWhileTheBannerShows) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string script; // up to the press, which follows a dump-settings marker
        const char* press;
        const char* after; // in a line after the marker
    };
    const Case cases[] = {
        {"the selection's home button",
         {},
         kToTheSelection,
         "tap 410 40\nadvance 1.5\n",
         R"("ev":"scene","layer":"MainMenu","phase":"enter")"},
        {"the kitchen's more-games button",
         {"--room", "1"},
         kIntoTheKitchen,
         "tap 910 40\nadvance 1\n",
         R"("key":"MoreAppClick")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script =
            file("script.txt", c.script + std::string("dump-settings\n") + c.press);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--ad-placeholders", "--demo-feed", "--script", script, "--log",
                                 dir + "log.jsonl"});
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.output, "") << "nothing printed in normal play";
        const auto log = lines(dir + "log.jsonl");
        std::size_t marker = 0;
        while (marker < log.size() && log[marker].find(R"("ev":"settings")") == std::string::npos)
            ++marker;
        ASSERT_LT(marker, log.size()) << "no marker in the log";
        // The banner's last word before the press: shown.
        std::string banner;
        for (std::size_t i = 0; i < marker; ++i)
            for (const char* name : {"loadAdMobBanner", "showAd", "hideAd"})
                if (log[i].find(R"("ev":"bridge-out")") != std::string::npos &&
                    log[i].find(std::string(R"(\"calling_method_name\":\")") + name + "\\\"") !=
                        std::string::npos)
                    banner = name;
        EXPECT_NE(banner, "");
        EXPECT_NE(banner, "hideAd");
        bool reached = false;
        for (std::size_t i = marker + 1; i < log.size(); ++i)
            reached = reached || log[i].find(c.after) != std::string::npos;
        EXPECT_TRUE(reached) << "no " << c.after << " after the press";
    }
}

// A log line without its time stamp, and the stamp.
std::string untimed(const std::string& line) {
    const std::size_t comma = line.find(',');
    return comma == std::string::npos ? line : line.substr(comma + 1);
}
double stamp(const std::string& line) {
    return std::strtod(line.c_str() + std::string(R"({"t":)").size(), nullptr);
}
bool has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

// What the stand-in's answer to an interstitial request adds to the game's log: the close
// arriving through the native entry, and the game's handling of it a frame later.
const std::vector<std::string> kCloseArrives = {
    R"("ev":"bridge-in","json":"{\"calling_method_name\":\"onCloseReturn\"}"})"};
const std::vector<std::string> kCloseHandled = {
    R"("ev":"log","text":"i am called onCloseReturn"})",
    R"("ev":"setting","key":"BigBannerload","type":"bool","value":true})",
    R"("ev":"setting","key":"isOnLoading","type":"bool","value":false})"};

// The whole game played in the window with the player's defaults is the headless runner's
// game: the same log line for line, but for what the stand-in for the Java part adds (its own
// lines, and its answer closing each interstitial at once) and the photo, which the headless
// backend cannot capture as it draws nothing. Script touches pass through the window's input
// queue, one a frame: what a touch queued behind another does at once is stamped a frame later
// for each one ahead of it.
TEST_F(PlayerRun, WithItsDefaultsTheWholeGameLogsAsTheHeadlessRunnersDoes) {
    const std::string script = std::string(PT_SCRIPTS_DIR) + "wholegame.txt";
    const Outcome headless =
        runProgram(PT_SIM_BINARY, {"--strict", "--writable", dir + "sim-writable"},
                   {"--script", script, "--log", dir + "sim.jsonl"});
    ASSERT_EQ(headless.status, 0) << headless.output;
    // A small window: the log does not depend on its size, and it is drawn sooner.
    const Outcome played =
        run({"--window", "240x160", "--script", script, "--log", dir + "player.jsonl"});
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_EQ(played.output, "");

    std::vector<std::string> expected;
    for (const std::string& line : lines(dir + "sim.jsonl")) {
        if (has(line,
                R"("text":"screen capture into GalleryImageName.png failed: nothing was drawn")"))
            continue;
        const std::string failed = R"("ok":false)";
        if (has(line, R"("ev":"capture","file":"GalleryImageName.png")") && has(line, failed))
            expected.push_back(line.substr(0, line.find(failed)) + R"("ok":true})");
        else
            expected.push_back(line);
    }
    std::vector<std::string> game;
    for (const std::string& line : lines(dir + "player.jsonl"))
        if (!has(line, R"("ev":"log","text":"java part stand-in: )") &&
            !has(line, R"("json":"{\"calling_method_name\":\"savePhoto\"}")"))
            game.push_back(line);
    // Each interstitial request is answered in its own frame, and handled in the next.
    int closes = 0;
    for (std::size_t i = 0; i < game.size(); ++i) {
        if (!has(game[i], R"(\"calling_method_name\":\"loadAdMobInterstitial\")"))
            continue;
        ++closes;
        ASSERT_LT(i + 1, game.size());
        EXPECT_EQ(untimed(game[i + 1]), kCloseArrives[0]) << "after line " << i;
        EXPECT_EQ(stamp(game[i + 1]), stamp(game[i]));
        game.erase(game.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        std::size_t handled = i + 1;
        while (handled < game.size() && untimed(game[handled]) != kCloseHandled[0])
            ++handled;
        ASSERT_LE(handled + kCloseHandled.size(), game.size()) << "no close handled after " << i;
        for (std::size_t k = 0; k < kCloseHandled.size(); ++k) {
            EXPECT_EQ(untimed(game[handled + k]), kCloseHandled[k]);
            EXPECT_NEAR(stamp(game[handled + k]), stamp(game[i]) + 1.0 / 30, 0.0015);
        }
        game.erase(game.begin() + static_cast<std::ptrdiff_t>(handled),
                   game.begin() + static_cast<std::ptrdiff_t>(handled + kCloseHandled.size()));
    }
    EXPECT_EQ(closes, 5) << "the selection's and the four rooms' interstitials";

    ASSERT_EQ(game.size(), expected.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < game.size() && mismatches < 5; ++i) {
        // Late by whole frames, never early: the queue holds a touch a frame, and one more for
        // each press or release queued behind another in the same frame.
        const double frames = (stamp(game[i]) - stamp(expected[i])) * 30;
        const bool inTime =
            std::abs(frames - std::round(frames)) < 0.05 && frames > -0.5 && frames < 15;
        if (untimed(game[i]) != untimed(expected[i]) || !inTime) {
            ++mismatches;
            ADD_FAILURE() << "line " << i + 1 << "\n  player:   " << game[i].substr(0, 300)
                          << "\n  headless: " << expected[i].substr(0, 300);
        }
    }
}

// With the placeholders and the demo feed, as before they were options, the same script plays
// to its end: it taps each interstitial placeholder's close button.
TEST_F(PlayerRun, WithThePlaceholdersAndTheDemoFeedTheWholeGamePlaysToItsEnd) {
    const Outcome played =
        run({"--ad-placeholders", "--demo-feed", "--window", "240x160", "--script",
             std::string(PT_SCRIPTS_DIR) + "wholegame.txt", "--log", dir + "player.jsonl"});
    ASSERT_EQ(played.status, 0) << played.output;
    const auto log = lines(dir + "player.jsonl");
    int shown = 0, closed = 0, banners = 0;
    for (const std::string& line : log) {
        shown +=
            has(line,
                R"("text":"java part stand-in: received {\"calling_method_name\":\"loadAdMobInterstitial\")")
                ? 1
                : 0;
        closed += untimed(line) == kCloseArrives[0] ? 1 : 0;
        banners +=
            has(line,
                R"("text":"java part stand-in: received {\"calling_method_name\":\"showAd\"}")")
                ? 1
                : 0;
    }
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(closed, 5) << "each placeholder closed with its X";
    EXPECT_GT(banners, 0);
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(has(log.back(), R"("ev":"settings")")) << "the script's last line: " << log.back();
}

// The dining room in a window of the player's size: its photo's file takes longer to write
// than the frames the script gives it, and the room plays on regardless, to the level's end
// and its replay; the photo is saved once, from the whole file.
TEST_F(PlayerRun, TheDiningRoomPlaysToItsEndWhileItsPhotoIsWritten) {
    const Outcome played =
        run({"--room", "4", "--script", std::string(PT_SCRIPTS_DIR) + "diningroom.txt", "--log",
             dir + "player.jsonl"});
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_EQ(played.output, "");
    int saves = 0, entered = 0;
    for (const std::string& line : lines(dir + "player.jsonl")) {
        saves += has(line, R"("ev":"bridge-out","json":"{\"calling_method_name\":\"savePhoto\"}")");
        entered += has(line, R"("ev":"scene","layer":"GamePlaySceneCleaning4","phase":"enter"})");
    }
    EXPECT_EQ(entered, 2) << "the room, then its replay";
    EXPECT_EQ(saves, 1);
    std::vector<fs::path> photos;
    for (const auto& entry : fs::directory_iterator(dir + "Pictures"))
        photos.push_back(entry.path());
    ASSERT_EQ(photos.size(), 1u) << "one photo saved";
    EXPECT_EQ(fs::file_size(photos[0]), fs::file_size(dir + "writable/GalleryImageName.png"));
}

// The README's play command where there is no display: one line says so, then the whole game
// is played headless and told in a few lines, not the log itself, which is kept in a file.
TEST_F(PlayerRun, ThePlayCommandWithoutADisplayTellsTheHeadlessGame) {
    const fs::path build = fs::path(PT_SIM_BINARY).parent_path().parent_path();
    const fs::path source = fs::path(PT_SCRIPTS_DIR).parent_path().parent_path().parent_path();
    const std::string log = dir + "game.jsonl";
    struct Case {
        const char* what;
        std::string environment;
        std::string why;
    };
    const Case cases[] = {
        {"no display named", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
         "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"one SDL cannot open", "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:none",
         "SDL cannot open a video device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(log);
        Outcome outcome;
        const std::string command = "cd " + quoted(source.string()) + " && " + c.environment +
                                    " PT_BUILD_DIR=" + quoted(build.string()) +
                                    " PT_PLAY_LOG=" + quoted(log) + " sh tools/play.sh 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe))
            outcome.output += buffer;
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << outcome.output;
        std::vector<std::string> told;
        std::istringstream in(outcome.output);
        for (std::string line; std::getline(in, line);)
            told.push_back(line);
        ASSERT_EQ(told.size(), 9u) << outcome.output;
        EXPECT_EQ(told[0], "plumtwiggle: no display to play on (" + c.why +
                               "); playing the whole game headless instead");
        EXPECT_EQ(told[2], "Screens entered: the first-run notice, the splash, the main menu, the "
                           "room selection, the kitchen, the bedroom, the bathroom, the dining "
                           "room, the main menu.");
        for (const char* room :
             {"The kitchen: ", "The bedroom: ", "The bathroom: ", "The dining room: "})
            EXPECT_NE(std::find_if(told.begin(), told.end(),
                                   [&](const std::string& line) {
                                       return line.rfind(room, 0) == 0 &&
                                              has(line, "jobs done, then the level-up popup.");
                                   }),
                      told.end())
                << room;
        EXPECT_EQ(told.back(), "The whole log: " + log);
        EXPECT_EQ(outcome.output.find("{\"t\":"), std::string::npos) << "no raw log lines";
        EXPECT_GT(lines(log).size(), 700u) << "the whole log is in the file";
    }
}

// Played by hand (no script): the run ends when the screenshot is saved, the log written all
// the way; --verbose puts the engine's lines on standard error as well.
TEST_F(PlayerRun, ByHandTheLogIsWrittenAndVerbosePrintsTheEnginesLines) {
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        std::vector<std::string> args{"--screenshot-after", "1", "hand.png", "--log", "-"};
        if (verbose)
            args.push_back("--verbose");
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_NE(outcome.output.find(R"({"t":0.000,"ev":"setting","key":"justOnce")"),
                  std::string::npos);
        EXPECT_NE(outcome.output.find(R"("ev":"capture","file":"hand.png","ok":true)"),
                  std::string::npos);
        EXPECT_EQ(outcome.output.find("\njava part stand-in: received") != std::string::npos,
                  verbose);
    }
}

TEST_F(PlayerRun, ErrorsSayWhatWentWrongAndExitWithAStatus) {
    fs::create_directories(dir + "not-content/pictures");
    const std::string shortScript = file("short.txt", "advance 1\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"a screenshot later than the script",
         {"--script", shortScript, "--screenshot-after", "30", "late.png"},
         5,
         "plumtwiggle: no screenshot: the script ended at 1 s of game time, before the 30 s asked "
         "for (--screenshot-after)\n"},
        {"a folder that is not content",
         {"--content", dir + "not-content"},
         2,
         "plumtwiggle: --content: \"" + dir +
             "not-content\" is not a content pack: it has no Armatures/, misc/, scenes/, sounds/, "
             "promotion/\n"},
        {"a room that does not exist",
         {"--room", "99"},
         2,
         "plumtwiggle: --room: expected a room number from 1 to 4, got \"99\"\n"},
        {"a log that cannot be written",
         {"--log", dir + "no/such/folder/log.jsonl", "--script", shortScript},
         2,
         "plumtwiggle: cannot write the log \"" + dir + "no/such/folder/log.jsonl\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.output.substr(0, outcome.output.find('\n') + 1), c.message)
            << outcome.output;
    }
    EXPECT_FALSE(fs::exists(dir + "writable/late.png"));
}

// --reset: the store's files go into a folder of their own, one line says where, and the game
// starts as on a very first launch; a second reset keeps the first one's folder.
TEST_F(PlayerRun, ResetMovesTheSettingsAsideAndStartsAfresh) {
    // No feed: what the settings hold then does not depend on when its files come in.
    const std::string quick = file("quick.txt", "advance 0.1\ndump-settings\n");
    const std::string noFeed = "file://" + dir + "no-feed/";
    const auto settingsAtStart = [&] {
        const auto log = lines(dir + "log.jsonl");
        for (const auto& line : log)
            if (line.find(R"("ev":"settings")") != std::string::npos)
                return line;
        return std::string("no settings in the log");
    };
    ASSERT_EQ(run({"--feed", noFeed, "--script", quick, "--log", dir + "log.jsonl"}).status, 0);
    const std::string veryFirst = settingsAtStart();
    ASSERT_EQ(run({"--feed", noFeed, "--script", file("menu.txt", "advance 8\n")}).status, 0);
    ASSERT_EQ(run({"--feed", noFeed, "--script", quick, "--log", dir + "log.jsonl"}).status, 0);
    ASSERT_NE(settingsAtStart(), veryFirst) << "a later launch starts from what was kept";
    for (const std::string aside : {"settings-before-reset", "settings-before-reset-2"}) {
        SCOPED_TRACE(aside);
        const Outcome outcome =
            run({"--reset", "--feed", noFeed, "--script", quick, "--log", dir + "log.jsonl"});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.output, "plumtwiggle: --reset: the settings were moved to \"" + dir +
                                      "writable/" + aside + "\"; the game starts afresh\n");
        EXPECT_TRUE(fs::exists(dir + "writable/" + aside + "/settings.sqlite"));
        EXPECT_EQ(settingsAtStart(), veryFirst);
    }
}

// The line of a --log that says the game has launched and read its settings.
constexpr const char* kPlaying = R"("ev":"settings")";

// A player on `folder` playing its script from a pipe, so that it plays on until the pipe closes.
std::unique_ptr<testing_support::ChildProcess> startPlayer(const std::string& folder,
                                                           const std::string& files) {
    return std::make_unique<testing_support::ChildProcess>(
        PT_PLAYER_BINARY,
        std::vector<std::string>{"--mute", "--writable", folder, "--script", "/dev/stdin", "--log",
                                 "-"},
        files, "advance 0.1\ndump-settings\n");
}

// One folder, one game: while a player plays on its folder, a second player, a --reset and a
// runner on it are refused, each saying so, and leave the folder as it was; once the first
// player is killed the next one plays.
TEST_F(PlayerRun, AFolderInUseIsRefusedUntilItsPlayerIsKilled) {
    const std::string writable = dir + "writable";
    auto first = startPlayer(writable, dir + "first");
    ASSERT_TRUE(first->waitForOutput(kPlaying)) << first->errors();
    const std::string inUse = "the writable folder \"" + writable +
                              "\" is in use by another Plumtwiggle (process " +
                              std::to_string(first->pid()) + ")";
    const std::string quick = file("quick.txt", "advance 0.1\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"a second player",
         {"--script", quick},
         "plumtwiggle: " + inUse + "; close that one first, or play with another --writable DIR\n"},
        {"--reset",
         {"--reset", "--script", quick},
         "plumtwiggle: --reset: the settings stay where they are: " + inUse +
             "; close that one, then reset again\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 6);
        EXPECT_EQ(outcome.output, c.message);
    }
    EXPECT_TRUE(fs::exists(writable + "/settings.sqlite"));
    EXPECT_FALSE(fs::exists(writable + "/settings-before-reset")) << "--reset moved nothing";

    testing_support::ChildProcess runner(PT_SIM_BINARY, {"--writable", writable, "--script", "-"},
                                         dir + "runner");
    runner.closeInput();
    EXPECT_EQ(runner.wait(), 6) << "the runner's engine takes the same lock";
    EXPECT_NE(runner.errors().find("\"" + writable + "/\" is in use by another Plumtwiggle"),
              std::string::npos)
        << runner.errors();

    first->kill();
    const Outcome next = run({"--script", quick});
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(next.output, "");
}

TEST_F(PlayerRun, OfTwoPlayersStartedTogetherOnAFreshFolderExactlyOnePlays) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string folder = dir + "pair-" + std::to_string(round);
        std::array<std::unique_ptr<testing_support::ChildProcess>, 2> players = {
            startPlayer(folder, dir + "a" + std::to_string(round)),
            startPlayer(folder, dir + "b" + std::to_string(round))};
        // Both have played or given up before either is let go: one that ended early would
        // free the folder for the other.
        std::array<bool, 2> played{};
        for (std::size_t p = 0; p < players.size(); ++p)
            played[p] = players[p]->waitForOutput(kPlaying);
        int playing = 0;
        std::vector<int> statuses;
        for (std::size_t p = 0; p < players.size(); ++p) {
            auto& player = players[p];
            const bool plays = played[p];
            playing += plays ? 1 : 0;
            player->closeInput();
            statuses.push_back(player->wait());
            if (plays)
                EXPECT_EQ(player->output().find("memory only"), std::string::npos)
                    << player->output();
            else
                EXPECT_NE(player->errors().find("is in use by another Plumtwiggle"),
                          std::string::npos)
                    << player->errors();
        }
        std::sort(statuses.begin(), statuses.end());
        EXPECT_EQ(playing, 1);
        EXPECT_EQ(statuses, (std::vector<int>{0, 6}));
    }
}

} // namespace
