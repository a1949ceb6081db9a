// SPDX-License-Identifier: MIT
// The SDL backend's sound: music and effects through SDL2_mixer, silent when no device opened.
#include "SdlBackend.h"
#include "SdlLibraries.h"
#include "engine/Log.h"
#include "engine/SharedLibrary.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace engine::sdl {

namespace {

#ifdef __EMSCRIPTEN__

// A web page's sound is the browser's: there is no libasound to quieten.
void quietAlsa() {}

std::string takeLastAlsaMessage() {
    return {};
}

#else

// libasound writes every failed step of finding a device onto standard error ("ALSA lib
// confmisc.c:855:(parse_card) cannot find card '0'", eight lines on a machine without a sound
// card) while SDL opens the device. The player keeps the terminal quiet: its handler keeps the
// last message, the one that gave up ("Unknown PCM default"), for the player's own log line.
// libasound is opened here, before SDL opens it, so that SDL's copy is the same one, handler set.
struct Alsa {
    using ErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
    int (*setErrorHandler)(ErrorHandler) = nullptr;

    bool load(std::string& why) {
        static SharedLibrary library{"libasound.so.2", "libasound.so"};
        if (library.loaded() && library.bind(setErrorHandler, "snd_lib_error_set_handler"))
            return true;
        why = library.error();
        return false;
    }
};

// The handler may be called from SDL's audio thread too.
std::mutex alsaMessageMutex;
std::string lastAlsaMessage;

void keepAlsaMessage(const char*, int, const char*, int, const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    const std::lock_guard lock(alsaMessageMutex);
    lastAlsaMessage = text;
}

// Where there is no libasound, nothing of it can be written either.
void quietAlsa() {
    std::string why;
    if (const Alsa* alsa = loadOnce<Alsa>(why))
        alsa->setErrorHandler(keepAlsaMessage);
}

std::string takeLastAlsaMessage() {
    const std::lock_guard lock(alsaMessageMutex);
    return std::exchange(lastAlsaMessage, {});
}

#endif

} // namespace

// ---- Audio

bool SdlBackend::openAudio() {
    if (audio_ != AudioState::Unopened)
        return audio_ == AudioState::Open;
    audio_ = AudioState::Silent;
    std::string why;
    mixer_ = loadOnce<Mixer>(why);
    if (!mixer_) {
        engine::log("desktop: no sound, playing silent (" + why + ")");
        return false;
    }
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        mixer_->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::string reason = SDL_GetError();
        if (const std::string alsaSaid = takeLastAlsaMessage(); !alsaSaid.empty())
            reason += "; ALSA: " + alsaSaid;
        engine::log("desktop: no audio device, playing silent (" + reason + ")");
        return false;
    }
    takeLastAlsaMessage();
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
