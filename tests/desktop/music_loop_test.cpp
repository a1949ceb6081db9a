// SPDX-License-Identifier: MIT
// The menu's music loop as the player plays it: SDL2_mixer's decoder, through SDL's disk audio
// driver, which writes what would go to the speakers into a file as fast as it is mixed.

#include "SdlBackend.h"
#include "TempDir.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace {

const std::string kContent = PT_CONTENT_DIR;
constexpr int kRate = 44100; // the player's output: 16-bit stereo at 44.1 kHz
constexpr double kLoopSeconds = 32;

// The left channel of what the player played, once `seconds` of it are written.
std::vector<std::int16_t> playedLeft(const std::string& file, double seconds) {
    testing_support::TempDir dir("pt-music-loop");
    const std::string out = (dir.path() / "played.raw").string();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1); // no waiting for the speakers' pace
    const auto bytes = static_cast<std::uintmax_t>(seconds * kRate) * 4;
    {
        std::string error;
        auto backend = engine::sdl::SdlBackend::create({}, error);
        EXPECT_TRUE(backend) << error;
        if (!backend)
            return {};
        backend->audio().playMusic(file, true);
        EXPECT_TRUE(backend->audioOpen());
        std::error_code ec;
        for (int waited = 0; waited < 120'000 && std::filesystem::file_size(out, ec) < bytes;
             waited += 20)
            SDL_Delay(20);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::ifstream in(out, std::ios::binary);
    std::vector<std::int16_t> frames(bytes / 2);
    in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(bytes));
    frames.resize(static_cast<std::size_t>(in.gcount()) / 2);
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < frames.size(); i += 2)
        left.push_back(frames[i]);
    return left;
}

// Once started, the loop never goes quiet (60 dB under its peak) for longer than its last note's
// own fade where it starts again. An encoder's padding left in the file made 15 ms of it.
TEST(MusicLoop, PlaysOnWithoutAGapWhereItStartsAgain) {
    const auto left = playedLeft(kContent + "bg.mp3", kLoopSeconds + 2);
    ASSERT_GE(left.size(), static_cast<std::size_t>((kLoopSeconds + 1.5) * kRate));
    int peak = 0;
    for (const auto sample : left)
        peak = std::max(peak, std::abs(int{sample}));
    ASSERT_GT(peak, 1000) << "the music played";
    const double quiet = peak * std::pow(10.0, -60 / 20.0);
    const auto loud = [&](std::int16_t sample) {
        return std::abs(int{sample}) > quiet;
    };
    const auto start = std::find_if(left.begin(), left.end(), loud) - left.begin();
    const auto end =
        std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(left.size()),
                                 start + static_cast<std::ptrdiff_t>((kLoopSeconds + 1) * kRate));
    ASSERT_GT(end - start, static_cast<std::ptrdiff_t>((kLoopSeconds + 0.7) * kRate));
    // A round is the loop's 32 s exactly (tools/make_sounds.sh): 0.1 s of its second round is
    // its first round's, so the beat does not slip (the padding made it 52 ms late) and the
    // seam lies inside what is measured below.
    double differs = 0, heard = 0;
    for (std::ptrdiff_t i = 0; i < kRate / 10; ++i) {
        const auto at = static_cast<std::size_t>(start + kRate / 2 + i);
        const int first = left[at];
        const int second = left[at + static_cast<std::size_t>(kLoopSeconds * kRate)];
        differs += std::abs(second - first);
        heard += std::abs(first);
    }
    EXPECT_LT(differs, heard / 100) << "the second round is not the first, 32 s on";
    std::ptrdiff_t longest = 0, longestAt = 0, run = 0;
    for (auto i = start; i < end; ++i) {
        run = loud(left[static_cast<std::size_t>(i)]) ? 0 : run + 1;
        if (run > longest) {
            longest = run;
            longestAt = i - run + 1 - start;
        }
    }
    EXPECT_LE(longest * 1000.0 / kRate, 5.0)
        << "quiet for " << longest * 1000.0 / kRate << " ms at " << double(longestAt) / kRate
        << " s into the music";
}

} // namespace
