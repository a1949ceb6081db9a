// SPDX-License-Identifier: MIT
#pragma once
// Structured events for observers: the runner writes them as its log, tests assert on them.
// Nothing in the engine depends on whether anyone listens.

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using TraceValue = std::variant<bool, long long, double, std::string>;

struct TraceField {
    std::string_view key;
    TraceValue value;

    TraceField(std::string_view k, bool v) : key(k), value(v) {}
    TraceField(std::string_view k, int v) : key(k), value(static_cast<long long>(v)) {}
    TraceField(std::string_view k, long v) : key(k), value(static_cast<long long>(v)) {}
    TraceField(std::string_view k, long long v) : key(k), value(v) {}
    TraceField(std::string_view k, double v) : key(k), value(v) {}
    TraceField(std::string_view k, float v) : key(k), value(static_cast<double>(v)) {}
    TraceField(std::string_view k, std::string v) : key(k), value(std::move(v)) {}
    TraceField(std::string_view k, std::string_view v) : key(k), value(std::string(v)) {}
    TraceField(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
};

class TraceSink {
public:
    virtual ~TraceSink() = default;
    // Called on the main thread for every event while the sink is installed.
    virtual void record(std::string_view event, std::initializer_list<TraceField> fields) = 0;
};

// Installs the process-wide sink (nullptr removes it). The caller keeps ownership.
void setTraceSink(TraceSink* sink);
TraceSink* traceSink();

inline void trace(std::string_view event, std::initializer_list<TraceField> fields) {
    if (TraceSink* sink = traceSink())
        sink->record(event, fields);
}

// Reports content that the game asked for and that is not there (a file, a node, an
// animation): a "missing" event and a log line. Never fatal; strict runs count them.
void reportMissing(std::string_view what, std::string_view name);
// How many missing-content reports were made since the process started.
std::size_t missingReports();

// Reports a content file that is there but says something the engine cannot take: an unknown
// key, a value of the wrong kind or out of its bounds, a picture whose header is refused. `where`
// is the place in the file ("root > \"btns\"", "timeline > tracks #2"), `problem` what is wrong
// and what was expected. A "content-problem" event and the log line "FILE: WHERE: PROBLEM"
// ("FILE:WHERE: PROBLEM" for a place given as line and column, "12:5"). Never fatal: the caller
// goes on with the default; strict runs count them. Callers report each problem of a file once.
void reportContentProblem(std::string_view file, std::string_view where, std::string_view problem);
// The text a content problem is logged as.
std::string contentProblemText(std::string_view file, std::string_view where,
                               std::string_view problem);

} // namespace engine
