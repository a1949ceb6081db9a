// SPDX-License-Identifier: MIT
#pragma once
// plumtwiggle-sim's command line: its option table and usage (host/CommandLine.h has the rules).

#include "CommandLine.h"
#include "Runner.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

// The command line of plumtwiggle-sim.
struct CommandLine {
    RunnerOptions options;
    std::string script = "-"; // "-": standard input
    std::string log = "-";    // "-": standard output
    bool help = false;
    bool checkContent = false; // --check-content: check the content instead of playing
    bool roomNeeds = false;    // --room-needs: print what each room asks of its content
};

// Reads the arguments after the program name; nothing (with `error` set) on a usage error.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args,
                                            const std::string& defaultContentDir,
                                            std::string& error);
const char* usageText();

// plumtwiggle-sim's options, in the order the usage lists them, storing into `line`.
std::vector<Option> runnerOptions(CommandLine& line);
// What plumtwiggle-sim's manual page says around its options.
ManualPage runnerManualPage();

} // namespace host
