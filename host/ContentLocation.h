// SPDX-License-Identifier: MIT
#pragma once
// Where the runner and the player find the game's content when --content is not given.

#include <string>

namespace host {

// The content installed beside the running program (<prefix>/share/plumtwiggle/content for
// <prefix>/bin/PROGRAM), else the source tree's content/ for a program run from its build tree.
// When neither is there, the installed place, so that the error names where it should be.
std::string defaultContentDir();

} // namespace host
