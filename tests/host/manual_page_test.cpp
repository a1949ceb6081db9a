// SPDX-License-Identifier: MIT
// The programs' manual pages: rendered by groff as man(1) would, without a warning, and saying
// what each program's --help says.

#include "CommandLine.h"
#include "RunnerCommandLine.h"
#ifdef PT_WITH_PLAYER
#include "Player.h"
#endif

#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Renders each program's manual page through groff and looks in the result for what that program's
// own option table and usage text say. The list of programs supplies the page and the options as
// callables plus the finished usage text; the page source goes through groff by way of temporary
// files and comes back as text, status and warnings. Both sides of a comparison are flattened to
// single spaces, so groff's line filling and indentation don't matter. A second test puts a
// made-up page full of roff's control characters through the same path.
struct Rendered {
    int status = -1;
    std::string text;     // plain text, without bold or underlining
    std::string warnings; // groff's standard error
};

// Renders `page` with every warning on, as `groff -man -Tutf8 -ww`.
Rendered render(const std::string& page, const std::string& name) {
    const std::string dir = testing::TempDir();
    const std::string source = dir + "manual-page-" + name + ".6";
    const std::string errors = source + ".err";
    // The temporary stream closes at the end of this statement, so the page is on disk before
    // groff opens it.
    std::ofstream(source, std::ios::binary) << page;
    Rendered rendered;
    // popen hands back standard output alone, so standard error goes to a file. The -P options go
    // to groff's terminal driver and turn off escape sequences and overstriking, which would
    // otherwise split the words searched for.
    FILE* groff =
        popen(("groff -man -Tutf8 -ww -P-cbou '" + source + "' 2>'" + errors + "'").c_str(), "r");
    // The status stays -1 here, so a caller's check for 0 fails and prints this text.
    if (!groff) {
        rendered.warnings = "cannot start groff (setup.sh installs groff-base)";
        return rendered;
    }
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, groff)) > 0;)
        rendered.text.append(buffer, n);
    // pclose waits for the command to end, so the error file is complete before it is read below.
    // The result is a wait status, not an exit code: exit 1 usually shows as 256, but 0 still
    // means success.
    rendered.status = pclose(groff);
    std::stringstream warnings;
    warnings << std::ifstream(errors).rdbuf();
    rendered.warnings = warnings.str();
    return rendered;
}

// Runs of spaces and line ends as one space, so that text filled to another width compares.
std::string oneLine(const std::string& text) {
    // Leading blanks are dropped because nothing precedes them: "  a \n  b " becomes "a b". Tabs
    // are kept as they are.
    std::string out;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\n';
        if (!space)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

struct Program {
    std::string name;
    std::function<host::ManualPage()> page;
    std::function<std::vector<host::Option>()> options;
    std::string usage; // its --help
};

std::vector<Program> programs() {
    std::vector<Program> result{{"plumtwiggle-sim", host::runnerManualPage,
                                 [] {
                                     // Static, so it outlives the call whatever the returned
                                     // options keep of it; nothing here parses into it.
                                     static host::CommandLine unused;
                                     return host::runnerOptions(unused);
                                 },
                                 host::usageText()}};
#ifdef PT_WITH_PLAYER
    result.push_back({"plumtwiggle", desktop::playerManualPage,
                      [] {
                          static desktop::PlayerOptions unused;
                          return desktop::playerOptions(unused);
                      },
                      desktop::playerUsageText()});
#endif
    return result;
}

// Each page renders cleanly and has what --help has: the forms, every option of the table with
// what it takes and its text, the exit statuses.
TEST(ManualPages, RenderWithoutWarningsAndSayWhatTheUsageSays) {
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name);
        const host::ManualPage page = program.page();
        EXPECT_EQ(page.program, program.name);
        const std::vector<host::Option> options = program.options();
        const Rendered rendered = render(
            host::manualPage(page, options, "Plumtwiggle 1.0.0", "2026-12-23"), program.name);
        ASSERT_EQ(rendered.status, 0) << rendered.warnings;
        EXPECT_EQ(rendered.warnings, "");
        const std::string text = oneLine(rendered.text);
        // The space on both sides makes the heading match as whole words; the page's header line
        // comes before the first one.
        for (const char* section :
             {" NAME ", " SYNOPSIS ", " DESCRIPTION ", " OPTIONS ", " EXIT STATUS ", " SEE ALSO "})
            EXPECT_NE(text.find(section), std::string::npos) << section;
        EXPECT_NE(text.find(" NAME " + program.name + " - plays the game "), std::string::npos)
            << text;

        // Every form of the usage head, as one line, in the synopsis.
        std::string head = page.usageHead;
        // Stops here if the prefix is missing, since the next line cuts seven characters blindly.
        ASSERT_EQ(head.rfind("usage: ", 0), 0u);
        head.erase(0, 7);
        // Searching from size - 2 steps over the final newline and finds the one before the last
        // line: "sim [x]\nPlays.\n" becomes "sim [x]". The head needs at least two lines, or erase
        // throws.
        head.erase(head.rfind('\n', head.size() - 2)); // the line saying what it does
        std::size_t begin = 0;
        while (begin < head.size()) {
            // A new form starts with seven spaces, the width of "usage: ", and the program's name.
            // A line that continues otherwise stays part of the current form.
            std::size_t next = head.find("\n       " + program.name + " ", begin);
            next = next == std::string::npos ? head.size() : next;
            const std::string form = oneLine(head.substr(begin, next - begin));
            EXPECT_NE(text.find(" " + form + " "), std::string::npos) << form;
            // Steps over the newline; after the last form this passes the end and stops the loop.
            begin = next + 1;
        }

        // With an empty table the loop below would pass without checking anything.
        ASSERT_FALSE(options.empty());
        for (const host::Option& option : options) {
            // An option without a value gets no trailing space, which would make two in the search
            // text and never match.
            const std::string label =
                option.valueName.empty() ? option.name : option.name + " " + option.valueName;
            EXPECT_NE(text.find(" " + label + " " + oneLine(option.help)), std::string::npos)
                << label;
        }
        EXPECT_NE(text.find(" -h, --help "), std::string::npos);
        ASSERT_EQ(page.exitStatus.rfind("Exit status: ", 0), 0u);
        // Compared unflattened, so line breaks must agree too.
        EXPECT_NE(program.usage.find(page.exitStatus), std::string::npos)
            << "the page's exit statuses are the usage's";
        // 13 is the length of "Exit status: ", whose place the section heading takes on the page.
        EXPECT_NE(text.find(" EXIT STATUS " + oneLine(page.exitStatus.substr(13))),
                  std::string::npos);
        for (const auto& [path, what] : page.files)
            EXPECT_NE(text.find(" " + path + " " + oneLine(what)), std::string::npos) << path;
        for (const auto& [variable, what] : page.environment)
            EXPECT_NE(text.find(" " + variable + " " + oneLine(what)), std::string::npos)
                << variable;
        for (const std::string& other : page.seeAlso)
            EXPECT_NE(text.find(" SEE ALSO " + other), std::string::npos) << other;
    }
}

// Text that roff would read as its own (a request, an escape) still reaches the reader as
// written, wherever it stands in an option's text or the page's.
TEST(ManualPages, KeepRoffsOwnCharactersAsText) {
    bool unused = false;
    // The newline puts the dot or quote first on a source line, where roff looks for requests.
    // Read as an escape, \fB would switch to bold and vanish from the text.
    const std::vector<host::Option> options = {
        host::switchOption("--dots", "first line,\n.starts with a dot", unused),
        host::switchOption("--quote", "first line,\n'starts with a quote", unused),
        host::switchOption("--backslash", "C:\\games\\fB not bold", unused),
    };
    // The blank line makes two paragraphs, each opening with a control character. The exit status
    // holds a backslash and an n, not a line end, so flattening leaves it alone.
    const host::ManualPage page{"fixture",
                                "usage: fixture [--dots] [--quote] [--backslash]\n"
                                "Plays nothing.\n",
                                ".a paragraph that starts with a dot\n\n'and one with a quote\n",
                                "Exit status: 0 \\n always.\n",
                                {{"~/.fixture\\dir", ".hidden"}},
                                {{"FIXTURE", "'quoted"}},
                                {"plumtwiggle(6)"}};
    const Rendered rendered =
        render(host::manualPage(page, options, "Fixture 1", "today"), "fixture");
    ASSERT_EQ(rendered.status, 0) << rendered.warnings;
    // With -ww, a text line taken for an unknown request also shows up here as a warning.
    EXPECT_EQ(rendered.warnings, "");
    const std::string text = oneLine(rendered.text);
    // Including the neighbouring headings shows that nothing was lost at the start or end of the
    // description.
    for (const char* written :
         {" --dots first line, .starts with a dot ", " --quote first line, 'starts with a quote ",
          " --backslash C:\\games\\fB not bold ",
          " DESCRIPTION .a paragraph that starts with a dot ", " 'and one with a quote OPTIONS ",
          " EXIT STATUS 0 \\n always. ", " ~/.fixture\\dir .hidden ", " FIXTURE 'quoted "})
        EXPECT_NE(text.find(written), std::string::npos) << written << "\nin: " << text;
}

} // namespace
