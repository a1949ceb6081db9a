// SPDX-License-Identifier: MIT
// plumtwiggle-sim: plays the game headless from a script, see docs/runner.md.

#include "ContentLocation.h"
#include "GameLaunch.h"
#include "GameScreens.h"
#include "Runner.h"
#include "RunnerCommandLine.h"
#include "crosspromo/Promotion.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    std::string error;
    const auto line = host::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                             host::defaultContentDir(), error);
    if (!line) {
        std::cerr << "plumtwiggle-sim: " << error << "\n" << host::usageText();
        return host::kExitScriptError;
    }
    if (line->help) {
        std::cout << host::usageText();
        return 0;
    }
    // No feed unless one is given, so that runs never depend on a network.
    Promotion::instance()->setFeedBase(line->options.feedUrl);
    if (line->checkContent)
        return host::checkContent(line->options.contentDir, host::gameScreens(), std::cout,
                                  std::cerr);
    if (line->roomNeeds)
        return host::printRoomNeeds(line->options.contentDir, std::cout, std::cerr);

    std::ifstream scriptFile;
    std::istream* script = &std::cin;
    std::string scriptName = "<stdin>";
    if (line->script != "-") {
        scriptFile.open(line->script);
        if (!scriptFile) {
            std::cerr << "plumtwiggle-sim: cannot read the script \"" << line->script << "\"\n";
            return host::kExitScriptError;
        }
        script = &scriptFile;
        scriptName = line->script;
    }
    std::ofstream logFile;
    std::ostream* log = &std::cout;
    if (line->log != "-") {
        logFile.open(line->log, std::ios::binary | std::ios::trunc);
        if (!logFile) {
            std::cerr << "plumtwiggle-sim: cannot write the log \"" << line->log << "\"\n";
            return host::kExitScriptError;
        }
        log = &logFile;
    }

    host::Runner runner(line->options, host::launchGame);
    runner.setJavaHandler(host::deliverJavaMessage);
    return runner.run(*script, scriptName, *log, std::cerr);
}
