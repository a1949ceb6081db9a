// SPDX-License-Identifier: MIT
#include "RunnerCommandLine.h"

#include "CommandLine.h"

namespace host {

// Builds the runner's CommandLine from its arguments, and its usage text and manual page from the
// same wording. One option table drives both parsing and help: its entries store into the
// CommandLine passed in, so that object must stay alive while the table is in use.
// parseCommandLine sets the default content directory, runs the table over the arguments, then
// checks that the chosen options go together and last that the content directory is usable. The
// usage text builds the table on a throwaway object, just for the option lines.
std::vector<Option> runnerOptions(CommandLine& line) {
    return {
        contentOption(line.options.contentDir),
        writableOption(line.options.writableDir,
                       "settings and downloads (default: a fresh temporary directory)"),
        feedOption(line.options.feedUrl),
        scriptOption(line.script, ScriptFrom::FileOrStandardInput,
                     "the commands to run (default: standard input, read as it comes)"),
        logOption(line.log, "where the log goes (default: standard output)"),
        switchOption("--strict",
                     "missing content, or a content file with an unknown key or a\n"
                     "value of the wrong kind or out of its bounds, fails the run\n"
                     "with status 3",
                     line.options.strict),
        roomOption(line.options.room, "launch into room N instead of the start scenes"),
        switchOption("--check-content",
                     "loads every scene file, particle file and picture header of the\n"
                     "content and makes every screen and room once; prints each\n"
                     "problem once, one a line, on standard output (a count on\n"
                     "standard error); status 3 if there is any, else 0",
                     line.checkContent),
        switchOption("--room-needs",
                     "builds each room once and prints, as JSON on standard output,\n"
                     "the files, nodes, particles and animations its table names and\n"
                     "the problems met; status as for --check-content",
                     line.roomNeeds),
    };
}

namespace {

// The usage around the options' lines.
constexpr const char* kUsageHead =
    "usage: plumtwiggle-sim [--content DIR] [--writable DIR] [--feed URL]\n"
    "                       [--script FILE|-] [--log FILE|-] [--strict] [--room N]\n"
    "       plumtwiggle-sim --check-content [--content DIR]\n"
    "       plumtwiggle-sim --room-needs [--content DIR]\n"
    "Plays the game on a virtual clock from a script and writes a JSON Lines log.\n";
// Shared by the usage and the manual page. The numbers repeat ExitStatus in Runner.h by hand, so a
// status changed there has to be changed here too.
constexpr const char* kUsageExitStatus =
    "Exit status: 0 at the end of the script, 1 when the launch fails, 2 for a usage or\n"
    "script error, 3 for missing or broken content with --strict, 6 when another\n"
    "Plumtwiggle is using the --writable folder, else the game's own status.\n";
// Ends the usage only; the manual page takes the head and the exit statuses without it.
constexpr const char* kUsageSeeAlso = "See docs/runner.md.\n";

// The manual page's own words: what the one line of the usage head leaves out.
constexpr const char* kDescription =
    "plumtwiggle-sim plays Plumtwiggle, a children's house-cleaning game, without a window or\n"
    "sound, on a virtual clock, from a script of commands, and writes what happens as a log\n"
    "of JSON lines. A log depends on nothing but the game and its content: the same script\n"
    "gives the same log on every machine, which is what the game's tests compare.\n"
    "\n"
    "--check-content and --room-needs check the content instead of playing it.";

// The checks of the content play nothing: only --content goes with them, and one at a time.
std::optional<std::string> checkModeError(const CommandLine& line,
                                          const std::vector<std::string>& given) {
    // Tested first because the choice of mode below would otherwise pick --check-content and
    // complain that it takes no --room-needs, hiding the real rule.
    if (line.checkContent && line.roomNeeds)
        return std::string("--check-content and --room-needs go one at a time");
    // An ordinary run may combine the remaining options freely.
    if (!line.checkContent && !line.roomNeeds)
        return std::nullopt;
    const std::string mode = line.checkContent ? "--check-content" : "--room-needs";
    // Looks at the options named on the command line, not at the values they stored, so one that
    // merely repeats its default is refused as well: "--check-content --log -" gives
    // "--check-content takes no --log (only --content)".
    for (const auto& option : given)
        if (option != mode && option != "--content")
            return mode + " takes no " + option + " (only --content)";
    return std::nullopt;
}

} // namespace

const char* usageText() {
    // Built on the first call and kept for the rest of the program, which keeps the pointer
    // returned below valid for callers that hold on to it.
    static const std::string text = [] {
        CommandLine unused;
        return kUsageHead + optionsHelp(runnerOptions(unused)) + kUsageExitStatus + kUsageSeeAlso;
    }();
    return text.c_str();
}

ManualPage runnerManualPage() {
    // The values are matched to ManualPage by position, so their order has to follow its
    // declaration.
    return {"plumtwiggle-sim",
            kUsageHead,
            kDescription,
            kUsageExitStatus,
            {{"/usr/share/plumtwiggle/content",
              "the content the Debian package installs, the default of --content (an\n"
              "installation elsewhere has it in share/plumtwiggle/content under its own prefix)"}},
            {},
            {"plumtwiggle(6)"}};
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            const std::string& defaultContentDir,
                                            std::string& error) {
    CommandLine line;
    // Set before parsing so that --content, when given, overwrites it.
    line.options.contentDir = defaultContentDir;
    const auto parsed = parseOptions(runnerOptions(line), args, error);
    if (!parsed)
        return std::nullopt;
    line.help = parsed->help;
    // Returned before the remaining checks, so --help works even where no content directory can be
    // found.
    if (line.help)
        return line;
    if (const auto mode = checkModeError(line, parsed->given)) {
        error = *mode;
        return std::nullopt;
    }
    // Runs for the default directory as well as a given one, and for playing as well as for the
    // two checks, so callers get a line whose directory has passed.
    if (std::string problem = contentDirectoryProblem(line.options.contentDir); !problem.empty()) {
        error = std::move(problem);
        return std::nullopt;
    }
    return line;
}

} // namespace host
