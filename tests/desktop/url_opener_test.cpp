// SPDX-License-Identifier: MIT
// The system opener only ever gets plain http and https addresses, as exactly one argument.
// A recording opener on PATH writes down every argument list it is started with.

#include "TempDir.h"
#include "UrlOpener.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

using namespace engine::sdl;

namespace {

namespace fs = std::filesystem;

class UrlOpener : public ::testing::Test {
protected:
    void SetUp() override {
        record_ = dir_ + "/record";
        // One line per start: the argument count, then each argument in brackets.
        std::ofstream script(dir_ + "/xdg-open");
        script << "#!/bin/sh\n"
                  "{ printf '%s' \"$#\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; "
                  "echo; } >> '"
               << record_ << "'\n";
        script.close();
        fs::permissions(dir_ + "/xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

    // Opens through the system opener and waits for it to finish.
    OpenOutcome open(const std::string& url) {
        OpenOutcome outcome = openAddress(url, systemOpener());
        if (outcome.child > 0) {
            int status = 0;
            waitpid(outcome.child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        return outcome;
    }
    std::vector<std::string> recorded() const {
        std::ifstream in(record_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    testing_support::TempDir temp_{"pt-opener"};
    const std::string dir_ = temp_.path().string();
    std::string record_, oldPath_;
};

TEST_F(UrlOpener, HostileAddressesAreNeverLaunched) {
    struct Case {
        std::string url;
        UrlVerdict verdict;
    };
    const Case cases[] = {
        {"https://a.example/x;rm -rf ~", UrlVerdict::Refuse},      // a space and a separator
        {"https://a.example/$(touch${IFS}x)", UrlVerdict::Refuse}, // braces
        {"https://a.example/`id`", UrlVerdict::Refuse},
        {"https://a.example/\"quoted\"", UrlVerdict::Refuse},
        {"https://a.example/a|b", UrlVerdict::Refuse},
        {"-https://a.example/", UrlVerdict::Refuse}, // a leading dash: an option
        {"--help", UrlVerdict::Refuse},
        {"https://-a.example/", UrlVerdict::Refuse}, // a dash where the host starts
        {"file:///etc/passwd", UrlVerdict::Refuse},
        {"javascript:alert(1)", UrlVerdict::Refuse},
        {"JavaScript://a.example/%0aalert(1)", UrlVerdict::Refuse},
        {"https://a.example/\nsecond line", UrlVerdict::Refuse}, // control characters
        {"https://a.example/\ttab", UrlVerdict::Refuse},
        {std::string("https://a.example/\0x", 20), UrlVerdict::Refuse},
        {"https://a.example/\x7f", UrlVerdict::Refuse},
        {"https://a.example/\xc3\xa9", UrlVerdict::Refuse}, // not ASCII
        {"https://", UrlVerdict::Refuse},                   // no host
        {"http:///path", UrlVerdict::Refuse},
        {"ftp://a.example/", UrlVerdict::Refuse},
        {"", UrlVerdict::Refuse},
        {"market://details?id=a.game", UrlVerdict::Market}, // shown to the player instead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.url + "\"");
        const OpenOutcome outcome = open(c.url);
        EXPECT_EQ(outcome.decision.verdict, c.verdict);
        EXPECT_EQ(outcome.child, -1);
        if (c.verdict == UrlVerdict::Refuse) {
            EXPECT_FALSE(outcome.decision.reason.empty());
        }
    }
    EXPECT_TRUE(recorded().empty());
}

TEST_F(UrlOpener, AllowedAddressesArriveAsExactlyOneArgument) {
    const std::string urls[] = {
        "https://a.example/",
        "http://a.example/path?q=1&r=2#frag", // & and # are a shell's, not ours
        "HTTPS://A.EXAMPLE/Upper",
        "https://a.example/x;y=(1)*$z!", // reserved characters stay one argument
        "https://a.example/%20encoded%3Bspace",
    };
    std::vector<std::string> expected;
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        const OpenOutcome outcome = open(url);
        EXPECT_EQ(outcome.decision.verdict, UrlVerdict::Open);
        EXPECT_GT(outcome.child, 0) << outcome.error;
        expected.push_back("1 [" + url + "]");
    }
    EXPECT_EQ(recorded(), expected);
}

TEST_F(UrlOpener, AMissingOpenerIsReportedNotFatal) {
    const OpenOutcome outcome = openAddress("https://a.example/", "no-such-opener-anywhere");
    EXPECT_EQ(outcome.child, -1);
    EXPECT_NE(outcome.error.find("no-such-opener-anywhere"), std::string::npos) << outcome.error;
}

} // namespace
