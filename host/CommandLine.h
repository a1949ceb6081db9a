// SPDX-License-Identifier: MIT
#pragma once
// The programs' command lines (plumtwiggle-sim and plumtwiggle): each program lists its options
// in a table, and one parser reads them all by the same rules and with the same errors. The
// options both programs take are defined here once.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

// One option of a program: its name, what it takes, its usage text and where it stores.
struct Option {
    std::string name;      // "--content"
    std::string valueName; // after the name in the usage: "DIR", "S FILE"; "" for a switch
    std::string expected;  // what the "expected ..." error of a missing value asks for
    std::string help;      // its usage text, '\n' between the lines
    int valueCount = 0;    // how many arguments after the name are its values
    // Stores the values (valueCount of them, none empty); false, with `error` set ("--room:
    // expected ..., got ..."), when one is not what the option takes.
    std::function<bool(const std::vector<std::string>& values, std::string& error)> store;
};

// A switch that sets `target` to `value`.
Option switchOption(std::string name, std::string help, bool& target, bool value = true);
// An option whose one value is stored as given.
Option textOption(std::string name, std::string valueName, std::string expected, std::string help,
                  std::string& target);

// The options both programs take. Where the programs say different things about one, the
// program gives its usage text.
Option contentOption(std::string& dir);
Option writableOption(std::string& dir, std::string help);
Option feedOption(std::string& url);
Option roomOption(int& room, std::string help);
Option logOption(std::string& file, std::string help);
// The runner reads a script from standard input ("-"); the player only from a file.
enum class ScriptFrom { FileOrStandardInput, File };
Option scriptOption(std::string& file, ScriptFrom from, std::string help);

struct ParsedOptions {
    bool help = false;              // --help or -h, anywhere
    std::vector<std::string> given; // the options given, in their order
};

// Reads `args` (those after the program's name) by `options`. Nothing, with `error` set, on the
// first usage error: an unknown option, an argument that is no option's, an option given twice,
// a missing or empty value, a value the option refuses.
std::optional<ParsedOptions> parseOptions(const std::vector<Option>& options,
                                          const std::vector<std::string>& args, std::string& error);

// The usage's lines for `options`, in their order: each name with what it takes, and its usage
// text beside it from the 20th column (below it when the name is longer).
std::string optionsHelp(const std::vector<Option>& options);

// What a program's manual page (section 6) says around its option table. The usage's own parts
// are the same text as --help prints.
struct ManualPage {
    std::string program; // "plumtwiggle-sim"
    // The usage before the options' lines: its forms ("usage: NAME ...", each further form on
    // a line of its own, continuations indented), then one line saying what the program does.
    std::string usageHead;
    std::string description; // paragraphs, an empty line between them
    std::string exitStatus;  // the usage's "Exit status: ..." sentence
    std::vector<std::pair<std::string, std::string>> files;       // a path and what it holds
    std::vector<std::pair<std::string, std::string>> environment; // a variable and its use
    std::vector<std::string> seeAlso;                             // "plumtwiggle(6)"
};

// The page's OPTIONS section in roff (the man macros): each option of `options`, in their
// order, with what it takes and its usage text.
std::string optionsManual(const std::vector<Option>& options);
// The whole page in roff: NAME and SYNOPSIS from the usage head, DESCRIPTION, OPTIONS (and
// --help), EXIT STATUS, FILES, ENVIRONMENT, SEE ALSO. `footer` names the release
// ("Plumtwiggle 1.0.0"), `date` its date.
std::string manualPage(const ManualPage& page, const std::vector<Option>& options,
                       const std::string& footer, const std::string& date);

// `--content`'s error when `dir` is not a directory; "" when it is one.
std::string contentDirectoryProblem(const std::string& dir);

// The room `--room` names: a number of the game's room registry; nothing, with `error` set, for
// anything else.
std::optional<int> parseRoomNumber(const std::string& text, std::string& error);
// The registry's rooms as the usage lists them: "1 kitchen, 2 bedroom, ...".
std::string roomNames();

} // namespace host
