// SPDX-License-Identifier: MIT
#pragma once
// The headless backend: no input, draws nothing, plays nothing, and leaves the recording to the
// trace.
// Tests may hand it the pixels that a screen capture should find.

#include "engine/Backend.h"

#include <optional>

namespace engine {

class HeadlessBackend final : public Backend, private AudioOutput {
public:
    void pollEvents() override {}
    bool closed() const override { return false; }
    void dispatchInput(Director&) override {}
    void drawFrame(Director&) override {}
    std::optional<Image> readFrame() override { return frame_; }
    void present() override {}
    AudioOutput& audio() override { return *this; }
    void openUrl(const std::string&) override {}
    void log(std::string_view line) override;

    // The picture that captures get; none by default, so captures fail as nothing is drawn.
    void setFrame(std::optional<Image> frame) { frame_ = std::move(frame); }
    // Whether log lines also go to standard error (they always go to the trace).
    void setEcho(bool echo) { echo_ = echo; }

private:
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    void playEffect(const std::string&, bool, float, float, float) override {}
    void stopAllEffects() override {}

    std::optional<Image> frame_;
    bool echo_ = true;
};

} // namespace engine
