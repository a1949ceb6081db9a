// plumtwiggle: the desktop player. This file picks the SDL2 backend; the headless runner
// (sim/main.cpp) picks the headless one.

#include "ContentLocation.h"
#include "Player.h"

#include <iostream>

int main(int argc, char** argv) {
    std::string error;
    const auto options = desktop::parsePlayerCommandLine(
        std::vector<std::string>(argv + 1, argv + argc), sim::defaultContentDir(), error);
    if (!options) {
        std::cerr << "plumtwiggle: " << error << "\n" << desktop::playerUsageText();
        return 2;
    }
    if (options->help) {
        std::cout << desktop::playerUsageText();
        return 0;
    }
    return desktop::play(*options, PT_FONT_FILE);
}
