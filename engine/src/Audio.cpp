// SPDX-License-Identifier: MIT
#include "engine/Audio.h"

#include "engine/Content.h"
#include "engine/Trace.h"

#include <algorithm>

namespace engine {

// The request is traced before the file is known to exist. If it cannot be found, music_ and the
// music now playing stay as they were.
void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    const std::string path = files_.fullPathFor(file);
    trace("music", {{"op", "play"}, {"file", file}, {"loop", loop}, {"volume", volume_}});
    if (path.empty()) {
        // A refused file was already reported during the lookup, so it is not reported again as
        // missing.
        if (!files_.refused(file))
            reportMissing("sound", file);
        return;
    }
    music_ = file;
    output_.playMusic(path, loop);
}

void Audio::stopBackgroundMusic() {
    // Traced before music_ is cleared, so that the entry names the music being stopped.
    trace("music", {{"op", "stop"}, {"file", music_}, {"loop", false}, {"volume", volume_}});
    music_.clear();
    output_.stopMusic();
}

void Audio::setBackgroundMusicVolume(float volume) {
    // Clamped first, so the trace, the stored value and the output all get the same volume from 0
    // to 1.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    trace("music", {{"op", "volume"}, {"file", music_}, {"loop", false}, {"volume", volume_}});
    output_.setMusicVolume(volume_);
}

// Pitch, pan and gain go to the output unchanged and are not part of the trace.
void Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const std::string path = files_.fullPathFor(file);
    trace("effect", {{"op", "play"}, {"file", file}, {"loop", loop}});
    if (path.empty()) {
        if (!files_.refused(file))
            reportMissing("sound", file);
        return;
    }
    output_.playEffect(path, loop, pitch, pan, gain);
}

void Audio::stopAllEffects() {
    trace("effect", {{"op", "stop-all"}, {"file", ""}, {"loop", false}});
    output_.stopAllEffects();
}

} // namespace engine
