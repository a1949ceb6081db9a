// SPDX-License-Identifier: MIT
#pragma once
// Hands web addresses to the system's opener. Only plain http and https addresses go out, as
// one argument of a program started without a shell (in a web page, to a new browser tab);
// anything else is refused with a reason.

#include <string>
#include <sys/types.h>

namespace engine::sdl {

enum class UrlVerdict {
    Open,   // http or https: goes to the system's opener
    Market, // a store address a desktop cannot open: the player is told
    Refuse, // everything else
};

struct UrlDecision {
    UrlVerdict verdict = UrlVerdict::Refuse;
    std::string reason; // why it is refused ("" otherwise)
};

// Decides without side effects. Allowed: "http://" or "https://" (any case), a host, and only
// printable ASCII without spaces, quotes, backslashes or angle brackets.
UrlDecision judgeUrl(const std::string& url);

#ifndef __EMSCRIPTEN__
// Starts `opener` (found on PATH) with `url` as its only argument, without a shell. Returns
// the child's id, or -1 with `error` set. The caller reaps the child (see reapLater).
pid_t launchOpener(const std::string& opener, const std::string& url, std::string* error);
#endif

// Waits for the child on a detached thread, so no zombie is left behind. A web page starts no
// child and waits for none.
void reapLater(pid_t child);

// The opener of this system, found on PATH; in a web page, the browser it runs in (a name for
// messages).
std::string systemOpener();

struct OpenOutcome {
    UrlDecision decision;
    // The opener started for an allowed address (0 in a web page: the browser's own tab), else
    // -1.
    pid_t child = -1;
    std::string error; // why an allowed address could not be handed over
};

// Judges `url` and, when it is allowed, starts `opener` with it; in a web page, opens it in a
// new tab of the browser, where a refused pop-up is an error as an opener that did not start
// is. Nothing opens otherwise.
OpenOutcome openAddress(const std::string& url, const std::string& opener);

} // namespace engine::sdl
