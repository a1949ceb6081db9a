// SPDX-License-Identifier: MIT
#include "UrlOpener.h"

#include "engine/Url.h"

#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#else
#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;
#endif

namespace engine::sdl {

namespace {
// Characters an address may hold on its way to the opener: printable ASCII, minus those a
// program or a shell behind it could read as something other than part of the address.
bool safeCharacter(char c) {
    // Unsigned, so bytes from 0x80 up compare as large values and not as negative ones.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f)
        return false;
    // strchr would also find the closing zero of the list, but a zero character was already turned
    // away above.
    return std::strchr("\"'`\\<>{}|^", c) == nullptr;
}
} // namespace

UrlDecision judgeUrl(const std::string& url) {
    const Url parts = splitUrl(url);
    if (parts.scheme == "market")
        return {UrlVerdict::Market, ""};
    if (parts.scheme != "https" && parts.scheme != "http")
        return {UrlVerdict::Refuse, "only http and https addresses are opened"};
    for (char c : url)
        if (!safeCharacter(c))
            return {UrlVerdict::Refuse, "the address holds a space, a control character or a "
                                        "character that is not allowed"};
    if (parts.rest.empty() || parts.rest.front() == '/' || parts.rest.front() == '-')
        return {UrlVerdict::Refuse, "the address has no host"};
    return {UrlVerdict::Open, ""};
}

#ifdef __EMSCRIPTEN__

namespace {
// A new tab that cannot reach back into the game's page. Not window.open's "noopener" feature:
// with it the call returns null whether or not the tab opened, and a blocked pop-up could not be
// told. The blank tab is the page's own until it is sent on, so its opener can be cut first.
EM_JS(int, openBrowserTab, (const char* address), {
    var tab = window.open("", "_blank");
    if (!tab)
        return 0;
    tab.opener = null;
    tab.location.href = UTF8ToString(address);
    return 1;
});
} // namespace

void reapLater(pid_t) {} // a page starts no process

std::string systemOpener() {
    return "the browser";
}

OpenOutcome openAddress(const std::string& url, const std::string& opener) {
    OpenOutcome outcome;
    outcome.decision = judgeUrl(url);
    if (outcome.decision.verdict != UrlVerdict::Open)
        return outcome;
    if (openBrowserTab(url.c_str()))
        outcome.child = 0;
    else
        outcome.error = opener + " refused to open a new tab (a pop-up blocker?)";
    return outcome;
}

#else

pid_t launchOpener(const std::string& opener, const std::string& url, std::string* error) {
    // argv takes writable character pointers, hence the local copies, which live until the call
    // returns.
    std::string program = opener, argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = -1;
    // posix_spawnp returns the error number itself, so the message is made from rc and not from
    // errno.
    const int rc = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        if (error)
            *error = "cannot start " + opener + ": " + std::strerror(rc);
        return -1;
    }
    return child;
}

void reapLater(pid_t child) {
    // For waitpid, -1 would mean any child and 0 any in the process group, so neither may get
    // through.
    if (child <= 0)
        return;
    std::thread([child] {
        int status = 0;
        // A signal can interrupt the wait, which is then taken up again.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

std::string systemOpener() {
    return "xdg-open";
}

OpenOutcome openAddress(const std::string& url, const std::string& opener) {
    OpenOutcome outcome;
    outcome.decision = judgeUrl(url);
    if (outcome.decision.verdict == UrlVerdict::Open)
        outcome.child = launchOpener(opener, url, &outcome.error);
    return outcome;
}

#endif

} // namespace engine::sdl
