// SPDX-License-Identifier: MIT
// The SDL backend's drawing: the game area's layout, the pictures' copies in the renderer, the
// scene tree and the overlays drawn into the window, and the frame read back for captures.
#include "SdlBackend.h"
#include "SdlLibraries.h"
#include "engine/Director.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SharedLibrary.h"
#include "engine/Widgets.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine::sdl {

namespace {
// Decoded pictures are RGBA bytes in memory order.
constexpr Uint32 kImageFormat = SDL_PIXELFORMAT_RGBA32;

// Text is rendered at the first of these point sizes (each about 1.4 times the one before)
// that is as tall as it is shown, then scaled down by less than that: a sharp line at any
// window size from a handful of fonts. kFontSize opens first.
constexpr int kFontSize = 32;
constexpr int kFontSizes[] = {8, 11, 16, 22, kFontSize, 45, 64, 90, 128, 180, 256};

// Multiplies two bytes as fractions of 255, rounding to the nearest: 255 leaves the other value
// unchanged, and 128 with 128 gives (16384 + 127) / 255 = 64. The product is computed as int, so
// it does not overflow a byte.
std::uint8_t mul(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// A node's opacity times its parents': fading a layer fades what is on it.
std::uint8_t shownOpacity(const Node* node) {
    std::uint8_t alpha = node->opacity();
    // The walk ends early once alpha is 0, since no parent can bring it back.
    for (const Node* p = node->parent(); p && alpha; p = p->parent())
        if (p->opacity() != 255)
            alpha = mul(alpha, p->opacity());
    return alpha;
}

// Narrows a plain copy of `src` onto `dst` to the whole source pixels that reach into `area`,
// each landing where it would have; false when none does. The software renderer scales a copy
// that crosses the output's edge through a surface as large as the whole destination, which
// for a picture much larger than the screen is tens of megabytes a frame.
bool clipCopy(SDL_Rect& src, SDL_FRect& dst, const PixelRect& area) {
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0)
        return true;
    const float left = std::max(dst.x, static_cast<float>(area.x));
    const float top = std::max(dst.y, static_cast<float>(area.y));
    const float right = std::min(dst.x + dst.w, static_cast<float>(area.x + area.w));
    const float bottom = std::min(dst.y + dst.h, static_cast<float>(area.y + area.h));
    if (right <= left || bottom <= top)
        return false;
    if (left == dst.x && top == dst.y && right == dst.x + dst.w && bottom == dst.y + dst.h)
        return true;
    // Output pixels a source pixel covers, each way.
    const double kx = double{dst.w} / src.w, ky = double{dst.h} / src.h;
    const int x0 = std::clamp(static_cast<int>(std::floor((left - dst.x) / kx)), 0, src.w);
    const int x1 = std::clamp(static_cast<int>(std::ceil((right - dst.x) / kx)), x0, src.w);
    const int y0 = std::clamp(static_cast<int>(std::floor((top - dst.y) / ky)), 0, src.h);
    const int y1 = std::clamp(static_cast<int>(std::ceil((bottom - dst.y) / ky)), y0, src.h);
    if (x1 == x0 || y1 == y0)
        return false;
    dst = {static_cast<float>(dst.x + x0 * kx), static_cast<float>(dst.y + y0 * ky),
           static_cast<float>((x1 - x0) * kx), static_cast<float>((y1 - y0) * ky)};
    src = {src.x + x0, src.y + y0, x1 - x0, y1 - y0};
    return true;
}

} // namespace

std::optional<Color4B> solidColour(const Image& image) {
    if (image.rgba.size() < 4)
        return std::nullopt;
    const std::uint8_t* first = image.rgba.data();
    for (std::size_t i = 4; i < image.rgba.size(); i += 4)
        if (std::memcmp(first, first + i, 4) != 0)
            return std::nullopt;
    return Color4B{first[0], first[1], first[2], first[3]};
}

// ---- Geometry

PixelRect fitGameArea(int outW, int outH, float designW, float designH, float band,
                      bool keepShape) {
    outW = std::max(1, outW);
    outH = std::max(1, outH);
    band = std::max(0.0f, band);
    if ((band <= 0 && !keepShape) || designW <= 0 || designH <= 0)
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
    game_ = fitGameArea(w, h, designW_, designH_, band, keepShape_);
    area_ = game_;
}

Vec2 SdlBackend::toScreen(Vec2 p) const {
    return {static_cast<float>(area_.x) + p.x * scaleX(),
            static_cast<float>(area_.y + area_.h) - p.y * scaleY()};
}

Vec2 SdlBackend::windowToDesign(float x, float y) const {
    // Window points to output pixels (they differ on high-density screens), then through the
    // game area alone: the band and the bars around it are not the game's.
    const float px = x * outW_ / static_cast<float>(std::max(1, windowW_));
    // The result is not clamped: a point left of the game area gives a negative x, and one in the
    // band below it a negative y.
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
    const std::optional<Color4B> solid = solidColour(image);
    // The renderer's copy is the one drawn from: the picture is kept once.
    texture->dropPixels();
    Uploaded& kept = textures_[texture.get()];
    const Size points = texture->size();
    kept = Uploaded{made,
                    opaque,
                    true,
                    solid,
                    static_cast<float>(image.width) / points.width,
                    static_cast<float>(image.height) / points.height};
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    // Filtered when drawn larger, smaller or turned: stepped, round outlines show stairs.
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    return &kept;
}

void SdlBackend::setBlending(Uploaded& picture, bool blend) {
    // Blending a pixel of alpha 255 at full opacity gives the picture's own pixel: an opaque
    // picture drawn plainly skips the blend's cost and looks the same.
    blend = blend || !picture.opaque;
    // Most sprites keep their mode from one draw to the next, so the call to SDL is made only on a
    // change. A mode set elsewhere without updating the record would go unnoticed here.
    if (blend == picture.blending)
        return;
    SDL_SetTextureBlendMode(picture.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    picture.blending = blend;
}

// The map is keyed by address. An entry left behind would be found by a later picture allocated at
// the same address, which would then be drawn with the old pixels.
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
    // The map is keyed by address, so its own order says nothing about the paths; sorting makes
    // the list comparable between calls.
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
    const float px = picture->pixelsPerPointX, py = picture->pixelsPerPointY;
    SDL_Rect src{static_cast<int>(std::lround(source.minX() * px)),
                 static_cast<int>(std::lround((textureHeight - source.maxY()) * py)),
                 static_cast<int>(std::lround(source.size.width * px)),
                 static_cast<int>(std::lround(source.size.height * py))};
    const float kx = scaleX(), ky = scaleY();
    if (m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
        // Neither rotated nor mirrored: the common case, a plain copy.
        setBlending(*picture, alpha != 255 || tint != Color3B{255, 255, 255});
        const Vec2 topLeft = toScreen(m.apply(Vec2{source.minX(), source.maxY()}));
        SDL_FRect dst{topLeft.x, topLeft.y, m.a * source.size.width * kx,
                      m.d * source.size.height * ky};
        if (!clipCopy(src, dst, area_))
            return;
        // The software renderer copies a stretched or tinted picture through a surface as
        // large as the copy; a fill of the colour the copy would blend gives the same pixels.
        // Below a pixel a copy still draws one and a fill none.
        if (solidFills_ && picture->solid && dst.w >= 1 && dst.h >= 1) {
            const Color4B c = *picture->solid;
            const auto tinted = [](std::uint8_t value, std::uint8_t by) {
                return static_cast<std::uint8_t>(value * by / 255); // as SDL's blitters round
            };
            SDL_SetRenderDrawColor(renderer_, tinted(c.r, tint.r), tinted(c.g, tint.g),
                                   tinted(c.b, tint.b), tinted(c.a, alpha));
            SDL_RenderFillRectF(renderer_, &dst);
            ++solidFillsDrawn_;
        } else {
            SDL_RenderCopyF(renderer_, texture, &src, &dst);
        }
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
    // The whole picture is the source. A failed upload hands on null, which drawTextured ignores.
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
    // Two opacities meet here: alpha already covers the bar and its parents, and the sprite that
    // supplies the picture adds its own.
    alpha = mul(alpha, sprite->opacity());
    if (bar->type() == ProgressBar::Type::Bar) {
        // A straight bar is a plain copy of the visible part. The full picture height goes along
        // because rows are counted from the top of the whole picture, not of the part.
        drawTextured(uploaded, bar->visibleRect(), size.height, world, tint, alpha);
        return;
    }
    // Radial: a fan from the centre, clockwise from twelve o'clock.
    if (!uploaded)
        return;
    SDL_Texture* texture = uploaded->texture;
    // The opacity sits in the vertices, where setBlending cannot see it, so blending is asked for
    // even when the picture is opaque.
    setBlending(*uploaded, true);
    // Tint and opacity travel in the vertex colours, so the texture's own modulation is set to
    // neutral.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const SDL_Color colour{tint.r, tint.g, tint.b, alpha};
    const float hw = size.width / 2, hh = size.height / 2;
    // Turns a local point into a vertex. Texture coordinates run from 0 to 1 with the top row at
    // 0, so y = size.height maps to 0 and y = 0 to 1.
    auto vertex = [&](float x, float y) {
        const Vec2 p = toScreen(world.apply(Vec2{x, y}));
        return SDL_Vertex{{p.x, p.y}, colour, {x / size.width, 1 - y / size.height}};
    };
    const double sweep = bar->percentage() / 100.0 * 2 * std::numbers::pi;
    // A full circle takes 64 slices and a part takes its share, rounded up: 25 percent gives 16
    // slices and 48 vertices. At least one slice is drawn for the smallest percentage.
    const int steps = std::max(1, static_cast<int>(std::ceil(sweep / (2 * std::numbers::pi) * 64)));
    std::vector<SDL_Vertex> fan;
    fan.reserve(static_cast<std::size_t>(steps) * 3);
    // Finds where a ray from the centre meets the picture's edge; angle 0 points up because x
    // takes the sine and y the cosine. In a picture of 100 x 50, 45 degrees gives min(50 / 0.707,
    // 25 / 0.707) = 35.4, the point (75, 50) on the top edge. The 1e9 stands for an edge the ray
    // runs parallel to and avoids a division by zero.
    auto edgePoint = [&](double theta) {
        const double dx = std::sin(theta), dy = std::cos(theta);
        const double t = std::min(std::abs(dx) > 1e-9 ? hw / std::abs(dx) : 1e9,
                                  std::abs(dy) > 1e-9 ? hh / std::abs(dy) : 1e9);
        return vertex(static_cast<float>(hw + dx * t), static_cast<float>(hh + dy * t));
    };
    // Neighbouring slices compute their shared edge from the same angle, so no gap opens between
    // them.
    for (int i = 0; i < steps; ++i) {
        fan.push_back(vertex(hw, hh));
        fan.push_back(edgePoint(sweep * i / steps));
        fan.push_back(edgePoint(sweep * (i + 1) / steps));
    }
    // Without an index list each three vertices in a row form one triangle, which is why the
    // centre is repeated for every slice.
    SDL_RenderGeometry(renderer_, texture, fan.data(), static_cast<int>(fan.size()), nullptr, 0);
}

void SdlBackend::drawParticles(ParticleSystem* system, std::uint8_t alpha) {
    const ParticleConfig& c = system->config();
    SDL_Texture* texture = nullptr;
    if (!c.picture.empty()) {
        ParticlePicture& known = particlePictures_[c.picture];
        std::shared_ptr<const Texture> picture = known.loaded.lock();
        if (!picture && !known.unusable) {
            Engine& engine = system->engine();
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
    // The text height is a sixth of the box, but at most 28 units: a box 120 high gets lines of
    // 20, with the title 30 below the top and the hint 30 above the bottom.
    const float line = std::min(28.0f, box.size.height / 6);
    text("Web page", {box.midX(), box.maxY() - line * 1.5f}, line, {90, 60, 120, 255});
    text(view->url().empty() ? "(no address)" : view->url(), box.center(), line * 0.8f,
         {30, 30, 30, 255});
    text("click to open it in your browser", {box.midX(), box.minY() + line * 1.5f}, line * 0.7f,
         {110, 110, 110, 255});
}

// The first matching type decides, so a class derived from Sprite is drawn as a sprite. A node of
// none of these types puts nothing on the screen.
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
    // The list is a member that is emptied and refilled, so its memory is reused from frame to
    // frame.
    order_.clear();
    collectDrawOrder(scene, order_, true);
    for (Node* node : order_)
        drawNode(node);
}

void SdlBackend::fillScreen(Color3B color, std::uint8_t alpha) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, alpha);
    const SDL_Rect area{area_.x, area_.y, area_.w, area_.h};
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
    drewThroughTarget_ = false;
    if (SDL_Texture* target = sceneTarget();
        target && SDL_SetRenderTarget(renderer_, target) == 0) {
        // Every picture copied 1:1 into the design-size texture, then one filtered scale of
        // it into the game area.
        area_ = {0, 0, targetW_, targetH_};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        drawRunning(director);
        SDL_SetRenderTarget(renderer_, nullptr);
        area_ = game_;
        const SDL_Rect into{game_.x, game_.y, game_.w, game_.h};
        SDL_RenderCopy(renderer_, target, nullptr, &into);
        drewThroughTarget_ = true;
    } else {
        drawRunning(director);
    }
    const double now = director.totalTime();
    const double step = lastGameTime_ < 0 ? 0 : std::max(0.0, now - lastGameTime_);
    lastGameTime_ = now;
    for (Overlay* overlay : overlays_)
        overlay->update(step);
    drawOverlays();
    dropUndrawnTexts();
    drawn_ = true;
}

void SdlBackend::drawRunning(Director& director) {
    // Pictures that reach past the design area stay out of the band and the bars.
    const SDL_Rect clip{area_.x, area_.y, area_.w, area_.h};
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
}

SDL_Texture* SdlBackend::sceneTarget() {
    const int w = std::max(1, static_cast<int>(std::lround(designW_)));
    const int h = std::max(1, static_cast<int>(std::lround(designH_)));
    const bool scaled = game_.w != w || game_.h != h;
    if (sceneDrawing_ == SceneDrawing::Direct || targetRefused_ ||
        (sceneDrawing_ == SceneDrawing::WhenScaled && !scaled))
        return nullptr;
    if (target_ && (targetW_ != w || targetH_ != h)) {
        SDL_DestroyTexture(target_);
        target_ = nullptr;
    }
    if (!target_) {
        target_ = SDL_CreateTexture(renderer_, targetFormat_, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!target_) {
            engine::log(std::string("desktop: the game area is scaled picture by picture (no ") +
                        std::to_string(w) + "x" + std::to_string(h) +
                        " texture to draw it into: " + SDL_GetError() + ")");
            targetRefused_ = true;
            return nullptr;
        }
        targetW_ = w;
        targetH_ = h;
        // Its pixels replace the game area's; filtered, as every picture is when scaled.
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
    }
    return target_;
}

// Overlays are painted in list order, so a later one covers an earlier one.
void SdlBackend::drawOverlays() {
    for (Overlay* overlay : overlays_)
        overlay->draw(*this);
}

// Shows a frame once: without a new drawFrame a second call does nothing.
void SdlBackend::present() {
    if (drawn_) {
        SDL_RenderPresent(renderer_);
        if (finishGl_)
            finishGl_();
    }
    drawn_ = false;
}

// Works only between drawFrame and present, since present clears drawn_; at other times there is
// no frame to read and the result is empty.
std::optional<Image> SdlBackend::readFrame() {
    if (!drawn_)
        return std::nullopt;
    // The game area only: a capture is the game's picture, never the band's ad.
    const SDL_Rect area{game_.x, game_.y, game_.w, game_.h};
    Image image;
    image.width = area.w;
    image.height = area.h;
    // The cast comes first, so the whole product is computed as size_t and not as int.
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
    // A rectangle's top edge in design space is its maxY, which becomes the smaller y on screen.
    const Vec2 topLeft = toScreen({r.minX(), r.maxY()});
    const SDL_FRect dst{topLeft.x, topLeft.y, r.size.width * scaleX(), r.size.height * scaleY()};
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &dst);
}

// The four strips lie inside r, so the frame does not reach beyond the box it surrounds.
void SdlBackend::frameRect(const Rect& r, Color4B c, float width) {
    fillRect({r.minX(), r.minY(), r.size.width, width}, c);
    fillRect({r.minX(), r.maxY() - width, r.size.width, width}, c);
    fillRect({r.minX(), r.minY(), width, r.size.height}, c);
    fillRect({r.maxX() - width, r.minY(), width, r.size.height}, c);
}

bool SdlBackend::openFont() {
    if (fontTried_ || fontFile_.empty())
        return font_ != nullptr;
    fontTried_ = true;
    std::string why;
    ttf_ = loadOnce<Ttf>(why);
    if (ttf_ && ttf_->init() == 0) {
        font_ = ttf_->openFont(fontFile_.c_str(), kFontSize);
        if (!font_) {
            why = SDL_GetError();
            ttf_->quit();
        }
    } else if (ttf_) {
        why = SDL_GetError();
    }
    if (!font_)
        engine::log("desktop: no text in the window (font " + fontFile_ + " did not open: " + why +
                    ")");
    return font_ != nullptr;
}

_TTF_Font* SdlBackend::fontFor(float pixelHeight, int& size) {
    const float heightAtBase = static_cast<float>(std::max(1, ttf_->fontHeight(font_)));
    size = kFontSizes[std::size(kFontSizes) - 1];
    for (const int candidate : kFontSizes)
        if (heightAtBase * static_cast<float>(candidate) / kFontSize >= pixelHeight) {
            size = candidate;
            break;
        }
    if (size == kFontSize)
        return font_;
    auto it = fontsBySize_.find(size);
    if (it == fontsBySize_.end())
        it = fontsBySize_.emplace(size, ttf_->openFont(fontFile_.c_str(), size)).first;
    if (!it->second) {
        size = kFontSize; // not at this size: the first font draws it, scaled
        return font_;
    }
    return it->second;
}

void SdlBackend::text(const std::string& line, Vec2 centre, float height, Color4B c) {
    drawText(line, centre, height, c, false);
}

void SdlBackend::textKeepingShape(const std::string& line, Vec2 centre, float height, Color4B c) {
    drawText(line, centre, height, c, true);
}

float SdlBackend::textWidth(const std::string& line, float height) {
    if (line.empty() || !openFont())
        return line.empty() ? 0 : Painter::textWidth(line, height);
    // Measured with the font drawText picks for the same height, as its lines scale.
    int size = kFontSize;
    _TTF_Font* font = fontFor(height * scaleY(), size);
    int w = 0, h = 0;
    if (ttf_->sizeUtf8(font, line.c_str(), &w, &h) != 0)
        return Painter::textWidth(line, height);
    return static_cast<float>(w) * height / static_cast<float>(std::max(1, ttf_->fontHeight(font)));
}

void SdlBackend::drawText(const std::string& line, Vec2 centre, float height, Color4B c,
                          bool keepShape) {
    if (line.empty() || !openFont())
        return;
    const float pixelHeight = height * scaleY();
    int size = kFontSize;
    _TTF_Font* font = fontFor(pixelHeight, size);
    std::string key{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b),
                    static_cast<char>(c.a), static_cast<char>(size)};
    key += line;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        SDL_Surface* surface =
            ttf_->renderBlended(font, line.c_str(), SDL_Color{c.r, c.g, c.b, c.a});
        if (!surface)
            return;
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
        const TextTexture made{texture, surface->w, surface->h};
        SDL_FreeSurface(surface);
        if (!texture)
            return;
        // Drawn a little smaller (or, past the largest size, bigger) than rendered: blended,
        // not stepped.
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        it = texts_.emplace(std::move(key), made).first;
    }
    TextTexture& shown = it->second;
    shown.drawn = true;
    const float scale = pixelHeight / static_cast<float>(std::max(1, ttf_->fontHeight(font)));
    const float h = static_cast<float>(shown.height) * scale;
    const float w = static_cast<float>(shown.width) * scale * (keepShape ? 1 : scaleX() / scaleY());
    const Vec2 at = toScreen(centre);
    const SDL_FRect dst{at.x - w / 2, at.y - h / 2, w, h};
    SDL_RenderCopyF(renderer_, shown.texture, nullptr, &dst);
}

// Frees each text that was not drawn since the last call and clears the mark of the others. A text
// therefore has to be drawn in every frame to stay, and one whose wording changes does not pile up
// old textures.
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

// The whole window in design units, the inverse of toScreen for its corners. With a game area of
// 960 x 640 at (160, 0) in an output of 1280 x 720 and a scale of 1, the result starts at (-160,
// -80): the bar at the left and the band below are negative.
Rect SdlBackend::window() const {
    const float kx = scaleX(), ky = scaleY();
    return {-static_cast<float>(game_.x) / kx,
            designH_ - (outH_ - static_cast<float>(game_.y)) / ky, outW_ / kx, outH_ / ky};
}

} // namespace engine::sdl
