#include "CommandLine.h"

#include "app/RoomRegistry.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace host {

namespace {

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

// Where the usage texts begin: two spaces, the name and its value, two spaces at least.
constexpr std::size_t kHelpColumn = 19;

} // namespace

Option switchOption(std::string name, std::string help, bool& target, bool value) {
    return {std::move(name),
            "",
            "",
            std::move(help),
            0,
            [&target, value](const std::vector<std::string>&, std::string&) {
                target = value;
                return true;
            }};
}

Option textOption(std::string name, std::string valueName, std::string expected, std::string help,
                  std::string& target) {
    return {std::move(name),
            std::move(valueName),
            std::move(expected),
            std::move(help),
            1,
            [&target](const std::vector<std::string>& values, std::string&) {
                target = values[0];
                return true;
            }};
}

Option contentOption(std::string& dir) {
    return textOption("--content", "DIR", "a directory",
                      "the game's content (default: the installed content, or the source\n"
                      "tree's content/ when run from the build tree)",
                      dir);
}

Option writableOption(std::string& dir, std::string help) {
    return textOption("--writable", "DIR", "a directory", std::move(help), dir);
}

Option feedOption(std::string& url) {
    return textOption("--feed", "URL", "an address", "the address of the game's feed", url);
}

Option roomOption(int& room, std::string help) {
    return {"--room",
            "N",
            "a room number from " + roomNumberRange(),
            std::move(help) + "\n(" + roomNames() + ")",
            1,
            [&room](const std::vector<std::string>& values, std::string& error) {
                const auto number = parseRoomNumber(values[0], error);
                if (number)
                    room = *number;
                return number.has_value();
            }};
}

Option logOption(std::string& file, std::string help) {
    return textOption("--log", "FILE|-", "a file or -", std::move(help), file);
}

Option scriptOption(std::string& file, ScriptFrom from, std::string help) {
    const bool standardInput = from == ScriptFrom::FileOrStandardInput;
    return textOption("--script", standardInput ? "FILE|-" : "FILE",
                      standardInput ? "a file or -" : "a file", std::move(help), file);
}

std::optional<ParsedOptions> parseOptions(const std::vector<Option>& options,
                                          const std::vector<std::string>& args,
                                          std::string& error) {
    ParsedOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
            continue;
        }
        if (std::find(parsed.given.begin(), parsed.given.end(), arg) != parsed.given.end()) {
            error = arg + " is given twice";
            return std::nullopt;
        }
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const Option& o) { return o.name == arg; });
        if (option == options.end()) {
            error = arg.rfind("-", 0) == 0 ? "unknown option " + inQuotes(arg)
                                           : "unexpected argument " + inQuotes(arg);
            return std::nullopt;
        }
        const auto count = static_cast<std::size_t>(option->valueCount);
        const auto first = args.begin() + static_cast<std::ptrdiff_t>(i) + 1;
        if (args.size() - i - 1 < count ||
            std::any_of(first, first + static_cast<std::ptrdiff_t>(count),
                        [](const std::string& value) { return value.empty(); })) {
            error = arg + ": expected " + option->expected;
            return std::nullopt;
        }
        if (!option->store(
                std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(count)), error))
            return std::nullopt;
        parsed.given.push_back(arg);
        i += count;
    }
    return parsed;
}

std::string optionsHelp(const std::vector<Option>& options) {
    std::string text;
    for (const Option& option : options) {
        std::string label = "  " + option.name;
        if (!option.valueName.empty())
            label += " " + option.valueName;
        text += label;
        if (label.size() + 2 > kHelpColumn)
            text += "\n" + std::string(kHelpColumn, ' ');
        else
            text += std::string(kHelpColumn - label.size(), ' ');
        for (const char c : option.help)
            text += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
        text += "\n";
    }
    return text;
}

std::string contentDirectoryProblem(const std::string& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec))
        return {};
    return "--content: no such directory " + inQuotes(dir);
}

std::optional<int> parseRoomNumber(const std::string& text, std::string& error) {
    // Digits only, no sign, no leading zero: what the usage shows, nothing else.
    const bool digits =
        !text.empty() && text.size() <= 3 && text[0] != '0' &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || !findRoom(std::stoi(text))) {
        error =
            "--room: expected a room number from " + roomNumberRange() + ", got " + inQuotes(text);
        return std::nullopt;
    }
    return std::stoi(text);
}

std::string roomNames() {
    std::string names;
    for (const RoomEntry& room : roomRegistry())
        names += (names.empty() ? "" : ", ") + std::to_string(room.number) + " " + room.name;
    return names;
}

} // namespace host
