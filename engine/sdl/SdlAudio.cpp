// The SDL backend's sound: music and effects through SDL2_mixer, silent when no device opened.
#include "SdlBackend.h"
#include "engine/Log.h"

#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>

namespace engine::sdl {

// ---- Audio

void SdlBackend::playMusic(const std::string& path, bool loop) {
    if (!audioOpen_)
        return;
    Mix_HaltMusic();
    if (music_)
        Mix_FreeMusic(music_);
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        engine::log("desktop: cannot play " + path + ": " + Mix_GetError());
        return;
    }
    Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

void SdlBackend::stopMusic() {
    if (audioOpen_)
        Mix_HaltMusic();
}

void SdlBackend::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (audioOpen_)
        Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

void SdlBackend::playEffect(const std::string& path, bool loop, float, float pan, float gain) {
    if (!audioOpen_)
        return;
    Mix_Chunk*& chunk = chunks_[path];
    if (!chunk)
        chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        chunks_.erase(path);
        engine::log("desktop: cannot play " + path + ": " + Mix_GetError());
        return;
    }
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0)
        return; // every channel busy: the effect is skipped
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    const float right = std::clamp((pan + 1) / 2, 0.0f, 1.0f);
    Mix_SetPanning(channel, static_cast<Uint8>(std::lround((1 - right) * 254)),
                   static_cast<Uint8>(std::lround(right * 254)));
}

void SdlBackend::stopAllEffects() {
    if (audioOpen_)
        Mix_HaltChannel(-1);
}

} // namespace engine::sdl
