// SPDX-License-Identifier: MIT
#pragma once
// The game's screens for the content check, and what each room's table asks of its content,
// for the content tools (plumtwiggle-sim --check-content and --room-needs, docs/runner.md).

#include "ContentCheck.h"

#include <iosfwd>
#include <string>

namespace host {

// The game's launch, then every screen and popup, each once: the first-run screen, the splash,
// the main menu, the room selection, the four rooms and the popups.
GameScreens gameScreens();

// Builds each room once and writes, as one JSON document on `out`, the files, nodes, particles
// and animations its table names, with every problem met on the way. The status is
// checkContent's.
int printRoomNeeds(const std::string& contentDir, std::ostream& out, std::ostream& errors);

} // namespace host
