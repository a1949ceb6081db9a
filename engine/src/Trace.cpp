// SPDX-License-Identifier: MIT
#include "engine/Trace.h"

#include "engine/Log.h"

#include <atomic>
#include <string>

namespace engine {

namespace {
// Sends reports of missing items and content problems to both the trace and the log, and keeps a
// running count of the missing ones. The sink is held as a plain pointer and never deleted here,
// so its owner must keep it alive while it is set.
TraceSink* g_sink = nullptr;
std::atomic<std::size_t> g_missing{0};
} // namespace

void setTraceSink(TraceSink* sink) {
    g_sink = sink;
}
TraceSink* traceSink() {
    return g_sink;
}

void reportMissing(std::string_view what, std::string_view name) {
    g_missing.fetch_add(1);
    trace("missing", {{"what", what}, {"name", name}});
    log("missing " + std::string(what) + ": \"" + std::string(name) + "\"");
}

std::string contentProblemText(std::string_view file, std::string_view where,
                               std::string_view problem) {
    // A place starting with a digit joins the file name without a space, as in "a.json:12:5:
    // problem"; other places read "a.json: header: problem".
    const bool lineAndColumn = !where.empty() && where.front() >= '0' && where.front() <= '9';
    std::string text(file);
    if (!where.empty())
        text.append(lineAndColumn ? ":" : ": ").append(where);
    return text.append(": ").append(problem);
}

void reportContentProblem(std::string_view file, std::string_view where, std::string_view problem) {
    trace("content-problem", {{"file", file}, {"where", where}, {"problem", problem}});
    log(contentProblemText(file, where, problem));
}

std::size_t missingReports() {
    return g_missing.load();
}

} // namespace engine
