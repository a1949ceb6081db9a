// SPDX-License-Identifier: MIT
// plumtwiggle: the desktop player, on the SDL2 backend (desktop::play opens it); the headless
// runner (sim/main.cpp) plays on its own headless one.

#include "ContentLocation.h"
#include "Player.h"

#include <iostream>

int main(int argc, char** argv) {
    std::string error;
    const auto options = desktop::parsePlayerCommandLine(
        std::vector<std::string>(argv + 1, argv + argc), host::defaultContentDir(), error);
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
