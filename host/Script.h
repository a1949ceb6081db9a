// SPDX-License-Identifier: MIT
#pragma once
// The runner's script language: one command a line, see docs/runner.md.

#include "engine/Events.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class Op {
    Advance,
    Down,
    Move,
    Up,
    Cancel,
    Tap,
    TapNode,
    Drag,
    DragNode,
    DownNode,
    MoveNode,
    UpNode,
    WaitNetwork,
    Key,
    Background,
    Foreground,
    Java,
    DumpTree,
    DumpSettings,
};

// A node path: names separated by '/'.
using NodePath = std::vector<std::string>;

struct Command {
    Op op = Op::Advance;
    std::string text;            // the line without its comment, for messages
    std::vector<double> numbers; // seconds, or coordinates in the order written
    std::vector<NodePath> paths; // tap-node, drag-node, dump-tree
    int moves = 0;               // drag, drag-node, move-node
    engine::KeyCode key = engine::KeyCode::Back;
    std::string name; // java
    std::string json; // java, "" when no parameters were given
};

// A parsed line: a command, nothing (blank or comment), or what is wrong with it.
struct ParsedLine {
    std::optional<Command> command;
    std::string error; // "advance: expected a number of seconds, got \"abc\""
    bool ok() const { return error.empty(); }
};

ParsedLine parseLine(std::string_view line);

// "a/b/c" as text again.
std::string joinPath(const NodePath& path, std::size_t count = static_cast<std::size_t>(-1));

} // namespace host
