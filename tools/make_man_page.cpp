// SPDX-License-Identifier: MIT
// Writes a program's manual page (section 6) from its option table and usage, the same text as
// its --help; the build runs it for the pages it installs (packaging/CMakeLists.txt).
//   make_man_page plumtwiggle|plumtwiggle-sim FOOTER DATE OUTPUT

#include "Player.h"
#include "RunnerCommandLine.h"

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: make_man_page plumtwiggle|plumtwiggle-sim FOOTER DATE OUTPUT\n";
        return 2;
    }
    const std::string program = argv[1];
    std::string page;
    if (program == "plumtwiggle") {
        desktop::PlayerOptions unused;
        page = host::manualPage(desktop::playerManualPage(), desktop::playerOptions(unused),
                                argv[2], argv[3]);
    } else if (program == "plumtwiggle-sim") {
        host::CommandLine unused;
        page = host::manualPage(host::runnerManualPage(), host::runnerOptions(unused), argv[2],
                                argv[3]);
    } else {
        std::cerr << "make_man_page: no manual page for \"" << program
                  << "\" (expected plumtwiggle or plumtwiggle-sim)\n";
        return 2;
    }
    std::ofstream out(argv[4], std::ios::binary);
    out << page;
    out.close();
    if (!out) {
        std::cerr << "make_man_page: cannot write \"" << argv[4] << "\"\n";
        return 1;
    }
    return 0;
}
