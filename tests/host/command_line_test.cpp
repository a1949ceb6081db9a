// SPDX-License-Identifier: MIT
// The programs' command lines: the option table's parser, and both programs' tables read by it
// with the same rules and the same errors.

#include "CommandLine.h"
#include "RunnerCommandLine.h"
#ifdef PT_WITH_PLAYER
#include "Player.h"
#endif

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The real content folder, set by the build. Parsing for a run checks that the folder exists, so
// the rows that must succeed need a true one, either as --content or as the default.
const std::string kContent = PT_CONTENT_DIR;

// ---- The parser, on a small table of its own

struct Stored {
    // The options write straight into these fields. The initial values are what a test sees for an
    // option that was not given; 0 is no valid room, so it can stand for none.
    bool quiet = false;
    std::string name;
    int room = 0;
    std::string first, second;
};

// The options keep references into `s`, so it must outlive the returned table. The order matters
// too: the usage text follows it, and a test below picks --name as options[1].
std::vector<host::Option> fixtureOptions(Stored& s) {
    return {
        host::switchOption("--quiet", "say nothing", s.quiet),
        host::textOption("--name", "TEXT", "a name", "what to call it", s.name),
        host::roomOption(s.room, "the room"),
        {"--pair", "A B", "two words", "two at once", 2,
         [&s](const std::vector<std::string>& values, std::string& error) {
             // Both values can be read without a check: the parser itself refuses a missing or
             // empty one with "expected two words" before this is called.
             if (values[0] == "bad") {
                 error = "--pair: expected a good first word, got \"bad\"";
                 // Returning false makes the parse fail with the error set just above, and neither
                 // word is stored.
                 return false;
             }
             s.first = values[0];
             s.second = values[1];
             return true;
         }},
    };
}

// The values "x" and "y" go to --pair, "-" to --name and "3" to --room. Once an option takes a
// value, the parser does not ask whether that value looks like an option.
TEST(OptionTable, StoresEachOptionsValuesAndNamesWhatWasGiven) {
    Stored s;
    std::string error;
    const auto parsed = host::parseOptions(
        fixtureOptions(s), {"--pair", "x", "y", "--name", "-", "--quiet", "--room", "3"}, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_FALSE(parsed->help);
    // The names come in the order of the command line, not of the table, and without their values.
    EXPECT_EQ(parsed->given, (std::vector<std::string>{"--pair", "--name", "--quiet", "--room"}));
    EXPECT_TRUE(s.quiet);
    EXPECT_EQ(s.name, "-") << "a value that looks like an option is still the value";
    EXPECT_EQ(s.room, 3);
    EXPECT_EQ(s.first, "x");
    EXPECT_EQ(s.second, "y");

    // A fresh object, since the first one already holds values: an empty command line is valid and
    // must leave the defaults alone.
    Stored untouched;
    const auto none = host::parseOptions(fixtureOptions(untouched), {}, error);
    ASSERT_TRUE(none) << error;
    EXPECT_TRUE(none->given.empty());
    EXPECT_FALSE(untouched.quiet);
    EXPECT_EQ(untouched.room, 0);
}

TEST(OptionTable, HelpMayComeAnywhereButDoesNotHideAMistake) {
    struct Case {
        std::vector<std::string> args;
        std::string error; // "": the help is asked for
    };
    // Help is no early exit. In the last row the 7 is refused before --help is reached, and in the
    // row above it --loud is still refused after it. Asking for help twice is allowed, unlike
    // repeating the other options.
    const Case cases[] = {
        {{"--help"}, ""},
        {{"-h"}, ""},
        {{"--quiet", "--help", "--name", "n"}, ""},
        {{"--help", "--help"}, ""},
        {{"--help", "--loud"}, "unknown option \"--loud\""},
        {{"--room", "7", "--help"}, "--room: expected a room number from 1 to 4, got \"7\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        // Made anew for each row, so no value or error of an earlier row can make this one pass.
        Stored s;
        std::string error;
        const auto parsed = host::parseOptions(fixtureOptions(s), c.args, error);
        if (c.error.empty()) {
            ASSERT_TRUE(parsed) << error;
            EXPECT_TRUE(parsed->help);
        } else {
            EXPECT_FALSE(parsed);
            EXPECT_EQ(error, c.error);
        }
    }
}

// Arguments are judged from left to right and the first error ends the parse. With --room 5 before
// --loud the room is named; with the two swapped, the unknown option is.
TEST(OptionTable, TheFirstMistakeIsTheOneNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // A leading dash decides between "unknown option" and "unexpected argument". An empty value
    // counts as a missing one, and a repeat is found even with another option in between.
    const Case cases[] = {
        {{"--loud"}, "unknown option \"--loud\""},
        {{"-q"}, "unknown option \"-q\""},
        {{"loud"}, "unexpected argument \"loud\""},
        {{"--quiet", "--quiet"}, "--quiet is given twice"},
        {{"--name", "a", "--quiet", "--name", "b"}, "--name is given twice"},
        {{"--name"}, "--name: expected a name"},
        {{"--name", ""}, "--name: expected a name"},
        {{"--pair", "x"}, "--pair: expected two words"},
        {{"--pair", "", "y"}, "--pair: expected two words"},
        {{"--pair", "bad", "y"}, "--pair: expected a good first word, got \"bad\""},
        {{"--room", "0"}, "--room: expected a room number from 1 to 4, got \"0\""},
        {{"--room", "5", "--loud"}, "--room: expected a room number from 1 to 4, got \"5\""},
        {{"--loud", "--room", "5"}, "unknown option \"--loud\""},
        // An option takes as many values as it has, no more.
        {{"--pair", "x", "y", "stray"}, "unexpected argument \"stray\""},
    };
    for (const Case& c : cases) {
        // The expected error names the row, since several rows begin with the same option.
        SCOPED_TRACE(c.error);
        Stored s;
        std::string error;
        EXPECT_FALSE(host::parseOptions(fixtureOptions(s), c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

// The texts start after 19 characters: two spaces, the option with its value names, then padding.
// A line break inside a help text goes on from that same column.
TEST(OptionTable, UsageLinesPutEachTextBesideItsOptionFromOneColumn) {
    Stored s;
    std::vector<host::Option> options = fixtureOptions(s);
    // Changes --name, the second option of the fixture, to have a text of two lines.
    options[1].help = "what to call it,\nover two lines";
    EXPECT_EQ(host::optionsHelp(options), "  --quiet          say nothing\n"
                                          "  --name TEXT      what to call it,\n"
                                          "                   over two lines\n"
                                          "  --room N         the room\n"
                                          "                   (1 kitchen, 2 bedroom, 3 bathroom, "
                                          "4 dining room)\n"
                                          "  --pair A B       two at once\n");
    // A name too long for the column has its text on the next line.
    bool unused = false;
    // The two names stand on either side of the limit. "--check-content" has 15 characters, which
    // with the indent makes 17 and leaves two spaces before the text. One more character leaves a
    // single space, so the text moves to the next line.
    EXPECT_EQ(host::optionsHelp({host::switchOption("--check-content", "fits", unused),
                                 host::switchOption("--check-content!", "does not", unused)}),
              "  --check-content  fits\n"
              "  --check-content!\n"
              "                   does not\n");
}

// The numbers of the game's room registry, written plainly, and nothing else.
TEST(RoomNumber, IsOneToFourAndNothingElse) {
    std::string error;
    for (const char* text : {"1", "2", "3", "4"}) {
        const auto room = host::parseRoomNumber(text, error);
        ASSERT_TRUE(room) << text;
        // The digit's distance from '0' is the expected number: "3" gives 3.
        EXPECT_EQ(*room, text[0] - '0');
    }
    // Stricter than the C library's number parsing, which would take "01", " 1" and "+1", and
    // would read "1x" as 1. The longest one does not fit a 32-bit int and must be refused too, not
    // cut down to some valid number.
    for (const char* text : {"0", "5", "01", "1x", " 1", "-1", "+1", "one", "", "1000000000000"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(host::parseRoomNumber(text, error));
        // The text is quoted exactly as given, so an error left from the row before would not
        // match.
        EXPECT_EQ(error,
                  std::string("--room: expected a room number from 1 to 4, got \"") + text + "\"");
    }
}

// ---- Both programs' tables

TEST(RunnerCommandLine, ReadsEveryOption) {
    // Four parses: one with values for the options of an ordinary run, one with nothing, one with
    // a room, and two for the modes that do not play, which go apart because they refuse most
    // other options.
    std::string error;
    // The default folder given here is not the content, so this passes only if --content replaces
    // it. Nothing creates the writable folder, the script or the log: parsing only stores their
    // names.
    const auto line =
        host::parseCommandLine({"--content", kContent, "--writable", "/w", "--feed", "http://f/",
                                "--script", "s.txt", "--log", "l.jsonl", "--strict"},
                               "/nowhere", error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->options.contentDir, kContent);
    EXPECT_EQ(line->options.writableDir, "/w");
    EXPECT_EQ(line->options.feedUrl, "http://f/");
    EXPECT_EQ(line->script, "s.txt");
    EXPECT_EQ(line->log, "l.jsonl");
    EXPECT_TRUE(line->options.strict);

    // With no arguments the content folder is the one passed in as the default.
    const auto defaults = host::parseCommandLine({}, kContent, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->options.contentDir, kContent);
    EXPECT_EQ(defaults->options.writableDir, "");
    // A dash is the stored default for both script and log, the same value a user can type.
    EXPECT_EQ(defaults->script, "-");
    EXPECT_EQ(defaults->log, "-");
    EXPECT_FALSE(defaults->options.strict);
    // Room 0 means the start scenes; a 0 typed by the user is refused.
    EXPECT_EQ(defaults->options.room, 0);
    const auto inRoom = host::parseCommandLine({"--room", "1"}, kContent, error);
    ASSERT_TRUE(inRoom) << error;
    EXPECT_EQ(inRoom->options.room, 1);
    EXPECT_FALSE(inRoom->checkContent);
    EXPECT_FALSE(inRoom->roomNeeds);
    // --content is the one option that may go with this mode, and it again wins over the default.
    const auto check =
        host::parseCommandLine({"--check-content", "--content", kContent}, "/x", error);
    ASSERT_TRUE(check) << error;
    EXPECT_TRUE(check->checkContent);
    EXPECT_FALSE(check->roomNeeds);
    EXPECT_EQ(check->options.contentDir, kContent);
    const auto needs = host::parseCommandLine({"--room-needs"}, kContent, error);
    ASSERT_TRUE(needs) << error;
    EXPECT_TRUE(needs->roomNeeds);
}

#ifdef PT_WITH_PLAYER
TEST(PlayerCommandLine, ReadsEveryOption) {
    std::string error;
    // The options that can stand together on one line. --demo-feed cannot, because it excludes
    // --feed, so it has a parse of its own below.
    const auto all = desktop::parsePlayerCommandLine({"--content",
                                                      kContent,
                                                      "--writable",
                                                      "/w",
                                                      "--feed",
                                                      "http://f/",
                                                      "--fullscreen",
                                                      "--window",
                                                      "1280x720",
                                                      "--mute",
                                                      "--room",
                                                      "1",
                                                      "--screenshot-after",
                                                      "2.5",
                                                      "shot.png",
                                                      "--log",
                                                      "run.jsonl",
                                                      "--no-gate",
                                                      "--sticky-drag",
                                                      "--verbose",
                                                      "--reset",
                                                      "--ad-placeholders",
                                                      "--frame-times",
                                                      "frames.jsonl",
                                                      "--record",
                                                      "played.txt"},
                                                     kContent, error);
    ASSERT_TRUE(all) << error;
    EXPECT_EQ(all->writableDir, "/w");
    EXPECT_EQ(all->feedUrl, "http://f/");
    EXPECT_TRUE(all->fullscreen);
    EXPECT_TRUE(all->mute);
    EXPECT_EQ(all->room, 1);
    // One argument, "1280x720", fills both width and height.
    EXPECT_EQ(all->width, 1280);
    EXPECT_EQ(all->height, 720);
    // This option takes two values: the time goes here and the file name into the next field.
    EXPECT_DOUBLE_EQ(all->screenshotAfter, 2.5);
    EXPECT_EQ(all->screenshotFile, "shot.png");
    EXPECT_EQ(all->log, "run.jsonl");
    // The field says the opposite of the option: the gate starts as on, and --no-gate sets it to
    // false.
    EXPECT_FALSE(all->gate);
    EXPECT_TRUE(all->stickyDrag);
    EXPECT_TRUE(all->verbose);
    EXPECT_TRUE(all->reset);
    EXPECT_TRUE(all->adPlaceholders);
    EXPECT_FALSE(all->demoFeed) << "--feed gives the feed";
    EXPECT_EQ(all->frameTimes, "frames.jsonl");
    EXPECT_EQ(all->record, "played.txt");
    const auto defaults = desktop::parsePlayerCommandLine({}, kContent, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->width, 960);
    EXPECT_EQ(defaults->height, 640);
    // A negative time means that no screenshot is wanted. It cannot be confused with a typed
    // value, since -1 on the command line is refused.
    EXPECT_LT(defaults->screenshotAfter, 0);
    EXPECT_TRUE(defaults->script.empty());
    EXPECT_TRUE(defaults->log.empty());
    EXPECT_TRUE(defaults->gate) << "the grown-ups' gate is on unless turned off";
    EXPECT_FALSE(defaults->fullscreen);
    EXPECT_FALSE(defaults->mute);
    EXPECT_FALSE(defaults->stickyDrag);
    EXPECT_FALSE(defaults->verbose);
    EXPECT_FALSE(defaults->reset);
    EXPECT_FALSE(defaults->adPlaceholders) << "no ads to show, as on a phone without one";
    EXPECT_FALSE(defaults->demoFeed) << "no feed, as in the headless runner";
    EXPECT_TRUE(defaults->feedUrl.empty());
    // Parsed without --feed, as the two exclude each other.
    const auto demo = desktop::parsePlayerCommandLine({"--demo-feed"}, kContent, error);
    ASSERT_TRUE(demo) << error;
    EXPECT_TRUE(demo->demoFeed);
    EXPECT_TRUE(defaults->frameTimes.empty());
    EXPECT_TRUE(defaults->record.empty()) << "nothing is recorded unless asked";
    // A script can lead to the screen a screenshot shows.
    const auto scripted = desktop::parsePlayerCommandLine(
        {"--script", "a", "--screenshot-after", "1", "b"}, kContent, error);
    ASSERT_TRUE(scripted) << error;
    EXPECT_EQ(scripted->script, "a");
    EXPECT_DOUBLE_EQ(scripted->screenshotAfter, 1);
    EXPECT_EQ(scripted->screenshotFile, "b");
}
#endif

// Chooses which parser parse() calls, so that one table of rows can serve both programs.
enum class Program { Runner, Player };

// Only labels the traces, so a failed row tells which program it ran on.
const char* nameOf(Program program) {
    return program == Program::Runner ? "plumtwiggle-sim" : "plumtwiggle";
}

// The two parsers return different types; this holds the parts the shared tests compare. As it
// starts out it is a failure without an error text.
struct Outcome {
    bool ok = false;
    bool help = false;
    std::string error;
};

// Runs one program's parser and reduces the result to an Outcome. The parser writes its message
// directly into `outcome.error`. In a build without the player, asking for it gives a failure with
// an empty error; programs() keeps the loops from doing so.
Outcome parse(Program program, const std::vector<std::string>& args) {
    Outcome outcome;
    if (program == Program::Runner) {
        const auto line = host::parseCommandLine(args, kContent, outcome.error);
        outcome.ok = line.has_value();
        // A failed parse has no value to look into, so it is tested first and help stays false.
        outcome.help = line && line->help;
    } else {
#ifdef PT_WITH_PLAYER
        const auto options = desktop::parsePlayerCommandLine(args, kContent, outcome.error);
        outcome.ok = options.has_value();
        outcome.help = options && options->help;
#endif
    }
    return outcome;
}

// The list the shared tests loop over. It has to follow the same build switch as parse(), or the
// player's rows would run against no parser.
std::vector<Program> programs() {
#ifdef PT_WITH_PLAYER
    return {Program::Runner, Program::Player};
#else
    return {Program::Runner}; // the player is not part of this build
#endif
}

TEST(CommandLines, AskingForHelpIsTheSameInBoth) {
    // Help must win over the checks of the whole line but not over those of single values: room 2
    // is valid here, while a bad number beside --help is refused in the next test.
    const std::vector<std::vector<std::string>> asks = {
        {"--help"},
        {"-h"},
        {"--help", "--help"},
        {"--room", "2", "--help"},
        // The whole line's checks wait for a run: a folder that is not there does not matter.
        {"--content", "/nowhere/at/all", "--help"},
    };
    for (const Program program : programs())
        for (const auto& args : asks) {
            SCOPED_TRACE(std::string(nameOf(program)) + " " + args.front() + " ... " + args.back());
            const Outcome outcome = parse(program, args);
            // Stops at the first failure and shows the parser's own message, which should have
            // been empty.
            ASSERT_TRUE(outcome.ok) << outcome.error;
            EXPECT_TRUE(outcome.help);
        }
}

// One table for both programs: a row marked for both demands the same message, word for word. An
// option only one of them knows must be unknown to the other, as --mute is to the runner and
// --strict to the player.
TEST(CommandLines, RejectTheSameMistakesWithTheSameWords) {
    // One bit per program, so a row can name either or both: 1, 2 or 3.
    constexpr unsigned kRunner = 1, kPlayer = 2, kBoth = kRunner | kPlayer;
    struct Case {
        unsigned programs;
        std::vector<std::string> args;
        std::string error;
    };
    // The rows follow the parser's order. The number of values is checked first, so "soon" without
    // a file is a missing value; with a file it is a bad time. Checks across options come last, so
    // --check-content with --room 9 complains about the 9, not about the pair.
    const Case cases[] = {
        // Unknown options and stray arguments.
        {kBoth, {"--volume"}, "unknown option \"--volume\""},
        {kBoth, {"--bogus"}, "unknown option \"--bogus\""},
        {kBoth, {"-x"}, "unknown option \"-x\""},
        {kRunner, {"--mute"}, "unknown option \"--mute\""},
        {kPlayer, {"--strict"}, "unknown option \"--strict\""},
        {kPlayer, {"--check-content"}, "unknown option \"--check-content\""},
        {kRunner, {"--demo-feed"}, "unknown option \"--demo-feed\""},
        {kRunner, {"--ad-placeholders"}, "unknown option \"--ad-placeholders\""},
        {kBoth, {"script.txt"}, "unexpected argument \"script.txt\""},
        {kPlayer, {"--fullscreen", "extra"}, "unexpected argument \"extra\""},
        // Given twice.
        {kBoth, {"--log", "a", "--log", "b"}, "--log is given twice"},
        {kBoth, {"--room", "1", "--room", "1"}, "--room is given twice"},
        {kBoth, {"--content", kContent, "--content", kContent}, "--content is given twice"},
        {kRunner, {"--strict", "--strict"}, "--strict is given twice"},
        {kRunner, {"--check-content", "--check-content"}, "--check-content is given twice"},
        {kPlayer, {"--mute", "--mute"}, "--mute is given twice"},
        {kPlayer, {"--no-gate", "--no-gate"}, "--no-gate is given twice"},
        {kPlayer, {"--demo-feed", "--demo-feed"}, "--demo-feed is given twice"},
        {kPlayer, {"--ad-placeholders", "--ad-placeholders"}, "--ad-placeholders is given twice"},
        // A missing or empty value.
        {kBoth, {"--content"}, "--content: expected a directory"},
        {kBoth, {"--content", ""}, "--content: expected a directory"},
        {kBoth, {"--writable"}, "--writable: expected a directory"},
        {kBoth, {"--feed"}, "--feed: expected an address"},
        {kBoth, {"--log"}, "--log: expected a file or -"},
        {kBoth, {"--room"}, "--room: expected a room number from 1 to 4"},
        {kRunner, {"--script"}, "--script: expected a file or -"},
        {kPlayer, {"--script"}, "--script: expected a file"},
        {kPlayer, {"--window"}, "--window: expected a size like 960x640"},
        {kPlayer, {"--frame-times"}, "--frame-times: expected a file"},
        {kPlayer, {"--record"}, "--record: expected a file"},
        {kPlayer, {"--record", ""}, "--record: expected a file"},
        {kPlayer, {"--screenshot-after"}, "--screenshot-after: expected seconds and a file"},
        {kPlayer, {"--screenshot-after", "2"}, "--screenshot-after: expected seconds and a file"},
        {kPlayer,
         {"--screenshot-after", "soon"},
         "--screenshot-after: expected seconds and a file"},
        // A bad number, where it is read, before anything after it.
        {kBoth, {"--room", "5"}, "--room: expected a room number from 1 to 4, got \"5\""},
        {kBoth, {"--room", "0"}, "--room: expected a room number from 1 to 4, got \"0\""},
        {kBoth, {"--room", "1x"}, "--room: expected a room number from 1 to 4, got \"1x\""},
        {kBoth,
         {"--room", "9", "--bogus"},
         "--room: expected a room number from 1 to 4, got \"9\""},
        {kBoth, {"--help", "--room", "9"}, "--room: expected a room number from 1 to 4, got \"9\""},
        {kRunner,
         {"--check-content", "--room", "9"},
         "--room: expected a room number from 1 to 4, got \"9\""},
        {kPlayer,
         {"--window", "960"},
         "--window: expected a size like 960x640 (64 to 16384 a side), got \"960\""},
        {kPlayer,
         {"--window", "10x10"},
         "--window: expected a size like 960x640 (64 to 16384 a side), got \"10x10\""},
        {kPlayer,
         {"--window", "960x640x"},
         "--window: expected a size like 960x640 (64 to 16384 a side), got \"960x640x\""},
        {kPlayer,
         {"--window", "20000x640"},
         "--window: expected a size like 960x640 (64 to 16384 a side), got \"20000x640\""},
        {kPlayer,
         {"--screenshot-after", "soon", "a.png"},
         "--screenshot-after: expected seconds of game time, got \"soon\""},
        {kPlayer,
         {"--screenshot-after", "-1", "a.png"},
         "--screenshot-after: expected seconds of game time, got \"-1\""},
        // The whole line's checks, once every argument is read.
        {kBoth,
         {"--content", "/nowhere/at/all"},
         "--content: no such directory \"/nowhere/at/all\""},
        {kRunner,
         {"--check-content", "--content", "/nowhere/at/all"},
         "--content: no such directory \"/nowhere/at/all\""},
        {kPlayer,
         {"--content", "/"},
         "--content: \"/\" is not a content pack: it has no Armatures/, misc/, scenes/, sounds/, "
         "promotion/"},
        {kRunner,
         {"--check-content", "--strict"},
         "--check-content takes no --strict (only --content)"},
        {kRunner,
         {"--script", "s.txt", "--room-needs"},
         "--room-needs takes no --script (only --content)"},
        {kRunner,
         {"--check-content", "--room-needs"},
         "--check-content and --room-needs go one at a time"},
        {kPlayer,
         {"--demo-feed", "--feed", "http://f/"},
         "--demo-feed and --feed go one at a time"},
    };
    // Without the player in the build, the rows marked only for it are not run.
    for (const Program program : programs()) {
        const unsigned bit = program == Program::Runner ? kRunner : kPlayer;
        for (const Case& c : cases) {
            // Skips rows meant for the other program: the runner's bit 1 and a player row's 2 have
            // no bit in common.
            if (!(c.programs & bit))
                continue;
            SCOPED_TRACE(std::string(nameOf(program)) + ": " + c.error);
            const Outcome outcome = parse(program, c.args);
            // Not a stopping check, so a row that wrongly passes also shows its error text and the
            // rows after it still run.
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.error, c.error);
        }
    }
}

// The shared options keep each program's own words in its usage.
TEST(CommandLines, EachUsageListsItsOwnOptionsInItsOwnWords) {
    const std::string runner = host::usageText();
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix.
    EXPECT_EQ(runner.rfind("usage: plumtwiggle-sim ", 0), 0u) << runner;
    // The pieces include their indents and line breaks, so they fix the layout as well as the
    // words. The last is only the first line of a longer text.
    for (const char* line :
         {"  --content DIR    the game's content (default: the installed content, or the source\n"
          "                   tree's content/ when run from the build tree)\n",
          "  --script FILE|-  the commands to run (default: standard input, read as it comes)\n",
          "  --room N         launch into room N instead of the start scenes\n"
          "                   (1 kitchen, 2 bedroom, 3 bathroom, 4 dining room)\n",
          "  --room-needs     builds each room once and prints, as JSON on standard output,\n"})
        EXPECT_NE(runner.find(line), std::string::npos) << line;
    // An option of the player alone must not slip into the runner's usage through the shared ones.
    EXPECT_EQ(runner.find("--window"), std::string::npos);
#ifdef PT_WITH_PLAYER
    const std::string player = desktop::playerUsageText();
    // The space after the name matters: without it the runner's "plumtwiggle-sim" would match as
    // well.
    EXPECT_EQ(player.rfind("usage: plumtwiggle ", 0), 0u) << player;
    // --content and --room read the same as in the runner, while --script differs: a file only,
    // with no dash for standard input. "--screenshot-after S FILE" is too long for the column, so
    // its text begins on the next line.
    for (const char* line :
         {"  --content DIR    the game's content (default: the installed content, or the source\n"
          "                   tree's content/ when run from the build tree)\n",
          "  --script FILE    play a runner script in the window (see docs/runner.md)\n",
          "  --room N         start in room N instead of the start scenes\n"
          "                   (1 kitchen, 2 bedroom, 3 bathroom, 4 dining room)\n",
          "  --screenshot-after S FILE\n"
          "                   save the frame after S seconds of game time into FILE and quit\n"})
        EXPECT_NE(player.find(line), std::string::npos) << line;
    // The same check the other way round: --strict belongs to the runner alone.
    EXPECT_EQ(player.find("--strict"), std::string::npos);
#endif
}

} // namespace
