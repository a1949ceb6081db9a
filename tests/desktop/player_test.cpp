// SPDX-License-Identifier: MIT
// The player's default writable folder and its start without sound (its command line is in
// tests/host/command_line_test.cpp).

#include "Player.h"
#include "SdlBackend.h"
#include "TempDir.h"
#include "engine/Log.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Checks the desktop player's start from the outside: how argument lists become options or an
// error text, where writable files go by default, and when the sound device opens. Parsing takes
// the arguments, a default content directory and an error string, and gives back a value that
// tests as false on failure. The audio tests pick SDL drivers through environment variables before
// creating a backend, then watch audioOpen() and the lines sent to the platform log. Both the
// environment and the log hook belong to the whole process, so each test sets what it relies on.
const std::string kContent = PT_CONTENT_DIR;

TEST(PlayerCommandLine, WritableDefaultsToTheUsersDataDirectory) {
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(desktop::defaultWritableDir(), "/data/home/plumtwiggle/");
    // An empty XDG_DATA_HOME counts as unset, so the path falls back to .local/share under HOME.
    setenv("XDG_DATA_HOME", "", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(desktop::defaultWritableDir(), "/home/someone/.local/share/plumtwiggle/");
}

// The device opens with the first sound, not with the window: muted, never.
TEST(PlayerAudio, TheDeviceOpensWithTheFirstSoundUnlessMuted) {
    // Set before create(), because SDL chooses its drivers from the environment when it
    // initialises.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const bool mute : {false, true}) {
        SCOPED_TRACE(mute ? "muted" : "with sound");
        std::vector<std::string> lines;
        engine::setPlatformLog([&](std::string_view line) { lines.emplace_back(line); });
        engine::sdl::WindowOptions options;
        options.mute = mute;
        std::string error;
        auto backend = engine::sdl::SdlBackend::create(options, error);
        ASSERT_TRUE(backend) << error;
        engine::AudioOutput& out = backend->audio();
        // Setting the volume and stopping what is not playing are not sounds, so they must leave
        // the device closed.
        out.setMusicVolume(0.5f);
        out.stopMusic();
        out.stopAllEffects();
        EXPECT_FALSE(backend->audioOpen());
        // The path is joined without a separator, so PT_CONTENT_DIR has to end in a slash.
        out.playEffect(kContent + "sounds/selection.mp3", false, 1, 0, 1);
        EXPECT_EQ(backend->audioOpen(), !mute);
        // The hook holds a reference to this pass's lines, so it is removed before they go out of
        // scope.
        engine::setPlatformLog(nullptr);
        EXPECT_EQ(lines, mute ? std::vector<std::string>{"desktop: sound is off (--mute)"}
                              : std::vector<std::string>{});
    }
}

// No audio device: the window still opens, sound is silent, one log line says so at the
// first sound and no other sound tries again.
TEST(PlayerAudio, WithoutADeviceItPlaysSilentWithOneLogLine) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL has no driver of this name, so opening audio fails on any machine, with or without a
    // sound card.
    setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    std::vector<std::string> lines;
    engine::setPlatformLog([&](std::string_view line) { lines.emplace_back(line); });
    std::string error;
    auto backend = engine::sdl::SdlBackend::create({}, error);
    ASSERT_TRUE(backend) << error;
    // Creating the backend logs nothing, as the device has not been tried yet.
    EXPECT_TRUE(lines.empty());
    engine::AudioOutput& out = backend->audio();
    // The music is the first sound and makes the one attempt; the effect after it would add a
    // second line if it tried again.
    out.playMusic(kContent + "sounds/selection.mp3", true);
    out.setMusicVolume(0.5f);
    out.playEffect(kContent + "sounds/selection.mp3", false, 1, 0, 1);
    out.stopAllEffects();
    out.stopMusic();
    engine::setPlatformLog(nullptr);
    // Puts back a driver that works, for tests that run later in this process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(backend->audioOpen());
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 returns 0 only when the line starts with this text; what follows it
    // may vary.
    EXPECT_EQ(lines[0].rfind("desktop: no audio device, playing silent", 0), 0u) << lines[0];
}

// A machine without a sound card: ALSA finds no device. Its library's own complaints ("ALSA lib
// pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM ...") never reach the terminal; the player's
// one line says why there is no sound, on standard error only with --verbose (echoLog).
TEST(PlayerAudio, WithoutASoundCardTheTerminalStaysQuietAndTheVerboseLineSaysWhy) {
    testing_support::TempDir dir("pt-no-sound-card");
    const std::string config = (dir.path() / "asound.conf").string();
    // What ALSA finds as its default device: a name that leads to no device, on any machine.
    std::ofstream(config) << "pcm.!default { type plug slave.pcm \"nosuchpcm\" }\n";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        engine::sdl::WindowOptions options;
        options.echoLog = verbose;
        std::string error;
        auto backend = engine::sdl::SdlBackend::create(options, error);
        ASSERT_TRUE(backend) << error;
        engine::setPlatformLog([&](std::string_view line) { backend->log(line); });
        testing::internal::CaptureStderr();
        backend->audio().playMusic(kContent + "bg.mp3", true);
        backend->audio().playEffect(kContent + "sounds/selection.mp3", false, 1, 0, 1);
        const std::string printed = testing::internal::GetCapturedStderr();
        engine::setPlatformLog(nullptr);
        EXPECT_FALSE(backend->audioOpen());
        if (!verbose) {
            EXPECT_EQ(printed, "");
            continue;
        }
        EXPECT_EQ(printed.rfind("desktop: no audio device, playing silent (", 0), 0u) << printed;
        EXPECT_NE(printed.find("ALSA: Unknown PCM nosuchpcm)"), std::string::npos) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }
    unsetenv("ALSA_CONFIG_PATH");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

} // namespace
