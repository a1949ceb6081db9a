// The SDL backend's sound: music and effects through SDL2_mixer, silent when no device opened.
#include "SdlBackend.h"
#include "SdlLibraries.h"
#include "engine/Log.h"
#include "engine/SharedLibrary.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace engine::sdl {

// ---- Audio

bool SdlBackend::openAudio() {
    if (audio_ != AudioState::Unopened)
        return audio_ == AudioState::Open;
    // Set before the attempt, so the failing returns below leave the state Silent: a failure is
    // logged once and later calls return false at once.
    audio_ = AudioState::Silent;
    std::string why;
    mixer_ = loadOnce<Mixer>(why);
    if (!mixer_) {
        engine::log("desktop: no sound, playing silent (" + why + ")");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        mixer_->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::log(std::string("desktop: no audio device, playing silent (") + SDL_GetError() +
                    ")");
        return false;
    }
    mixer_->init(MIX_INIT_MP3 | MIX_INIT_OGG);
    audio_ = AudioState::Open;
    return true;
}

void SdlBackend::playMusic(const std::string& path, bool loop) {
    if (!openAudio())
        return;
    mixer_->haltMusic();
    if (music_)
        mixer_->freeMusic(music_);
    music_ = mixer_->loadMusic(path.c_str());
    if (!music_) {
        engine::log("desktop: cannot play " + path + ": " + SDL_GetError());
        return;
    }
    // A volume set before the device opened was only stored, so it is applied here.
    mixer_->volumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
    // Music counts plays, so 1 means once; playChannel below counts extra repeats, so there 0
    // means once. In both, -1 loops without end.
    mixer_->playMusic(music_, loop ? -1 : 1);
}

void SdlBackend::stopMusic() {
    if (audioOpen())
        mixer_->haltMusic();
}

void SdlBackend::setMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (audioOpen())
        mixer_->volumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

void SdlBackend::playEffect(const std::string& path, bool loop, float, float pan, float gain) {
    if (!openAudio())
        return;
    // A reference into the cache, so the load fills the entry itself. A failed load erases the
    // entry again, which lets the next call retry and leaves no null chunk for the destructor.
    Mix_Chunk*& chunk = chunks_[path];
    if (!chunk)
        chunk = mixer_->loadWav(path.c_str());
    if (!chunk) {
        chunks_.erase(path);
        engine::log("desktop: cannot play " + path + ": " + SDL_GetError());
        return;
    }
    const int channel = mixer_->playChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0)
        return; // every channel busy: the effect is skipped
    // Volume and panning belong to the channel, known only once playback has picked one, and are
    // set every time because the channel may keep an earlier effect's values.
    mixer_->volume(channel,
                   static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    const float right = std::clamp((pan + 1) / 2, 0.0f, 1.0f);
    // A pan of -1 gives 254 left and 0 right, 0 gives 127 each, 1 gives 0 and 254.
    mixer_->setPanning(channel, static_cast<Uint8>(std::lround((1 - right) * 254)),
                       static_cast<Uint8>(std::lround(right * 254)));
}

void SdlBackend::stopAllEffects() {
    if (audioOpen())
        mixer_->haltChannel(-1);
}

} // namespace engine::sdl
