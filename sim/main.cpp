// SPDX-License-Identifier: MIT
// plumtwiggle-sim: plays the game headless from a script, see docs/runner.md. The program is
// the host layer's (host/RunnerMain.h), which the web page's scripted mode runs too.

#include "RunnerMain.h"

int main(int argc, char** argv) {
    return host::runnerMain(std::vector<std::string>(argv + 1, argv + argc));
}
