// SPDX-License-Identifier: MIT
#pragma once
// SDL2_mixer and SDL2_ttf, opened on the first sound and the first line of text
// (engine::loadOnce<Mixer>, engine::loadOnce<Ttf>): together they bring some forty libraries,
// codecs and font shaping, that a start does not need. A web page links them, and the same
// tables hold the linked functions.

#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <string>

namespace engine::sdl {

struct Mixer {
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_Init) init = nullptr;
    decltype(&Mix_Quit) quit = nullptr;
    decltype(&Mix_LoadMUS) loadMusic = nullptr;
    decltype(&Mix_FreeMusic) freeMusic = nullptr;
    decltype(&Mix_PlayMusic) playMusic = nullptr;
    decltype(&Mix_HaltMusic) haltMusic = nullptr;
    decltype(&Mix_VolumeMusic) volumeMusic = nullptr;
    decltype(&Mix_LoadWAV) loadWav = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_PlayChannel) playChannel = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
    decltype(&Mix_SetPanning) setPanning = nullptr;

    bool load(std::string& why);
};

struct Ttf {
    decltype(&TTF_Init) init = nullptr;
    decltype(&TTF_Quit) quit = nullptr;
    decltype(&TTF_OpenFont) openFont = nullptr;
    decltype(&TTF_CloseFont) closeFont = nullptr;
    decltype(&TTF_FontHeight) fontHeight = nullptr;
    decltype(&TTF_RenderUTF8_Blended) renderBlended = nullptr;
    decltype(&TTF_SizeUTF8) sizeUtf8 = nullptr;

    bool load(std::string& why);
};

} // namespace engine::sdl
