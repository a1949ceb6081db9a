// SPDX-License-Identifier: MIT
#pragma once
// The runner's log: JSON Lines, one event a line, starting with "t" (virtual seconds, three
// decimals) and "ev", then the event's fields in the order they were given.

#include "engine/Settings.h"
#include "engine/Trace.h"

#include <initializer_list>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

struct json_t;

namespace host {

class LogWriter {
public:
    explicit LogWriter(std::ostream& out) : out_(out) {}

    // Writes one event; takes over `fields` (a JSON object, or nullptr for none).
    void write(double t, std::string_view ev, json_t* fields);
    void write(double t, std::string_view ev, std::initializer_list<engine::TraceField> fields);
    void flush();
    // Paths inside `dir` are written relative to it, so that a run's log does not depend on
    // where its writable directory happens to be. Set before the first write.
    void setWritableDir(std::string dir);

private:
    std::string writableDir_;
    std::mutex mutex_; // the engine may log from a worker thread
    std::ostream& out_;
};

// JSON values as the log writes them. Text that is not UTF-8 has its bad bytes replaced;
// numbers that are exact floats are written in their shortest float form (0.3, not
// 0.300000011920929); non-finite numbers become null.
json_t* jsonText(std::string_view text);
json_t* jsonNumber(double value);
json_t* jsonValue(const engine::TraceValue& value);
// A stored setting as a `settings` event writes it: a JSON boolean, integer or string.
json_t* jsonSetting(const engine::Settings::Value& value);

} // namespace host
