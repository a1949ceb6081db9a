// SPDX-License-Identifier: MIT
// The window's life: opening, closing, its overlays and fullscreen, and the system's log. The
// drawing is in SdlRenderer.cpp, the sound in SdlAudio.cpp, the window's events in SdlInput.cpp.
#include "SdlBackend.h"

#include "SdlLibraries.h"
#include "engine/Engine.h"
#include "engine/Log.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace engine::sdl {

std::unique_ptr<SdlBackend> SdlBackend::create(const WindowOptions& options, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // SDL falls back to drawing offscreen when there is no display; only a run that asks for
    // that may have it, a player would otherwise run with nothing to see.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool watched = driver != "offscreen" && driver != "dummy";
    if (!watched && (!asked || driver != asked)) {
        SDL_Quit();
        error = "no display found (set SDL_VIDEODRIVER=offscreen to run without one)";
        return nullptr;
    }
    // Where nobody watches, SDL would otherwise send its software framebuffer through GL:
    // half the start-up time and three times the frame. SDL_RENDER_DRIVER still picks another
    // renderer, and the environment's own hint wins over this one.
    const bool software = options.software || (!watched && !SDL_GetHint(SDL_HINT_RENDER_DRIVER));
    if (!watched)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    b->fullscreen_ = options.fullscreen;
    b->stickyDrag_ = options.stickyDrag;
    b->keepShape_ = options.keepShape;
    b->echoLog_ = options.echoLog;
    b->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, options.width), std::max(1, options.height), flags);
    if (!b->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (!software)
        b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!b->renderer_)
        b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!b->renderer_) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(b->renderer_, &info);
    // The renderer's first format is the one it draws from without converting.
    b->format_ =
        info.num_texture_formats > 0 ? info.texture_formats[0] : Uint32{SDL_PIXELFORMAT_ARGB8888};
    SDL_SetRenderDrawBlendMode(b->renderer_, SDL_BLENDMODE_BLEND);
    // Only where a fill's pixels are known to equal the copy's (tests/desktop/solid_fill_test).
    b->solidFills_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if ((info.flags & SDL_RENDERER_TARGETTEXTURE) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0)
        b->sceneDrawing_ = SceneDrawing::WhenScaled;
    // In the window's own format SDL scales the texture into it without converting.
    const Uint32 windowFormat = SDL_GetWindowPixelFormat(b->window_);
    b->targetFormat_ =
        (info.flags & SDL_RENDERER_SOFTWARE) != 0 && windowFormat != SDL_PIXELFORMAT_UNKNOWN
            ? windowFormat
            : b->format_;
    // Presenting an offscreen GL surface runs nothing: the driver would queue every frame's
    // drawing, and hold its memory, for ever.
    if (!watched && std::string_view(info.name).starts_with("opengl"))
        b->finishGl_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    addTextureObserver(b.get());
    b->overlays_.push_back(&b->pointerLayer_);
    b->updateFrameSize();
    // Controllers are a help, not a need: without the subsystem the keys still move the
    // pointer. Those there at the start are opened now, the rest as they are plugged in.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            b->openController(i);
    } else {
        engine::log(std::string("desktop: no game controllers: ") + SDL_GetError());
    }

    b->fontFile_ = options.fontFile;
    if (options.mute) {
        engine::log("desktop: sound is off (--mute)");
        b->audio_ = AudioState::Silent;
    }
    return b;
}

SdlBackend::~SdlBackend() {
    closeControllers();
    if (audio_ == AudioState::Open) {
        mixer_->haltChannel(-1);
        mixer_->haltMusic();
        if (music_)
            mixer_->freeMusic(music_);
        for (auto& [path, chunk] : chunks_)
            mixer_->freeChunk(chunk);
        mixer_->closeAudio();
        mixer_->quit();
    }
    removeTextureObserver(this);
    for (auto& [picture, uploaded] : textures_)
        SDL_DestroyTexture(uploaded.texture);
    for (auto& [key, line] : texts_)
        SDL_DestroyTexture(line.texture);
    if (target_)
        SDL_DestroyTexture(target_);
    for (auto& [size, font] : fontsBySize_)
        ttf_->closeFont(font);
    if (font_) {
        ttf_->closeFont(font_);
        ttf_->quit();
    }
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlBackend::addOverlay(Overlay* overlay) {
    // The pointer stays above them all.
    if (overlay)
        overlays_.insert(overlays_.end() - 1, overlay);
    updateFrameSize();
}

void SdlBackend::removeOverlay(Overlay* overlay) {
    std::erase(overlays_, overlay);
    if (pressOwner_ == overlay)
        pressOwner_ = nullptr;
    updateFrameSize();
}

void SdlBackend::toggleFullscreen() {
    if (!fullscreen_)
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Back from fullscreen the window is as it was, whatever size the system left it at.
    if (!fullscreen_ && windowedW_ > 0 && windowedH_ > 0)
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
    updateFrameSize();
}

// ---- System

void SdlBackend::openUrl(const std::string& url) {
    if (urlHandler_)
        urlHandler_(url);
    else
        engine::log("desktop: address not opened (nothing here opens addresses): " + url);
}

void SdlBackend::log(std::string_view line) {
    if (echoLog_)
        std::cerr << line << '\n';
}

} // namespace engine::sdl
