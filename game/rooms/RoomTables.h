// SPDX-License-Identifier: MIT
#pragma once
// Rows that several rooms' tables share: the entry's panel and first invitation, the first
// basket of loose things, a tool taken from the panel, the painting brush that comes in after the
// spider, and the two characters' talking loop.

#include "rooms/Beats.h"
#include "rooms/ItemGroup.h"
#include "rooms/TapStep.h"
#include "rooms/ToolStep.h"

#include <string>

namespace rooms {

// After the start prompt: the panel comes ("btnsCome"), 1.3 s later "btn1" is invited
// ("btnAni1") and available, and the bins prompt is said.
Beats panelEntry();

// "btn1": the basket comes in and, 1 s later, the loose things ("items") are invited.
TapStep::Rules basketButton();
// The four loose things "item1" to "item4", shown when picked, dropped into "basket".
ItemGroup::Rules looseItems(engine::Vec2 hint, Beats closing);
// The second basket, as the bedroom and the dining room fill it: `prefix`1 to 4 into
// "basket_0", each dropped by "<prefix>Move" and invited by "<prefix>Ani".
ItemGroup::Rules secondBasket(std::string id, const std::string& prefix, Beats closing);

// A tool of the panel's button `button`: picked from it, and when let go back to it, the
// button inviting again ("btnAni" + button); `completion` follows its move to rest.
ToolStep::Rules panelTool(std::string id, std::string tool, int button, engine::Vec2 hint,
                          std::string target, std::string scrubSound, std::string particle,
                          ToolStep::Change change, engine::Vec2 rest, Beats completion);

// The painting brush of rooms 2 to 4, lying below the room until the spider is gone: taken, it
// stops pulsing and shrinks a little; let go, it waits at (360, 71) and pulses again.
ToolStep::Rules paintBrush(engine::Vec2 hint, std::string target, ToolStep::Change change,
                           Beats completion);

// After the spider: the panel goes and the painting brush comes in, pulsing, available.
Beats paintBrushComesIn();

// Characters 1 and 2 talk in turn: 1 s, then one gesture each, 3.333 s, the other two, 2.333 s.
Beats talkingPair();

} // namespace rooms
