// SPDX-License-Identifier: MIT
// The bare side of player_start_bench: an SDL program that opens the window and the renderer
// the player opens where nobody watches, decodes the given pictures with the engine's decoder,
// uploads each in the renderer's own format and copies it once, as a hand-written SDL loop
// drawing that frame would, presents once and prints the time of the present (monotonic
// nanoseconds).
//
//   player_start_bare PICTURE...

#include "engine/Image.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

int main(int argc, char** argv) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return 1;
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Window* window =
        SDL_CreateWindow("Plumtwiggle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 640,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window)
        return 1;
    const Uint32 kind =
        SDL_GetHint(SDL_HINT_RENDER_DRIVER) ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, kind);
    if (!renderer)
        return 1;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.num_texture_formats == 0)
        return 1;
    const Uint32 format = info.texture_formats[0];
    SDL_RenderClear(renderer);
    for (int i = 1; i < argc; ++i) {
        std::optional<engine::Image> image = engine::decodePngFile(argv[i]);
        if (!image)
            return 1;
        SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC,
                                                 image->width, image->height);
        if (!texture)
            return 1;
        const int pitch = image->width * 4;
        std::vector<std::uint8_t> native(image->rgba.size());
        SDL_ConvertPixels(image->width, image->height, SDL_PIXELFORMAT_RGBA32, image->rgba.data(),
                          pitch, format, native.data(), pitch);
        SDL_UpdateTexture(texture, nullptr, native.data(), pitch);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        const SDL_Rect at{0, 0, image->width, image->height};
        SDL_RenderCopy(renderer, texture, nullptr, &at);
    }
    SDL_RenderPresent(renderer);
    const auto presented = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("%lld\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(presented).count()));
    std::fflush(stdout);
    std::_Exit(0);
}
