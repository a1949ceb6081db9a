// SPDX-License-Identifier: MIT
#include "SessionRecorder.h"

#include "engine/Director.h"
#include "engine/Engine.h"
#include "engine/Log.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <jansson.h>

namespace desktop {

namespace {

// A float as the script reads it back: nine significant digits give the same float.
std::string number(float value) {
    // The longest result, such as -1.17549435e-38, is 15 characters, so 32 bytes hold any float
    // with its terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Without an engine there is no director to ask, so a thirtieth of a second stands in.
double frameInterval() {
    return engine::Engine::exists() ? engine::Engine::current().director().animationInterval()
                                    : 1.0 / 30;
}

} // namespace

bool SessionRecorder::open(const std::string& path, const std::vector<std::string>& replayOptions,
                           const std::vector<std::string>& notes, std::string& error) {
    // An existing file at this path is emptied; binary mode keeps the line ends as plain newlines
    // on every platform.
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording \"" + path + "\"";
        return false;
    }
    path_ = path;
    write("# What was played in plumtwiggle, recorded with --record. To see it again:");
    write("#   plumtwiggle-sim --script THIS_FILE --log LOG, with the options below");
    std::string options = "# options:";
    for (const std::string& option : replayOptions)
        options += " " + option;
    write(options);
    for (const std::string& note : notes)
        write("# " + note);
    return !failed_;
}

// Tries ever more digits until the printed time, read back, counts as exactly `frames`. For 5
// frames at 1/30, 0.166667 gives 5.00001, which rounds up to 6; nine digits still overshoot, and
// 0.166666666667 is within the tolerance and gives 5.
std::string SessionRecorder::advanceLine(long long frames, double interval) {
    char text[64];
    for (const int digits : {6, 9, 12, 17}) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(frames) * interval);
        // As the runner counts: the frames up to the time, to within 1e-9.
        const double seconds = std::strtod(text, nullptr);
        if (static_cast<long long>(std::ceil(seconds / interval - 1e-9)) == frames)
            break;
    }
    return std::string("advance ") + text;
}

// `written_` is the frame the script has reached, so several events in one frame share a single
// advance. It never goes back: after a Java message has taken it to 11, a touch at 10 adds no
// advance and leaves it at 11.
void SessionRecorder::advanceTo(long long frame) {
    if (frame > written_)
        write(advanceLine(frame - written_, frameInterval()));
    written_ = std::max(written_, frame);
}

void SessionRecorder::handed(const engine::sdl::SdlBackend::HandedInput& input) {
    if (!recording())
        return;
    using Input = engine::sdl::SdlBackend::HandedInput;
    advanceTo(frames_);
    if (input.kind == Input::Key) {
        if (input.key == engine::KeyCode::Back)
            write("key back");
        else if (input.key == engine::KeyCode::Backspace)
            write("key backspace");
        return;
    }
    const char* command = "move";
    switch (input.phase) {
    case engine::TouchPhase::Began:
        command = "down";
        break;
    case engine::TouchPhase::Moved:
        command = "move";
        break;
    case engine::TouchPhase::Ended:
        command = "up";
        break;
    case engine::TouchPhase::Cancelled:
        command = "cancel";
        break;
    }
    write(std::string(command) + " " + number(input.point.x) + " " + number(input.point.y));
}

void SessionRecorder::fromJava(const std::string& json) {
    if (!recording())
        return;
    // Text that does not parse gives null, which the jansson calls below accept, so such a message
    // leaves no line.
    json_t* message = json_loads(json.c_str(), 0, nullptr);
    const char* name = json_string_value(json_object_get(message, "calling_method_name"));
    if (name) {
        advanceTo(frames_ + 1);
        std::string line = std::string("java ") + name;
        if (json_t* params = json_object_get(message, "calling_method_params")) {
            // Compact output stays on one line, as the script needs; JSON_ENCODE_ANY also admits a
            // bare string or number. The caller frees the text.
            char* text = json_dumps(params, JSON_COMPACT | JSON_ENCODE_ANY);
            if (text)
                line += std::string(" ") + text;
            std::free(text);
        }
        write(line);
    }
    // `name` points into `message`, so this release must come after its last use.
    json_decref(message);
}

void SessionRecorder::finish() {
    if (!recording())
        return;
    // Keeps the time played after the last input.
    advanceTo(frames_);
    out_.close();
}

void SessionRecorder::write(const std::string& line) {
    out_ << line << '\n';
    out_.flush(); // a session that ends badly keeps what came before
    // Checked after the flush, so that a failed disk write shows here; `failed_` limits the
    // message to once.
    if (!out_ && !failed_) {
        failed_ = true;
        std::cerr << "plumtwiggle: the recording \"" << path_
                  << "\" could not be written on; it ends at its last whole line\n";
    }
}

} // namespace desktop
