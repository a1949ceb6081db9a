// SPDX-License-Identifier: MIT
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

// The stored function keeps a reference to `target`, as those of the other options here do, so the
// variable must outlive the option table.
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
                // values[0] exists because valueCount is 1 and parseOptions() calls `store` only
                // with that many values, none of them empty.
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
                // `room` is written only for a number that was accepted, so a refused value leaves
                // the caller's default in place, with `error` filled by parseRoomNumber().
                if (number)
                    room = *number;
                return number.has_value();
            }};
}

Option logOption(std::string& file, std::string help) {
    return textOption("--log", "FILE|-", "a file or -", std::move(help), file);
}

// `from` changes only the texts of the usage and of the error. A "-" is stored like any other
// value in both cases, so telling it from a file name is left to the caller.
Option scriptOption(std::string& file, ScriptFrom from, std::string help) {
    const bool standardInput = from == ScriptFrom::FileOrStandardInput;
    return textOption("--script", standardInput ? "FILE|-" : "FILE",
                      standardInput ? "a file or -" : "a file", std::move(help), file);
}

// Each option stores its values as soon as it is reached, so when a later argument fails, the
// targets of the earlier options have already changed. A caller that gets nothing back should not
// count on their defaults.
std::optional<ParsedOptions> parseOptions(const std::vector<Option>& options,
                                          const std::vector<std::string>& args,
                                          std::string& error) {
    ParsedOptions parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Tested before the search for repeats and not added to `given`, so help may be asked for
        // twice. Reading goes on after it, and a later bad argument is still an error. Only an
        // argument in an option's place counts: in "--log --help" the second word is the value of
        // --log.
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
            // A search from position 0 backwards can match only at the start, so this asks whether
            // the argument begins with "-". An empty argument does not and is reported as
            // unexpected.
            error = arg.rfind("-", 0) == 0 ? "unknown option " + inQuotes(arg)
                                           : "unexpected argument " + inQuotes(arg);
            return std::nullopt;
        }
        const auto count = static_cast<std::size_t>(option->valueCount);
        const auto first = args.begin() + static_cast<std::ptrdiff_t>(i) + 1;
        // The count is compared first because the range below may be formed only when that many
        // arguments are left. With "--log" as the last of three, i is 2 and 3 - 2 - 1 = 0 is less
        // than 1. The subtraction cannot wrap, as i is below the size.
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
        // Steps over the values, so they are not read as options themselves; the loop's own
        // increment steps over the name.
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
        // Two spaces at least must separate the label from its text, so the longest label that
        // fits has 17 characters. "  --content DIR" has 15 and gets 4 spaces; one of 18 puts its
        // text on the next line, at the same column.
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

namespace {

// Plain ASCII ranges, so the answer does not depend on the locale, and the bytes of a non-ASCII
// UTF-8 character are not word characters.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Literal text for roff: a backslash is the escape character, and minus signs are written as
// such so that what a reader copies from the page works in a shell.
std::string roffLiteral(const std::string& text) {
    std::string out;
    for (const char c : text)
        out += c == '\\' ? "\\e" : c == '-' ? "\\-" : std::string(1, c);
    return out;
}

// How roffText() sets a word that is not an option: left upright in Prose, taken for a value in
// Usage.
enum class Words { Prose, Usage };

// Whether the text around `at` (up to the spaces either side) is a file name or a path
// ("plumtwiggle-YYYY-MM-DD.png", "settings-before-reset-2"): its hyphens are then minus signs,
// where a line does not break.
bool inFileName(const std::string& text, std::size_t at) {
    const std::size_t space = text.find_last_of(" \n", at);
    const std::size_t begin = space == std::string::npos ? 0 : space + 1;
    const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
    const std::string run = text.substr(begin, end - begin);
    // A slash, a digit or a dot with a word character after it marks the run. "a.png" qualifies by
    // its dot; in "read-only." the dot ends the sentence, so that hyphen stays one where a line
    // may break.
    for (std::size_t i = 0; i < run.size(); ++i)
        if (run[i] == '/' || (run[i] >= '0' && run[i] <= '9') ||
            (run[i] == '.' && i + 1 < run.size() && isWordChar(run[i + 1])))
            return true;
    return false;
}

// Text for roff, one input line per line of `text`: what looks like an option ("--room", a
// lone "-") is bold; in a usage every other word is a value, in italics, and a bracketed group
// does not break across lines. A line that would begin with a control character ('.' or '\'')
// stays text.
std::string roffText(const std::string& text, Words words) {
    std::string out;
    bool lineStart = true;
    int brackets = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // "\&" prints nothing but takes the first column, so roff does not read the line as a
        // request.
        if (lineStart && (c == '.' || c == '\''))
            out += "\\&";
        lineStart = c == '\n';
        const bool wordStart = i == 0 || !(isWordChar(text[i - 1]) || text[i - 1] == '-');
        if (wordStart && (isWordChar(c) || c == '-')) {
            std::size_t end = i;
            while (end < text.size() && (isWordChar(text[end]) || text[end] == '-'))
                ++end;
            const std::string word = text.substr(i, end - i);
            // In a usage, "[--log FILE|-]" gives a bold --log, an italic FILE and a bold "-", with
            // the brackets and the bar upright. A short option such as "-h" matches neither test
            // and is treated as an ordinary word.
            if (word == "-" || word.rfind("--", 0) == 0)
                out += "\\fB" + roffLiteral(word) + "\\fR";
            else if (words == Words::Usage)
                out += "\\fI" + roffLiteral(word) + "\\fR";
            else
                out += inFileName(text, i) ? roffLiteral(word) : word;
            i = end;
            continue;
        }
        brackets += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (c == '\\')
            out += "\\e";
        else if (c == ' ' && brackets > 0 && words == Words::Usage)
            out += "\\ ";
        else
            out += c;
        ++i;
    }
    return out;
}

std::string optionLabel(const Option& option) {
    return option.valueName.empty() ? option.name : option.name + " " + option.valueName;
}

// Splits at each '\n' and keeps empty lines in the middle, but a final '\n' adds none: "a\n\nb\n"
// gives "a", "" and "b". An empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = std::min(text.find('\n', begin), text.size());
        result.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return result;
}

// The usage head's forms, each on one line without "usage: " and the continuations' indent.
std::vector<std::string> usageForms(const std::string& program,
                                    const std::vector<std::string>& formLines) {
    std::vector<std::string> forms;
    for (std::string line : formLines) {
        if (line.rfind("usage: ", 0) == 0)
            line.erase(0, 7);
        line.erase(0, line.find_first_not_of(' '));
        // The space after the name matters: without it a line beginning "plumtwiggle-sim" would
        // start a new form for the program "plumtwiggle". Any other line continues the form before
        // it, and the first line starts one whatever it says.
        if (forms.empty() || line == program || line.rfind(program + " ", 0) == 0)
            forms.push_back(line);
        else
            forms.back() += " " + line;
    }
    return forms;
}

std::string upperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

std::string optionsManual(const std::vector<Option>& options) {
    std::string text = ".SH OPTIONS\n";
    // The line after ".TP" becomes the tag and what follows its indented text, so the label must
    // stay on a single line while the help may have several.
    for (const Option& option : options)
        text += ".TP\n" + roffText(optionLabel(option), Words::Usage) + "\n" +
                roffText(option.help, Words::Prose) + "\n";
    return text;
}

std::string manualPage(const ManualPage& page, const std::vector<Option>& options,
                       const std::string& footer, const std::string& date) {
    std::vector<std::string> head = lines(page.usageHead);
    // The last line of the head is taken off as the summary, and what remains goes to
    // usageForms(). A head of one line therefore leaves the synopsis empty.
    std::string summary = head.empty() ? "" : head.back();
    if (!head.empty())
        head.pop_back();
    // "Plays the game ...": the NAME line's "plays the game ..."
    if (!summary.empty() && summary[0] >= 'A' && summary[0] <= 'Z')
        summary[0] = static_cast<char>(summary[0] - 'A' + 'a');
    if (!summary.empty() && summary.back() == '.')
        summary.pop_back();

    // Escaped once for both uses; upperCase() changes only the letters a to z, so the "\-" of a
    // hyphen comes through in the title.
    const std::string program = roffLiteral(page.program);
    // After ".TH" come the title, section, date, source and manual name. ".nh" turns off
    // hyphenation and ".ad l" leaves the right margin ragged, so words are neither split nor
    // spread out.
    std::string text = ".TH " + upperCase(program) + " 6 \"" + date + "\" \"" + footer +
                       "\" \"Games\"\n.nh\n.ad l\n.SH NAME\n" + program + " \\- " +
                       roffText(summary, Words::Prose) + "\n.SH SYNOPSIS\n";
    const std::vector<std::string> forms = usageForms(page.program, head);
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const std::string& form = forms[i];
        // For a form that is the bare name, nameEnd is the form's length: the name is printed in
        // bold and no line of arguments follows.
        const std::size_t nameEnd = std::min(form.find(' '), form.size());
        text += (i == 0 ? "" : ".br\n") + std::string(".B ") +
                roffLiteral(form.substr(0, nameEnd)) + "\n";
        if (nameEnd < form.size())
            text += roffText(form.substr(nameEnd + 1), Words::Usage) + "\n";
    }
    text += ".SH DESCRIPTION\n";
    std::size_t begin = 0;
    // The last paragraph ends at the text's size, and adding 2 takes `begin` past it, which ends
    // the loop. For "A\n\nB" `begin` goes 0, 3, 6 against a size of 4. An empty description still
    // makes one pass.
    while (begin <= page.description.size()) {
        const std::size_t end =
            std::min(page.description.find("\n\n", begin), page.description.size());
        std::string paragraph = page.description.substr(begin, end - begin);
        while (!paragraph.empty() && paragraph.back() == '\n')
            paragraph.pop_back(); // an empty line in a roff paragraph is a break of its own
        text += (begin == 0 ? "" : ".PP\n") + roffText(paragraph, Words::Prose) + "\n";
        begin = end + 2;
    }
    text += optionsManual(options);
    // Written by hand because parseOptions() handles these two names itself and no Option stands
    // for them. A change to either name there must be repeated here.
    text += ".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nprint the usage and exit with status 0\n";
    std::string exitStatus = page.exitStatus;
    // The section heading already says this, so the 13 characters of the prefix are dropped.
    if (exitStatus.rfind("Exit status: ", 0) == 0)
        exitStatus.erase(0, 13);
    while (!exitStatus.empty() && exitStatus.back() == '\n')
        exitStatus.pop_back();
    text += ".SH EXIT STATUS\n" + roffText(exitStatus, Words::Prose) + "\n";
    // Shared by the two sections made of name and text pairs; with no entries the heading is left
    // out as well.
    const auto list = [&text](const char* section, const auto& entries, const char* font) {
        if (entries.empty())
            return;
        text += std::string(".SH ") + section + "\n";
        for (const auto& [name, what] : entries)
            text += std::string(".TP\n") + font + " " + roffLiteral(name) + "\n" +
                    roffText(what, Words::Prose) + "\n";
    };
    list("FILES", page.files, ".I");
    list("ENVIRONMENT", page.environment, ".B");
    if (!page.seeAlso.empty()) {
        text += ".SH SEE ALSO\n";
        for (std::size_t i = 0; i < page.seeAlso.size(); ++i) {
            const std::string& ref = page.seeAlso[i];
            const std::size_t paren = std::min(ref.find('('), ref.size());
            // ".BR" sets its arguments in bold and roman by turns and joins them without a space,
            // so "plumtwiggle(6)" is passed as "plumtwiggle (6)," with the comma in roman. The
            // last reference gets no comma.
            text += ".BR " + roffLiteral(ref.substr(0, paren)) + " " + ref.substr(paren) +
                    (i + 1 < page.seeAlso.size() ? "," : "") + "\n";
        }
    }
    return text;
}

std::string contentDirectoryProblem(const std::string& dir) {
    std::error_code ec;
    // The error_code form does not throw, so a path that cannot be examined is reported in the
    // same way as one that does not exist.
    if (std::filesystem::is_directory(dir, ec))
        return {};
    return "--content: no such directory " + inQuotes(dir);
}

std::optional<int> parseRoomNumber(const std::string& text, std::string& error) {
    // Digits only, no sign, no leading zero: what the usage shows, nothing else.
    const bool digits =
        !text.empty() && text.size() <= 3 && text[0] != '0' &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // `digits` is tested first, so std::stoi sees one to three digits and can neither throw nor
    // overflow. "0", "07", "+1" and "1234" are refused before any lookup; "999" gets as far as the
    // registry.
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
