#include "SdlBackend.h"

#include "UrlOpener.h"
#include "engine/Director.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <numbers>

namespace engine::sdl {

namespace {
// Decoded pictures are RGBA bytes in memory order.
constexpr Uint32 kImageFormat = SDL_PIXELFORMAT_RGBA32;

std::uint8_t mul(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// A node's opacity times its parents': fading a layer fades what is on it.
std::uint8_t shownOpacity(const Node* node) {
    std::uint8_t alpha = node->opacity();
    for (const Node* p = node->parent(); p && alpha; p = p->parent())
        if (p->opacity() != 255)
            alpha = mul(alpha, p->opacity());
    return alpha;
}

std::string dateAndTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}
} // namespace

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
    // Presenting an offscreen GL surface runs nothing: the driver would queue every frame's
    // drawing, and hold its memory, for ever.
    if (!watched && std::string_view(info.name).starts_with("opengl"))
        b->finishGl_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    addTextureObserver(b.get());
    b->updateFrameSize();

    if (!options.fontFile.empty()) {
        if (TTF_Init() == 0)
            b->font_ = TTF_OpenFont(options.fontFile.c_str(), 32);
        if (!b->font_)
            engine::log("desktop: no text in the window (font " + options.fontFile +
                        " did not open: " + TTF_GetError() + ")");
    }

    if (options.mute) {
        engine::log("desktop: sound is off (--mute)");
    } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
               Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::log(std::string("desktop: no audio device, playing silent (") + SDL_GetError() +
                    ")");
    } else {
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        b->audioOpen_ = true;
    }
    return b;
}

SdlBackend::~SdlBackend() {
    if (audioOpen_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music_)
            Mix_FreeMusic(music_);
        for (auto& [path, chunk] : chunks_)
            Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
    }
    removeTextureObserver(this);
    for (auto& [picture, uploaded] : textures_)
        SDL_DestroyTexture(uploaded.texture);
    for (auto& [key, line] : texts_)
        SDL_DestroyTexture(line.texture);
    if (font_) {
        TTF_CloseFont(font_);
        TTF_Quit();
    }
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_Quit();
}

// ---- Geometry

PixelRect fitGameArea(int outW, int outH, float designW, float designH, float band) {
    outW = std::max(1, outW);
    outH = std::max(1, outH);
    if (band <= 0 || designW <= 0 || designH <= 0)
        return {0, 0, outW, outH};
    const double scale = std::min(outW / double{designW}, outH / (double{designH} + band));
    const int w = std::clamp(static_cast<int>(std::lround(designW * scale)), 1, outW);
    const int h = std::clamp(static_cast<int>(std::lround(designH * scale)), 1, outH);
    const int bandPixels = static_cast<int>(std::lround(band * scale));
    return {(outW - w) / 2, std::max(0, (outH - h - bandPixels) / 2), w, h};
}

void SdlBackend::updateFrameSize() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    outW_ = static_cast<float>(std::max(1, w));
    outH_ = static_cast<float>(std::max(1, h));
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    float band = 0;
    for (const Overlay* overlay : overlays_)
        band = std::max(band, overlay->bandBelow());
    game_ = fitGameArea(w, h, designW_, designH_, band);
}

Vec2 SdlBackend::toScreen(Vec2 p) const {
    return {static_cast<float>(game_.x) + p.x * scaleX(),
            static_cast<float>(game_.y + game_.h) - p.y * scaleY()};
}

Vec2 SdlBackend::windowToDesign(float x, float y) const {
    // Window points to output pixels (they differ on high-density screens), then through the
    // game area alone: the band and the bars around it are not the game's.
    const float px = x * outW_ / static_cast<float>(std::max(1, windowW_));
    const float py = y * outH_ / static_cast<float>(std::max(1, windowH_));
    return {(px - static_cast<float>(game_.x)) / scaleX(),
            designH_ - (py - static_cast<float>(game_.y)) / scaleY()};
}

// ---- Textures

SDL_Texture* SdlBackend::textureFor(const std::shared_ptr<const Texture>& texture) {
    Uploaded* uploaded = upload(texture);
    return uploaded ? uploaded->texture : nullptr;
}

SdlBackend::Uploaded* SdlBackend::upload(const std::shared_ptr<const Texture>& texture) {
    if (!texture)
        return nullptr;
    if (auto it = textures_.find(texture.get()); it != textures_.end())
        return &it->second;
    const Image* pixels = texture->pixels();
    if (!pixels)
        return nullptr;
    const Image& image = *pixels;
    SDL_Texture* made =
        SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!made) {
        engine::log("desktop: cannot upload " + texture->path + ": " + SDL_GetError());
        return nullptr;
    }
    const int pitch = image.width * 4;
    if (format_ == kImageFormat) {
        SDL_UpdateTexture(made, nullptr, image.rgba.data(), pitch);
    } else {
        // Converted once here, so drawing never converts.
        std::vector<std::uint8_t> native(image.rgba.size());
        SDL_ConvertPixels(image.width, image.height, kImageFormat, image.rgba.data(), pitch,
                          format_, native.data(), pitch);
        SDL_UpdateTexture(made, nullptr, native.data(), pitch);
        ++converted_;
    }
    bool opaque = true;
    for (std::size_t i = 3; i < image.rgba.size() && opaque; i += 4)
        opaque = image.rgba[i] == 255;
    // The renderer's copy is the one drawn from: the picture is kept once.
    texture->dropPixels();
    Uploaded& kept = textures_[texture.get()];
    kept = Uploaded{made, opaque, true};
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    return &kept;
}

void SdlBackend::setBlending(Uploaded& picture, bool blend) {
    // Blending a pixel of alpha 255 at full opacity gives the picture's own pixel: an opaque
    // picture drawn plainly skips the blend's cost and looks the same.
    blend = blend || !picture.opaque;
    if (blend == picture.blending)
        return;
    SDL_SetTextureBlendMode(picture.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    picture.blending = blend;
}

void SdlBackend::textureFreed(const Texture& texture) {
    if (auto it = textures_.find(&texture); it != textures_.end()) {
        SDL_DestroyTexture(it->second.texture);
        textures_.erase(it);
    }
}

std::vector<std::string> SdlBackend::heldPictures() const {
    std::vector<std::string> paths;
    paths.reserve(textures_.size());
    for (const auto& [picture, texture] : textures_)
        paths.push_back(picture->path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// ---- Drawing

void SdlBackend::drawTextured(Uploaded* picture, const Rect& source, float textureHeight,
                              const AffineTransform& m, Color3B tint, std::uint8_t alpha) {
    if (!picture || alpha == 0 || source.empty())
        return;
    SDL_Texture* texture = picture->texture;
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, alpha);
    // Picture rows run top to bottom, local y upwards: the source's top row is its maxY.
    const SDL_Rect src{static_cast<int>(std::lround(source.minX())),
                       static_cast<int>(std::lround(textureHeight - source.maxY())),
                       static_cast<int>(std::lround(source.size.width)),
                       static_cast<int>(std::lround(source.size.height))};
    const float kx = scaleX(), ky = scaleY();
    if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
        // Neither rotated nor mirrored: the common case, a plain copy.
        setBlending(*picture, alpha != 255 || tint != Color3B{255, 255, 255});
        const Vec2 topLeft = toScreen(m.apply(Vec2{source.minX(), source.maxY()}));
        const SDL_FRect dst{topLeft.x, topLeft.y, m.a * source.size.width * kx,
                            m.d * source.size.height * ky};
        SDL_RenderCopyF(renderer_, texture, &src, &dst);
        return;
    }
    // Screen vectors of the picture's rows (u) and columns going down (v).
    const float ux = m.a * source.size.width * kx, uy = -m.b * source.size.width * ky;
    const float vx = -m.c * source.size.height * kx, vy = m.d * source.size.height * ky;
    const float w = std::hypot(ux, uy), h = std::hypot(vx, vy);
    if (w <= 0 || h <= 0)
        return;
    setBlending(*picture, true); // the turned picture's corners are not the picture's
    const double angle = std::atan2(uy, ux);
    // After turning by `angle`, "down" points at (-sin, cos); a v against it is a mirror.
    const bool flip = vx * -std::sin(angle) + vy * std::cos(angle) < 0;
    const Vec2 centre = toScreen(m.apply(source.center()));
    const SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    SDL_RenderCopyExF(renderer_, texture, &src, &dst, angle * 180 / std::numbers::pi, nullptr,
                      flip ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

void SdlBackend::drawSprite(Sprite* sprite, std::uint8_t alpha) {
    const auto& texture = sprite->texture();
    if (!texture)
        return;
    const Size size = texture->size();
    drawTextured(upload(texture), Rect{0, 0, size.width, size.height}, size.height,
                 sprite->nodeToWorldTransform(), sprite->color(), alpha);
}

void SdlBackend::drawBar(ProgressBar* bar, std::uint8_t alpha) {
    Sprite* sprite = bar->sprite();
    if (!sprite || !sprite->texture() || bar->percentage() <= 0)
        return;
    const auto& picture = sprite->texture();
    Uploaded* uploaded = upload(picture);
    const Size size = picture->size();
    const AffineTransform world = bar->nodeToWorldTransform();
    const Color3B tint = sprite->color();
    alpha = mul(alpha, sprite->opacity());
    if (bar->type() == ProgressBar::Type::Bar) {
        drawTextured(uploaded, bar->visibleRect(), size.height, world, tint, alpha);
        return;
    }
    // Radial: a fan from the centre, clockwise from twelve o'clock.
    if (!uploaded)
        return;
    SDL_Texture* texture = uploaded->texture;
    setBlending(*uploaded, true);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const SDL_Color colour{tint.r, tint.g, tint.b, alpha};
    const float hw = size.width / 2, hh = size.height / 2;
    auto vertex = [&](float x, float y) {
        const Vec2 p = toScreen(world.apply(Vec2{x, y}));
        return SDL_Vertex{{p.x, p.y}, colour, {x / size.width, 1 - y / size.height}};
    };
    const double sweep = bar->percentage() / 100.0 * 2 * std::numbers::pi;
    const int steps = std::max(1, static_cast<int>(std::ceil(sweep / (2 * std::numbers::pi) * 64)));
    std::vector<SDL_Vertex> fan;
    fan.reserve(static_cast<std::size_t>(steps) * 3);
    auto edgePoint = [&](double theta) {
        const double dx = std::sin(theta), dy = std::cos(theta);
        const double t = std::min(std::abs(dx) > 1e-9 ? hw / std::abs(dx) : 1e9,
                                  std::abs(dy) > 1e-9 ? hh / std::abs(dy) : 1e9);
        return vertex(static_cast<float>(hw + dx * t), static_cast<float>(hh + dy * t));
    };
    for (int i = 0; i < steps; ++i) {
        fan.push_back(vertex(hw, hh));
        fan.push_back(edgePoint(sweep * i / steps));
        fan.push_back(edgePoint(sweep * (i + 1) / steps));
    }
    SDL_RenderGeometry(renderer_, texture, fan.data(), static_cast<int>(fan.size()), nullptr, 0);
}

void SdlBackend::drawParticles(ParticleSystem* system, std::uint8_t alpha) {
    const ParticleConfig& c = system->config();
    SDL_Texture* texture = nullptr;
    if (!c.picture.empty()) {
        ParticlePicture& known = particlePictures_[c.picture];
        std::shared_ptr<const Texture> picture = known.loaded.lock();
        if (!picture && !known.unusable) {
            Engine& engine = Engine::current();
            const std::string path = engine.files().fullPathFor(c.picture);
            if (!path.empty())
                picture = engine.textures().load(path);
            known = {picture, !picture};
        }
        if (Uploaded* uploaded = upload(picture)) {
            setBlending(*uploaded, true);
            texture = uploaded->texture;
        }
    }
    const AffineTransform world = system->nodeToWorldTransform();
    const float kx = scaleX(), ky = scaleY();
    const float worldScale = std::hypot(world.a, world.b);
    auto lerp = [](double a, double b, double t) {
        return a + (b - a) * t;
    };
    for (const ParticleSystem::Particle& p : system->particles()) {
        const double t = std::clamp(p.age / p.life, 0.0, 1.0);
        const auto channel = [&](std::uint8_t from, std::uint8_t to) {
            return static_cast<std::uint8_t>(std::lround(lerp(from, to, t)));
        };
        const Color4B col{
            channel(c.startColor.r, c.endColor.r), channel(c.startColor.g, c.endColor.g),
            channel(c.startColor.b, c.endColor.b), channel(c.startColor.a, c.endColor.a)};
        const std::uint8_t a = mul(col.a, alpha);
        if (a == 0)
            continue;
        const float side = static_cast<float>(lerp(c.startSize, c.endSize, t)) * worldScale;
        const Vec2 centre = toScreen(world.apply(p.position));
        const SDL_FRect dst{centre.x - side * kx / 2, centre.y - side * ky / 2, side * kx,
                            side * ky};
        if (texture) {
            SDL_SetTextureColorMod(texture, col.r, col.g, col.b);
            SDL_SetTextureAlphaMod(texture, a);
            SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
        } else {
            SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, a);
            SDL_RenderFillRectF(renderer_, &dst);
        }
    }
}

void SdlBackend::drawWebView(WebView* view) {
    // No browser can be embedded: a framed panel with the page's address.
    const Rect box = view->worldBoundingBox();
    if (box.empty())
        return;
    fillRect(box, {250, 250, 252, 255});
    frameRect(box, {90, 60, 120, 255}, 4);
    const float line = std::min(28.0f, box.size.height / 6);
    text("Web page", {box.midX(), box.maxY() - line * 1.5f}, line, {90, 60, 120, 255});
    text(view->url().empty() ? "(no address)" : view->url(), box.center(), line * 0.8f,
         {30, 30, 30, 255});
    text("click to open it in your browser", {box.midX(), box.minY() + line * 1.5f}, line * 0.7f,
         {110, 110, 110, 255});
}

void SdlBackend::drawNode(Node* node) {
    if (auto* sprite = dynamic_cast<Sprite*>(node))
        drawSprite(sprite, shownOpacity(node));
    else if (auto* bar = dynamic_cast<ProgressBar*>(node))
        drawBar(bar, shownOpacity(node));
    else if (auto* particles = dynamic_cast<ParticleSystem*>(node))
        drawParticles(particles, shownOpacity(node));
    else if (auto* web = dynamic_cast<WebView*>(node))
        drawWebView(web);
}

void SdlBackend::drawScene(Scene* scene) {
    if (!scene)
        return;
    order_.clear();
    collectDrawOrder(scene, order_, true);
    for (Node* node : order_)
        drawNode(node);
}

void SdlBackend::fillScreen(Color3B color, std::uint8_t alpha) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, alpha);
    const SDL_Rect area{game_.x, game_.y, game_.w, game_.h};
    SDL_RenderFillRect(renderer_, &area);
}

void SdlBackend::drawFrame(Director& director) {
    if (GLView* view = director.openGLView()) {
        const Size design = view->designResolutionSize();
        designW_ = design.width;
        designH_ = design.height;
    }
    updateFrameSize();
    if (GLView* view = director.openGLView())
        view->setFrameSize({static_cast<float>(game_.w), static_cast<float>(game_.h)});
    // A viewport left over from before a size change would crop or zoom the picture.
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Pictures that reach past the design area stay out of the band and the bars.
    const SDL_Rect clip{game_.x, game_.y, game_.w, game_.h};
    SDL_RenderSetClipRect(renderer_, &clip);
    Scene* running = director.runningScene();
    if (auto* fade = dynamic_cast<TransitionFade*>(running)) {
        // The outgoing scene darkens to the colour during the first half, the incoming one
        // comes out of it during the second.
        const double p = std::clamp(fade->progress(), 0.0, 1.0);
        drawScene(p < 0.5 ? fade->outgoing() : fade->incoming());
        const double cover = p < 0.5 ? p * 2 : (1 - p) * 2;
        fillScreen(fade->color(), static_cast<std::uint8_t>(std::lround(cover * 255)));
    } else {
        drawScene(running);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    const double now = director.totalTime();
    const double step = lastGameTime_ < 0 ? 0 : std::max(0.0, now - lastGameTime_);
    lastGameTime_ = now;
    for (Overlay* overlay : overlays_)
        overlay->update(step);
    drawOverlays();
    dropUndrawnTexts();
    drawn_ = true;
}

void SdlBackend::drawOverlays() {
    for (Overlay* overlay : overlays_)
        overlay->draw(*this);
    if (!notice_.empty()) {
        if (SDL_GetTicks64() >= noticeUntil_) {
            notice_.clear();
        } else {
            const Rect box{designW_ / 2 - 400, designH_ - 70, 800, 56};
            fillRect(box, {40, 30, 60, 230});
            text(notice_, box.center(), 26, {255, 255, 255, 255});
        }
    }
}

void SdlBackend::present() {
    if (drawn_) {
        SDL_RenderPresent(renderer_);
        if (finishGl_)
            finishGl_();
    }
    drawn_ = false;
}

std::optional<Image> SdlBackend::readFrame() {
    if (!drawn_)
        return std::nullopt;
    // The game area only: a capture is the game's picture, never the band's ad.
    const SDL_Rect area{game_.x, game_.y, game_.w, game_.h};
    Image image;
    image.width = area.w;
    image.height = area.h;
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    if (SDL_RenderReadPixels(renderer_, &area, kImageFormat, image.rgba.data(), image.width * 4) !=
        0) {
        engine::log(std::string("desktop: cannot read the frame: ") + SDL_GetError());
        return std::nullopt;
    }
    return image;
}

// ---- Painter

void SdlBackend::fillRect(const Rect& r, Color4B c) {
    const Vec2 topLeft = toScreen({r.minX(), r.maxY()});
    const SDL_FRect dst{topLeft.x, topLeft.y, r.size.width * scaleX(), r.size.height * scaleY()};
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &dst);
}

void SdlBackend::frameRect(const Rect& r, Color4B c, float width) {
    fillRect({r.minX(), r.minY(), r.size.width, width}, c);
    fillRect({r.minX(), r.maxY() - width, r.size.width, width}, c);
    fillRect({r.minX(), r.minY(), width, r.size.height}, c);
    fillRect({r.maxX() - width, r.minY(), width, r.size.height}, c);
}

void SdlBackend::text(const std::string& line, Vec2 centre, float height, Color4B c) {
    if (!font_ || line.empty())
        return;
    std::string key{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b),
                    static_cast<char>(c.a)};
    key += line;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        SDL_Surface* surface =
            TTF_RenderUTF8_Blended(font_, line.c_str(), SDL_Color{c.r, c.g, c.b, c.a});
        if (!surface)
            return;
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
        const TextTexture made{texture, surface->w, surface->h};
        SDL_FreeSurface(surface);
        if (!texture)
            return;
        it = texts_.emplace(std::move(key), made).first;
    }
    TextTexture& shown = it->second;
    shown.drawn = true;
    const float scale = height / static_cast<float>(std::max(1, TTF_FontHeight(font_)));
    const float w = static_cast<float>(shown.width) * scale * scaleX();
    const float h = static_cast<float>(shown.height) * scale * scaleY();
    const Vec2 at = toScreen(centre);
    const SDL_FRect dst{at.x - w / 2, at.y - h / 2, w, h};
    SDL_RenderCopyF(renderer_, shown.texture, nullptr, &dst);
}

void SdlBackend::dropUndrawnTexts() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.drawn) {
            it->second.drawn = false;
            ++it;
        } else {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        }
    }
}

Rect SdlBackend::window() const {
    const float kx = scaleX(), ky = scaleY();
    return {-static_cast<float>(game_.x) / kx,
            designH_ - (outH_ - static_cast<float>(game_.y)) / ky, outW_ / kx, outH_ / ky};
}

// ---- Input

void SdlBackend::queueTouch(TouchPhase phase, Vec2 designPoint) {
    queue_.push_back({Queued::Touch, phase, designPoint, KeyCode::Back});
}

void SdlBackend::queueKey(KeyCode key) {
    queue_.push_back({Queued::Key, TouchPhase::Began, {}, key});
}

void SdlBackend::pollEvents() {
    // A mouse position names a pixel: its centre, so the band's first row is not the game's.
    const auto atPixel = [this](int x, int y) {
        return windowToDesign(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                // Sticky: the click after the one that picked up is the release.
                const bool drop = stickyDrag_ && mouseDown_;
                mouseDown_ = !drop;
                queueTouch(drop ? TouchPhase::Ended : TouchPhase::Began,
                           atPixel(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
                queueTouch(TouchPhase::Moved, atPixel(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_ && !stickyDrag_ &&
                e.button.which != SDL_TOUCH_MOUSEID) {
                mouseDown_ = false;
                queueTouch(TouchPhase::Ended, atPixel(e.button.x, e.button.y));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fingers come in fractions of the window.
            const Vec2 p = windowToDesign(e.tfinger.x * static_cast<float>(windowW_),
                                          e.tfinger.y * static_cast<float>(windowH_));
            queueTouch(e.type == SDL_FINGERDOWN ? TouchPhase::Began
                       : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                : TouchPhase::Moved,
                       p);
            break;
        }
        case SDL_KEYUP:
            switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK:
                queueKey(KeyCode::Back);
                break;
            case SDLK_BACKSPACE:
                queueKey(KeyCode::Backspace);
                break;
            case SDLK_F11:
                toggleFullscreen();
                break;
            case SDLK_F12:
                screenshot();
                break;
            default:
                break;
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED)
                updateFrameSize();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            updateFrameSize();
            break;
        default:
            break;
        }
    }
}

WebView* SdlBackend::webViewAt(Vec2 point) {
    Director& director = Engine::current().director();
    Scene* scene = director.isInTransition() ? nullptr : director.runningScene();
    if (!scene)
        return nullptr;
    std::vector<Node*> order;
    collectDrawOrder(scene, order, true);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (auto* web = dynamic_cast<WebView*>(*it))
            if (web->worldBoundingBox().containsPoint(point))
                return web;
    return nullptr;
}

void SdlBackend::dispatchInput(Director& director) {
    bool phaseChanged = false;
    while (!queue_.empty()) {
        const Queued q = queue_.front();
        if (q.kind == Queued::Key) {
            queue_.pop_front();
            const bool taken = std::any_of(overlays_.rbegin(), overlays_.rend(),
                                           [&](Overlay* o) { return o->keyReleased(q.key); });
            if (!taken)
                director.dispatchKeyReleased(q.key);
            continue;
        }
        const bool edge = q.phase != TouchPhase::Moved;
        if (edge && phaseChanged)
            break; // the rest waits for the next frame
        queue_.pop_front();
        phaseChanged = phaseChanged || edge;
        const Rect area{0, 0, designW_, designH_};
        if (q.phase == TouchPhase::Began) {
            pressOffGame_ = false;
            pressOwner_ = nullptr;
            for (auto it = overlays_.rbegin(); it != overlays_.rend() && !pressOwner_; ++it)
                if ((*it)->press(q.point))
                    pressOwner_ = *it;
            pressOffGame_ = pressOwner_ != nullptr;
            if (!pressOffGame_ && !area.containsPoint(q.point))
                pressOffGame_ = true; // the band or the bars: nothing of the game is there
            if (!pressOffGame_) {
                if (WebView* web = webViewAt(q.point)) {
                    pressOffGame_ = true;
                    Engine::current().openURL(web->url());
                }
            }
        } else if (pressOwner_) {
            if (q.phase == TouchPhase::Moved) {
                pressOwner_->moved(q.point);
            } else {
                pressOwner_->released(q.point);
                pressOwner_ = nullptr;
            }
        }
        if (!pressOffGame_) {
            // A finger dragged off the game area stays at its edge, as on a phone's screen.
            const Vec2 at{std::clamp(q.point.x, 0.0f, designW_),
                          std::clamp(q.point.y, 0.0f, designH_)};
            director.dispatchTouch(q.phase, at);
        }
    }
}

void SdlBackend::addOverlay(Overlay* overlay) {
    if (overlay)
        overlays_.push_back(overlay);
    updateFrameSize();
}

void SdlBackend::showNotice(const std::string& text, double seconds) {
    notice_ = text;
    noticeUntil_ = SDL_GetTicks64() + static_cast<std::uint64_t>(seconds * 1000);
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

void SdlBackend::screenshot() {
    if (!Engine::exists())
        return;
    Engine::current().captureScreen(
        [this](bool ok, const std::string& path) {
            showNotice(ok ? "Screenshot saved: " + path : "The screenshot could not be saved");
        },
        screenshotName());
}

std::string SdlBackend::screenshotName() {
    const std::string stamp = "screenshot-" + dateAndTime();
    shotsThisSecond_ = stamp == lastShotStamp_ ? shotsThisSecond_ + 1 : 1;
    lastShotStamp_ = stamp;
    return shotsThisSecond_ == 1 ? stamp + ".png"
                                 : stamp + "-" + std::to_string(shotsThisSecond_) + ".png";
}

// ---- System

void SdlBackend::openUrl(const std::string& url) {
    const UrlDecision decision = judgeUrl(url);
    if (decision.verdict == UrlVerdict::Refuse) {
        engine::log("desktop: address refused (" + decision.reason + ")");
        return;
    }
    if (urlGate_)
        urlGate_(url, [this, url] { handOver(url); });
    else
        handOver(url);
}

void SdlBackend::handOver(const std::string& url) {
    const OpenOutcome outcome = openAddress(url, systemOpener());
    switch (outcome.decision.verdict) {
    case UrlVerdict::Market:
        engine::log("desktop: store address not opened on the desktop: " + url);
        showNotice("That link opens the app store, which this computer does not have.");
        return;
    case UrlVerdict::Refuse:
        engine::log("desktop: address refused (" + outcome.decision.reason + ")");
        return;
    case UrlVerdict::Open:
        break;
    }
    if (outcome.child < 0) {
        engine::log("desktop: " + outcome.error);
        showNotice("No web browser could be started.");
        return;
    }
    reapLater(outcome.child);
}

void SdlBackend::log(std::string_view line) {
    if (echoLog_)
        std::cerr << line << '\n';
}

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
