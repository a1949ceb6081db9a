// SPDX-License-Identifier: MIT
#include "UrlOpener.h"

#include "engine/Url.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace engine::sdl {

namespace {
// Characters an address may hold on its way to the opener: printable ASCII, minus those a
// program or a shell behind it could read as something other than part of the address.
bool safeCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f)
        return false;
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

pid_t launchOpener(const std::string& opener, const std::string& url, std::string* error) {
    std::string program = opener, argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = -1;
    const int rc = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        if (error)
            *error = "cannot start " + opener + ": " + std::strerror(rc);
        return -1;
    }
    return child;
}

void reapLater(pid_t child) {
    if (child <= 0)
        return;
    std::thread([child] {
        int status = 0;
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

} // namespace engine::sdl
