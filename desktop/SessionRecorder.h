// SPDX-License-Identifier: MIT
#pragma once
// `plumtwiggle --record FILE`: what a child did, written down as a runner script
// (docs/runner.md) that plumtwiggle-sim replays to the same log. It takes the input where the
// window hands it to the game (design points, the frame it lands in) and the messages the
// Java part's stand-in sends the game, and counts the frames between them.

#include "SdlBackend.h"

#include <fstream>
#include <string>
#include <vector>

namespace desktop {

class SessionRecorder {
public:
    // Starts the script in `path` with a comment header and the options a replay needs
    // (`# options: --room 4`); `notes` are more comment lines. False, with `error` set, when
    // the file cannot be written.
    bool open(const std::string& path, const std::vector<std::string>& replayOptions,
              const std::vector<std::string>& notes, std::string& error);
    bool recording() const { return out_.is_open(); }

    // The frame's input, handed to the game before the frame's update.
    void handed(const engine::sdl::SdlBackend::HandedInput& input);
    // A message from the Java part (its JSON text) during the frame's update: the runner's
    // `java` after the frame.
    void fromJava(const std::string& json);
    // A frame has run.
    void frameEnded() { ++frames_; }
    // The frames since the last input, then the file is closed.
    void finish();

    // `advance` for `frames` frames of `interval` seconds: the shortest number of seconds the
    // runner turns back into exactly that many frames.
    static std::string advanceLine(long long frames, double interval);

private:
    void advanceTo(long long frame);
    void write(const std::string& line);

    std::ofstream out_;
    std::string path_;
    long long frames_ = 0;  // frames run so far
    long long written_ = 0; // frames the script has advanced through
    bool failed_ = false;
};

} // namespace desktop
