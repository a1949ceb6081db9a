// SPDX-License-Identifier: MIT
#pragma once
// The simple audio engine: one looping background track with a volume, and effects.

#include <string>

namespace engine {

class Files;

// What a backend plays sound with. Paths are full paths of files that exist.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual void playEffect(const std::string& path, bool loop, float pitch, float pan,
                            float gain) = 0;
    virtual void stopAllEffects() = 0;
};

class Audio {
public:
    Audio(Files& files, AudioOutput& output) : files_(files), output_(output) {}

    // Starts a file as background music; a missing file is reported and nothing plays.
    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    // 0 to 1, clamped.
    void setBackgroundMusicVolume(float volume);
    float backgroundMusicVolume() const { return volume_; }
    const std::string& backgroundMusic() const { return music_; }

    void playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                    float gain = 1);
    void stopAllEffects();

private:
    Files& files_;
    AudioOutput& output_;
    std::string music_;
    float volume_ = 1;
};

} // namespace engine
