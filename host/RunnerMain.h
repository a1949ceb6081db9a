// SPDX-License-Identifier: MIT
#pragma once
// plumtwiggle-sim's whole program: its command line in, its exit status out. The runner's
// program and the web page's scripted mode both run it.

#include <string>
#include <vector>

namespace host {

// Plays or checks as the arguments after the program's name ask; the log and the messages
// go to the files and streams they name.
int runnerMain(const std::vector<std::string>& args);

} // namespace host
