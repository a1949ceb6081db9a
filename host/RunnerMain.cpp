// SPDX-License-Identifier: MIT
#include "RunnerMain.h"

#include "ContentLocation.h"
#include "GameLaunch.h"
#include "GameScreens.h"
#include "Runner.h"
#include "RunnerCommandLine.h"
#include "crosspromo/Promotion.h"

#include <fstream>
#include <iostream>

namespace host {

// Runs the whole program: reads the arguments, then either prints help, checks the content, or
// plays a script and returns the run's status. A usage error, an unreadable script or an
// unwritable log ends it with kExitScriptError before a Runner exists.
int runnerMain(const std::vector<std::string>& args) {
    std::string error;
    const auto line = parseCommandLine(args, defaultContentDir(), error);
    if (!line) {
        std::cerr << "plumtwiggle-sim: " << error << "\n" << usageText();
        return kExitScriptError;
    }
    if (line->help) {
        std::cout << usageText();
        return 0;
    }
    // No feed unless one is given, so that runs never depend on a network.
    Promotion::instance()->setFeedBase(line->options.feedUrl);
    // Both checks return here, before any script or log is opened.
    if (line->checkContent)
        return checkContent(line->options.contentDir, gameScreens(), std::cout, std::cerr);
    if (line->roomNeeds)
        return printRoomNeeds(line->options.contentDir, std::cout, std::cerr);

    std::ifstream scriptFile;
    std::istream* script = &std::cin;
    std::string scriptName = "<stdin>";
    if (line->script != "-") {
        scriptFile.open(line->script);
        if (!scriptFile) {
            std::cerr << "plumtwiggle-sim: cannot read the script \"" << line->script << "\"\n";
            return kExitScriptError;
        }
        script = &scriptFile;
        scriptName = line->script;
    }
    std::ofstream logFile;
    std::ostream* log = &std::cout;
    if (line->log != "-") {
        // Opened after the script, so an unreadable script leaves an earlier log intact. Binary
        // mode keeps line ends the same on every platform, so logs can be compared byte for byte.
        logFile.open(line->log, std::ios::binary | std::ios::trunc);
        if (!logFile) {
            std::cerr << "plumtwiggle-sim: cannot write the log \"" << line->log << "\"\n";
            return kExitScriptError;
        }
        log = &logFile;
    }

    // Declared after the two file streams, so it is destroyed before them.
    Runner runner(line->options, launchGame);
    // Has to be set before run(): without a handler, a java command stops the run.
    runner.setJavaHandler(deliverJavaMessage);
    return runner.run(*script, scriptName, *log, std::cerr);
}

} // namespace host
