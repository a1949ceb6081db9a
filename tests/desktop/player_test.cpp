// The player's command line and its start without sound.

#include "Player.h"
#include "SdlBackend.h"
#include "TempDir.h"
#include "engine/Log.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace {

const std::string kContent = PT_CONTENT_DIR;

TEST(PlayerCommandLine, ReadsEveryOptionAndRejectsMistakes) {
    std::string error;
    const auto all = desktop::parsePlayerCommandLine(
        {"--content",          kContent,    "--writable", "/w",     "--feed",    "http://f/",
         "--fullscreen",       "--window",  "1280x720",   "--mute", "--room",    "1",
         "--screenshot-after", "2.5",       "shot.png",   "--log",  "run.jsonl", "--no-gate",
         "--sticky-drag",      "--verbose", "--reset"},
        kContent, error);
    ASSERT_TRUE(all) << error;
    EXPECT_EQ(all->writableDir, "/w");
    EXPECT_EQ(all->feedUrl, "http://f/");
    EXPECT_TRUE(all->fullscreen);
    EXPECT_TRUE(all->mute);
    EXPECT_EQ(all->room, 1);
    EXPECT_EQ(all->width, 1280);
    EXPECT_EQ(all->height, 720);
    EXPECT_DOUBLE_EQ(all->screenshotAfter, 2.5);
    EXPECT_EQ(all->screenshotFile, "shot.png");
    EXPECT_EQ(all->log, "run.jsonl");
    EXPECT_FALSE(all->gate);
    EXPECT_TRUE(all->stickyDrag);
    EXPECT_TRUE(all->verbose);
    EXPECT_TRUE(all->reset);
    const auto defaults = desktop::parsePlayerCommandLine({}, kContent, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->width, 960);
    EXPECT_EQ(defaults->height, 640);
    EXPECT_LT(defaults->screenshotAfter, 0);
    EXPECT_TRUE(defaults->script.empty());
    EXPECT_TRUE(defaults->log.empty());
    EXPECT_TRUE(defaults->gate) << "the grown-ups' gate is on unless turned off";
    EXPECT_FALSE(defaults->stickyDrag);
    EXPECT_FALSE(defaults->verbose);
    EXPECT_FALSE(defaults->reset);
    // A script can lead to the screen a screenshot shows.
    const auto scripted = desktop::parsePlayerCommandLine(
        {"--script", "a", "--screenshot-after", "1", "b"}, kContent, error);
    ASSERT_TRUE(scripted) << error;
    EXPECT_EQ(scripted->script, "a");
    EXPECT_DOUBLE_EQ(scripted->screenshotAfter, 1);
    EXPECT_EQ(scripted->screenshotFile, "b");

    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--window", "960"},
         "--window: expected a size like 960x640 (64 to 16384 a side), got \"960\""},
        {{"--window", "10x10"},
         "--window: expected a size like 960x640 (64 to 16384 a side), got \"10x10\""},
        {{"--window", "960x640x"},
         "--window: expected a size like 960x640 (64 to 16384 a side), got \"960x640x\""},
        {{"--screenshot-after", "soon", "a.png"},
         "--screenshot-after: expected seconds of game time, got \"soon\""},
        {{"--screenshot-after", "-1", "a.png"},
         "--screenshot-after: expected seconds of game time, got \"-1\""},
        {{"--screenshot-after", "2"}, "--screenshot-after: expected seconds and a file"},
        {{"--mute", "--mute"}, "--mute is given twice"},
        {{"--room", "5"}, "--room: expected a room number from 1 to 4, got \"5\""},
        {{"--volume"}, "unknown option \"--volume\""},
        {{"--log"}, "--log: expected a file or -"},
        {{"--no-gate", "--no-gate"}, "--no-gate is given twice"},
        {{"extra"}, "unexpected argument \"extra\""},
        {{"--content", "/nowhere/at/all"}, "--content: no such directory \"/nowhere/at/all\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        error.clear();
        EXPECT_FALSE(desktop::parsePlayerCommandLine(c.args, kContent, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(PlayerCommandLine, WritableDefaultsToTheUsersDataDirectory) {
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(desktop::defaultWritableDir(), "/data/home/plumtwiggle/");
    setenv("XDG_DATA_HOME", "", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(desktop::defaultWritableDir(), "/home/someone/.local/share/plumtwiggle/");
}

// The device opens with the first sound, not with the window: muted, never.
TEST(PlayerAudio, TheDeviceOpensWithTheFirstSoundUnlessMuted) {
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
        out.setMusicVolume(0.5f);
        out.stopMusic();
        out.stopAllEffects();
        EXPECT_FALSE(backend->audioOpen());
        out.playEffect(kContent + "sounds/selection.mp3", false, 1, 0, 1);
        EXPECT_EQ(backend->audioOpen(), !mute);
        engine::setPlatformLog(nullptr);
        EXPECT_EQ(lines, mute ? std::vector<std::string>{"desktop: sound is off (--mute)"}
                              : std::vector<std::string>{});
    }
}

// No audio device: the window still opens, sound is silent, one log line says so at the
// first sound and no other sound tries again.
TEST(PlayerAudio, WithoutADeviceItPlaysSilentWithOneLogLine) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    std::vector<std::string> lines;
    engine::setPlatformLog([&](std::string_view line) { lines.emplace_back(line); });
    std::string error;
    auto backend = engine::sdl::SdlBackend::create({}, error);
    ASSERT_TRUE(backend) << error;
    EXPECT_TRUE(lines.empty());
    engine::AudioOutput& out = backend->audio();
    out.playMusic(kContent + "sounds/selection.mp3", true);
    out.setMusicVolume(0.5f);
    out.playEffect(kContent + "sounds/selection.mp3", false, 1, 0, 1);
    out.stopAllEffects();
    out.stopMusic();
    engine::setPlatformLog(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(backend->audioOpen());
    ASSERT_EQ(lines.size(), 1u);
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
