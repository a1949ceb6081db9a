// SPDX-License-Identifier: MIT
#include "Script.h"

#include "engine/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <jansson.h>

namespace host {

namespace {

// Bounds keep frame counts and float conversions well defined.
constexpr double kMaxSeconds = 1e6;
// Applies to the magnitude, so -1000000 passes and 1000001 does not. A float still resolves
// sixteenths just below this bound.
constexpr double kMaxCoordinate = 1e6;
// Inclusive, and 0 is accepted too.
constexpr int kMaxMoves = 100000;

// `Paths` takes every remaining token, none included.
enum class Arg { Seconds, OptionalTimeout, Coordinate, Path, Paths, Moves, Key };

struct Parameter {
    Arg kind;
    const char* name; // as the usage shows it
};

// One command's grammar. The order of `args` is the order in which tokens are read and stored, so
// drag leaves X1, Y1, X2, Y2 in Command::numbers, with N apart in Command::moves.
struct Syntax {
    const char* word;
    Op op;
    std::vector<Parameter> args;
};

// The order here is the order in which an unknown command's message lists the words. An
// OptionalTimeout or Paths parameter must come last in its row, because parseLine can stop reading
// parameters there.
const std::vector<Syntax>& commandTable() {
    static const std::vector<Syntax> table = {
        {"advance", Op::Advance, {{Arg::Seconds, "S"}}},
        {"down", Op::Down, {{Arg::Coordinate, "X"}, {Arg::Coordinate, "Y"}}},
        {"move", Op::Move, {{Arg::Coordinate, "X"}, {Arg::Coordinate, "Y"}}},
        {"up", Op::Up, {{Arg::Coordinate, "X"}, {Arg::Coordinate, "Y"}}},
        {"cancel", Op::Cancel, {{Arg::Coordinate, "X"}, {Arg::Coordinate, "Y"}}},
        {"tap", Op::Tap, {{Arg::Coordinate, "X"}, {Arg::Coordinate, "Y"}}},
        {"tap-node", Op::TapNode, {{Arg::Path, "PATH"}}},
        {"drag",
         Op::Drag,
         {{Arg::Coordinate, "X1"},
          {Arg::Coordinate, "Y1"},
          {Arg::Coordinate, "X2"},
          {Arg::Coordinate, "Y2"},
          {Arg::Moves, "N"}}},
        {"drag-node", Op::DragNode, {{Arg::Path, "FROM"}, {Arg::Path, "TO"}, {Arg::Moves, "N"}}},
        {"down-node", Op::DownNode, {{Arg::Path, "PATH"}}},
        {"move-node", Op::MoveNode, {{Arg::Path, "PATH"}, {Arg::Moves, "N"}}},
        {"up-node", Op::UpNode, {{Arg::Path, "PATH"}}},
        {"wait-network", Op::WaitNetwork, {{Arg::OptionalTimeout, "[S]"}}},
        {"key", Op::Key, {{Arg::Key, "back|backspace"}}},
        {"background", Op::Background, {}},
        {"foreground", Op::Foreground, {}},
        {"java", Op::Java, {}}, // parsed on its own: the parameters are the rest of the line
        {"dump-tree", Op::DumpTree, {{Arg::Paths, "[PATH...]"}}},
        {"dump-settings", Op::DumpSettings, {}},
    };
    return table;
}

// Counting '\r' as blank lets scripts with Windows line ends parse like any others.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// '#' starts a comment, except inside a double-quoted string (java parameters may hold one).
std::string_view stripComment(std::string_view line) {
    // In `java note {"id":"#1"} # later` only the second '#' cuts the line. The backslash case
    // skips the escaped character, so \" does not end the string. A quote left open keeps
    // everything after it, '#' included.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '\\')
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == '#' && !quoted)
            return line.substr(0, i);
    }
    return line;
}

// Splits off the first token; `rest` keeps what follows it.
std::string_view nextToken(std::string_view& rest) {
    // An empty token means nothing was left. From "10 20" the token is "10" and `rest` becomes
    // "20", already trimmed, so callers can test rest.empty() to find the end of the line.
    rest = trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    const std::string_view token = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return token;
}

std::string inQuotes(std::string_view s) {
    return std::string("\"").append(s).append("\"");
}

bool parseNumber(std::string_view token, double& out) {
    const auto read = engine::readDouble(token);
    // NaN has to be refused here, because it would pass the range tests in readArg: both value < 0
    // and value > kMaxSeconds are false for it.
    if (!read || !std::isfinite(*read))
        return false;
    out = *read;
    return true;
}

// Joins the parameter names with spaces, "FROM TO N" for drag-node. It is empty for a command
// without parameters, which parseLine words as "no arguments".
std::string usageOf(const Syntax& syntax) {
    std::string usage;
    for (const auto& arg : syntax.args)
        usage += (usage.empty() ? "" : " ") + std::string(arg.name);
    return usage;
}

// What an argument must be, for messages.
std::string expectedFor(const Parameter& arg) {
    switch (arg.kind) {
    case Arg::Seconds:
        return "a number of seconds";
    case Arg::OptionalTimeout:
        return "a number of seconds greater than 0";
    case Arg::Coordinate:
        return "a number for " + std::string(arg.name);
    case Arg::Moves:
        return "a whole number of moves for " + std::string(arg.name);
    case Arg::Path:
        return "a node path (names separated by /) for " + std::string(arg.name);
    case Arg::Paths:
        return "node paths (names separated by /)";
    case Arg::Key:
        return "back or backspace";
    }
    return "an argument";
}

// Reads one argument into `command`; false when the token does not fit.
bool readArg(const Parameter& arg, std::string_view token, Command& command) {
    double value = 0;
    switch (arg.kind) {
    case Arg::Seconds:
    case Arg::OptionalTimeout:
        // Zero is fine for advance but not as the timeout of wait-network.
        if (!parseNumber(token, value) || value < 0 || value > kMaxSeconds ||
            (arg.kind == Arg::OptionalTimeout && value == 0))
            return false;
        command.numbers.push_back(value);
        return true;
    case Arg::Coordinate:
        if (!parseNumber(token, value) || std::fabs(value) > kMaxCoordinate)
            return false;
        command.numbers.push_back(value);
        return true;
    case Arg::Moves: {
        int n = 0;
        const char* last = token.data() + token.size();
        const auto [ptr, ec] = std::from_chars(token.data(), last, n);
        // The whole token has to be consumed, so "3x" and "1.5" fail, and so does "+3", since
        // from_chars takes no plus sign. A number too large for int is reported through ec.
        if (ec != std::errc() || ptr != last || n < 0 || n > kMaxMoves)
            return false;
        command.moves = n;
        return true;
    }
    case Arg::Path:
    case Arg::Paths: {
        NodePath path;
        std::size_t start = 0;
        while (true) {
            const std::size_t slash = token.find('/', start);
            // Without another slash the count is huge and substr clamps it to the end of the
            // token. "room/shelf/cup" gives three names.
            path.emplace_back(token.substr(start, slash - start));
            // Refuses an empty name, so "/a", "a/" and "a//b" all fail.
            if (path.back().empty())
                return false;
            if (slash == std::string_view::npos)
                break;
            start = slash + 1;
        }
        // Each path is appended, so drag-node leaves FROM first and TO second.
        command.paths.push_back(std::move(path));
        return true;
    }
    case Arg::Key:
        if (token != "back" && token != "backspace")
            return false;
        command.key = token == "back" ? engine::KeyCode::Back : engine::KeyCode::Backspace;
        return true;
    }
    return false;
}

// Leaves `command` as ParsedLine's default, so only the error is filled in.
ParsedLine fail(std::string message) {
    ParsedLine parsed;
    parsed.error = std::move(message);
    return parsed;
}

// Takes NAME as one token and all that follows as a single JSON text, which may therefore hold
// spaces. The JSON is optional; without it command.json is left unset.
ParsedLine parseJava(std::string_view rest, Command command) {
    const std::string_view name = nextToken(rest);
    if (name.empty())
        return fail("java: expected a message name (java NAME [JSON])");
    command.name = name;
    if (!rest.empty()) {
        json_error_t error;
        // The length is passed because the view need not end in a null character. JSON_DECODE_ANY
        // also admits a bare number or string, where jansson would otherwise want an object or
        // array.
        json_t* json = json_loadb(rest.data(), rest.size(), JSON_DECODE_ANY, &error);
        if (!json)
            return fail("java: expected JSON parameters, got " + inQuotes(rest) + " (line " +
                        std::to_string(error.line) + ", column " + std::to_string(error.column) +
                        ": " + error.text + ")");
        // The parsed tree only proves the text valid; the command carries the text as written.
        json_decref(json);
        command.json = rest;
    }
    ParsedLine parsed;
    parsed.command = std::move(command);
    return parsed;
}

} // namespace

// Parses one script line with three outcomes: a blank or comment-only line gives a default
// ParsedLine, a bad one gives an error message, and a good one gives a command. The first word
// picks a row of commandTable(), whose parameters then consume the tokens from left to right, and
// nothing may remain at the end.
ParsedLine parseLine(std::string_view line) {
    std::string_view rest = trim(stripComment(line));
    if (rest.empty())
        return {};
    Command command;
    // Taken before the word is split off, so it holds the full command without its comment or
    // outer blanks.
    command.text = rest;
    const std::string_view word = nextToken(rest);
    const auto& table = commandTable();
    const auto syntax =
        std::find_if(table.begin(), table.end(), [&](const Syntax& s) { return word == s.word; });
    if (syntax == table.end()) {
        std::string known;
        for (std::size_t k = 0; k < table.size(); ++k)
            known += std::string(k == 0                  ? ""
                                 : k + 1 == table.size() ? " or "
                                                         : ", ") +
                     table[k].word;
        return fail("unknown command " + inQuotes(word) + " (expected " + known + ")");
    }
    command.op = syntax->op;
    // Leaves before the general loop, which would refuse NAME as an extra argument because java's
    // row lists no parameters.
    if (syntax->op == Op::Java)
        return parseJava(rest, std::move(command));

    const std::string prefix = std::string(syntax->word) + ": ";
    for (const auto& arg : syntax->args) {
        if (arg.kind == Arg::Paths) {
            // Each token becomes one more path. With no tokens the loop does nothing and dump-tree
            // gets an empty list.
            while (!rest.empty()) {
                const std::string_view token = nextToken(rest);
                if (!readArg(arg, token, command))
                    return fail(prefix + "expected " + expectedFor(arg) + ", got " +
                                inQuotes(token));
            }
            break;
        }
        const std::string_view token = nextToken(rest);
        if (token.empty()) {
            // A plain "wait-network" is valid and leaves command.numbers empty, which tells it
            // apart from one with a timeout.
            if (arg.kind == Arg::OptionalTimeout)
                break;
            return fail(prefix + "expected " + expectedFor(arg) + ", got nothing");
        }
        if (!readArg(arg, token, command))
            return fail(prefix + "expected " + expectedFor(arg) + ", got " + inQuotes(token));
    }
    // Reports only the first leftover token: "tap 10 20 30 40" gives `tap: expected X Y, got an
    // extra argument "30"`.
    if (!rest.empty()) {
        const std::string usage = usageOf(*syntax);
        return fail(prefix + "expected " + (usage.empty() ? "no arguments" : usage) +
                    ", got an extra argument " + inQuotes(nextToken(rest)));
    }
    ParsedLine parsed;
    parsed.command = std::move(command);
    return parsed;
}

// Joins at most the first `count` names: {"room", "shelf", "cup"} with 2 gives "room/shelf". A
// count beyond the path's length gives the whole path, and 0 gives an empty text.
std::string joinPath(const NodePath& path, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < path.size() && i < count; ++i)
        text += (i ? "/" : "") + path[i];
    return text;
}

} // namespace host
