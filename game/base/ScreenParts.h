// SPDX-License-Identifier: MIT
#pragma once
// The small pieces screens and popups are set up from alike: scene files and their timelines,
// characters, delayed calls and stored-flag polls, and a popup's touch and menu handling.

#include "base/SettingsKeys.h"
#include "engine/Events.h"
#include "engine/Ref.h"
#include "engine/Types.h"

#include <functional>
#include <string>

namespace engine {
class Action;
class FiniteTimeAction;
class Menu;
class Node;
class Sprite;
class Timeline;
} // namespace engine

namespace screen {

// An action that calls `fn` after `seconds`.
engine::FiniteTimeAction* after(double seconds, std::function<void()> fn);
// Checks the stored bool `key` now and then every 2 s until it is true: `waiting` at each check
// that finds it false, `done` once it is true. The checks are actions of `owner`, so the poll
// ends with the owner.
void whenSet(engine::Node* owner, keys::Key<bool> key, std::function<void()> done,
             std::function<void()> waiting = {});

// `name` under `parent`; none without a parent.
engine::Node* child(engine::Node* parent, const std::string& name);
// A picture added to `parent` at `at` (its centre), drawn at local z `z`.
engine::Sprite* addSprite(engine::Node* parent, const std::string& picture, engine::Vec2 at, int z);
// A scene file's root centred on the 960 × 640 design area.
engine::Node* centred(const std::string& file);
// A timeline of `file` run on `node`. None without a node: only the node would hold it past
// the frame.
engine::Timeline* runTimeline(engine::Node* node, const std::string& file);
// The same, held at its first frame.
engine::Timeline* heldTimeline(engine::Node* node, const std::string& file);
// Plays `animation` when there is a timeline.
void play(engine::Timeline* timeline, const std::string& animation, bool loop);

// A character of its own scene file: one timeline breathing forever and one for its gestures,
// which is returned (none without a node).
engine::Timeline* animateCharacter(engine::Node* character, const std::string& file);
// The two characters' gestures forever: after 1 s the first plays "ani1" and the second
// "ani2", 3.333 s later the other way round, then 2.333 s of rest.
engine::Action* gestureLoop(engine::Timeline* first, engine::Timeline* second);

// A popup's touch listener on `owner`: it swallows what it claims, and `began` decides.
engine::RefPtr<engine::TouchListener>
swallowTouches(engine::Node* owner, std::function<bool(const engine::Touch&)> began);
// The host screen's menu, when one is given, off and out of sight under the popup.
void hideHostMenu(engine::Menu* menu);

} // namespace screen
