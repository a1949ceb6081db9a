// SPDX-License-Identifier: MIT
#include "SdlLibraries.h"

#ifndef __EMSCRIPTEN__
#include "engine/SharedLibrary.h"
#endif

namespace engine::sdl {

#ifdef __EMSCRIPTEN__

// A web page opens no libraries: both are linked, and their tables hold the linked functions.

bool Mixer::load(std::string&) {
    // The addresses are fixed at link time, so nothing here can fail: the reason string goes
    // unnamed and untouched, and the result is true on each call.
    openAudio = &Mix_OpenAudio;
    closeAudio = &Mix_CloseAudio;
    init = &Mix_Init;
    quit = &Mix_Quit;
    loadMusic = &Mix_LoadMUS;
    freeMusic = &Mix_FreeMusic;
    playMusic = &Mix_PlayMusic;
    haltMusic = &Mix_HaltMusic;
    volumeMusic = &Mix_VolumeMusic;
    // Taking this address needs a header that declares Mix_LoadWAV as a function, not as a macro.
    loadWav = &Mix_LoadWAV;
    freeChunk = &Mix_FreeChunk;
    playChannel = &Mix_PlayChannel;
    haltChannel = &Mix_HaltChannel;
    volume = &Mix_Volume;
    setPanning = &Mix_SetPanning;
    return true;
}

bool Ttf::load(std::string&) {
    init = &TTF_Init;
    quit = &TTF_Quit;
    openFont = &TTF_OpenFont;
    closeFont = &TTF_CloseFont;
    fontHeight = &TTF_FontHeight;
    renderBlended = &TTF_RenderUTF8_Blended;
    sizeUtf8 = &TTF_SizeUTF8;
    return true;
}

#else

bool Mixer::load(std::string& why) {
    // Static, so the library object is made on the first call and outlives it, as the pointers
    // bound from it must.
    static SharedLibrary library{"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"};
    // The chain stops at the first name that does not bind. Entries before it stay filled and
    // those after it keep their null, so the table is fit for use only after true.
    if (library.loaded() && library.bind(openAudio, "Mix_OpenAudio") &&
        library.bind(closeAudio, "Mix_CloseAudio") && library.bind(init, "Mix_Init") &&
        library.bind(quit, "Mix_Quit") && library.bind(loadMusic, "Mix_LoadMUS") &&
        library.bind(freeMusic, "Mix_FreeMusic") && library.bind(playMusic, "Mix_PlayMusic") &&
        library.bind(haltMusic, "Mix_HaltMusic") && library.bind(volumeMusic, "Mix_VolumeMusic") &&
        library.bind(loadWav, "Mix_LoadWAV") && library.bind(freeChunk, "Mix_FreeChunk") &&
        library.bind(playChannel, "Mix_PlayChannel") &&
        library.bind(haltChannel, "Mix_HaltChannel") && library.bind(volume, "Mix_Volume") &&
        library.bind(setPanning, "Mix_SetPanning"))
        return true;
    // Written only on failure; a successful load leaves the caller's string as it was.
    why = library.error();
    return false;
}

bool Ttf::load(std::string& why) {
    // A separate object from the mixer's: sound can load where text does not, and the other way
    // round.
    static SharedLibrary library{"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"};
    if (library.loaded() && library.bind(init, "TTF_Init") && library.bind(quit, "TTF_Quit") &&
        library.bind(openFont, "TTF_OpenFont") && library.bind(closeFont, "TTF_CloseFont") &&
        library.bind(fontHeight, "TTF_FontHeight") &&
        library.bind(renderBlended, "TTF_RenderUTF8_Blended") &&
        library.bind(sizeUtf8, "TTF_SizeUTF8"))
        return true;
    why = library.error();
    return false;
}

#endif

} // namespace engine::sdl
