// SPDX-License-Identifier: MIT
// The scene drawn 1:1 into a design-size texture and scaled once, against every picture scaled
// into the window on its own: the same picture at the design size, the 1:1 picture filtered
// down at another, the overlays above it at the window's own pixels, and presses landing on
// what is drawn under them either way.

#include "SdlFixture.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace engine;
using engine::sdl::PixelRect;
using engine::sdl::SceneDrawing;

namespace desktop_tests {
namespace {

struct Placed {
    const char* name;
    Color4B colour;
    Vec2 at, scale;
    float rotation;
    std::uint8_t opacity;
};

// Flat-coloured sprites over a smooth background: plain, stretched between pixels, turned,
// translucent and faded, and one reaching past the game area's edge.
const Placed kSprites[] = {
    {"plain", {220, 30, 30, 255}, {120, 420}, {1, 1}, 0, 255},
    {"stretched", {30, 200, 40, 255}, {333.3f, 101.7f}, {1.37f, 0.81f}, 0, 255},
    {"turned", {40, 60, 230, 255}, {640, 400}, {1, 1}, 30, 255},
    {"faded", {250, 250, 20, 160}, {760.5f, 150.25f}, {0.9f, 1.2f}, 0, 140},
    {"past the edge", {240, 120, 250, 255}, {-30, 560}, {1.5f, 1}, 0, 255},
};

class SceneTarget : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        Image ground{960, 640, {}};
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 960; ++x)
                ground.rgba.insert(ground.rgba.end(), {static_cast<std::uint8_t>(x / 4),
                                                       static_cast<std::uint8_t>(y / 3),
                                                       static_cast<std::uint8_t>(90), 255});
        scene = Scene::create();
        Sprite* background = Sprite::create(picture("ground.png", ground));
        background->setAnchorPoint({0, 0});
        scene->addChild(background);
        for (const Placed& p : kSprites) {
            Sprite* s =
                Sprite::create(picture(std::string(p.name) + ".png", filled(120, 90, p.colour)));
            s->setPosition(p.at.x, p.at.y);
            s->setScale(p.scale.x, p.scale.y);
            s->setRotation(p.rotation);
            s->setOpacity(p.opacity);
            s->setName(p.name);
            scene->addChild(s);
            TouchListener* listener = TouchListener::create();
            listener->swallowTouches = true;
            listener->onTouchBegan = [this, s](const Touch& t) {
                if (!s->worldBoundingBox().containsPoint(t.location))
                    return false;
                touched.push_back(s->name());
                return true;
            };
            engine->events().addListenerWithSceneGraphPriority(listener, s);
        }
        engine->director().runWithScene(scene);
    }

    std::string picture(const std::string& name, const Image& image) {
        const std::string path = picturesDir() + name;
        EXPECT_TRUE(writePngFile(path, image));
        return path;
    }

    void resize(int w, int h) {
        SDL_SetWindowSize(backend->sdlWindow(), w, h);
        backend->pollEvents();
        frames(1);
        ASSERT_TRUE((backend->gameArea() == PixelRect{0, 0, w, h}));
    }

    Image draw(SceneDrawing how, bool throughTarget) {
        backend->setSceneDrawing(how);
        frames(1);
        EXPECT_EQ(backend->drewThroughTarget(), throughTarget);
        EXPECT_TRUE(frame);
        return frame.value_or(Image{});
    }

    Scene* scene = nullptr;
    std::vector<std::string> touched;
};

// Each channel of `image` sampled between pixels, as a linear filter reads it: pixel centres
// map onto pixel centres, and a sample past the last pixel takes the last.
double sample(const Image& image, double x, double y, int channel) {
    x = std::clamp(x, 0.0, image.width - 1.0);
    y = std::clamp(y, 0.0, image.height - 1.0);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) {
        return static_cast<double>(
            image.rgba[(static_cast<std::size_t>(py) * image.width + px) * 4 + channel]);
    };
    return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
           (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
}

Image scaledLinearly(const Image& from, int w, int h) {
    Image out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    const double kx = static_cast<double>(from.width) / w;
    const double ky = static_cast<double>(from.height) / h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                out.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>(
                    std::lround(sample(from, (x + 0.5) * kx - 0.5, (y + 0.5) * ky - 0.5, c)));
    return out;
}

int largestDifference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height)
        return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
        largest = std::max(largest, std::abs(int{a.rgba[i]} - int{b.rgba[i]}));
    return largest;
}

TEST_F(SceneTarget, AtTheDesignSizeTheTexturesPictureIsTheWindowsOwn) {
    const Image direct = draw(SceneDrawing::Direct, false);
    const Image throughTarget = draw(SceneDrawing::AlwaysTarget, true);
    EXPECT_EQ(direct.width, 960);
    EXPECT_TRUE(direct.rgba == throughTarget.rgba);
    // Only a scaled game area is worth the extra copy.
    draw(SceneDrawing::WhenScaled, false);
}

// Scaled, the picture is the 1:1 one filtered down once (a level or two of rounding apart);
// a picture scaled without the filter, or the texture copied unscaled, is tens of levels off.
TEST_F(SceneTarget, ScaledThePictureIsTheDesignSizePictureFilteredOnce) {
    const Image oneToOne = draw(SceneDrawing::Direct, false);
    for (const auto& [w, h] : {std::pair{878, 585}, std::pair{700, 520}, std::pair{1200, 800}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        resize(w, h);
        const Image expected = scaledLinearly(oneToOne, w, h);
        const Image throughTarget = draw(SceneDrawing::WhenScaled, true);
        EXPECT_LE(largestDifference(throughTarget, expected), 4);
        // Scaled picture by picture the outlines land elsewhere: the comparison sees it.
        const Image direct = draw(SceneDrawing::Direct, false);
        EXPECT_GT(largestDifference(direct, expected), 4);
    }
}

// The software renderer's own choice: through the texture only when the game area is scaled.
TEST_F(SceneTarget, TheSoftwareRendererScalesAScaledGameAreaOnce) {
    EXPECT_EQ(backend->sceneDrawing(), SceneDrawing::WhenScaled);
    frames(1);
    EXPECT_FALSE(backend->drewThroughTarget());
    resize(878, 585);
    EXPECT_TRUE(backend->drewThroughTarget());
}

// Overlays go over the scaled picture in the window's pixels, sharp at their edges, and the
// capture holds them as before.
class Box final : public sdl::Overlay {
public:
    void update(double) override {}
    void draw(sdl::Painter& painter) override { painter.fillRect({400, 300, 100, 60}, kColour); }
    bool press(Vec2) override { return false; }
    static constexpr Color4B kColour{12, 34, 56, 255};
};

TEST_F(SceneTarget, OverlaysAreDrawnOverTheScaledPictureAtTheWindowsPixels) {
    Box box;
    backend->addOverlay(&box);
    resize(878, 585);
    const double k = 878.0 / 960, ky = 585.0 / 640;
    // A pixel inside each edge, whichever way SDL rounds the box's edges.
    const int left = static_cast<int>(400 * k) + 1, right = static_cast<int>(500 * k) - 2;
    const int top = static_cast<int>((640 - 360) * ky) + 1,
              bottom = static_cast<int>((640 - 300) * ky) - 2;
    for (const SceneDrawing how : {SceneDrawing::Direct, SceneDrawing::WhenScaled}) {
        SCOPED_TRACE(how == SceneDrawing::Direct ? "direct" : "through the texture");
        draw(how, how != SceneDrawing::Direct);
        for (const auto& [x, y] : {std::pair{left, top}, std::pair{right, top},
                                   std::pair{left, bottom}, std::pair{right, bottom}}) {
            const Pixel p = pixel(static_cast<float>(x), static_cast<float>(584 - y));
            EXPECT_EQ(p.r, Box::kColour.r) << x << ", " << y;
            EXPECT_EQ(p.g, Box::kColour.g) << x << ", " << y;
            EXPECT_EQ(p.b, Box::kColour.b) << x << ", " << y;
        }
        const Pixel outside = pixel(static_cast<float>(left - 2), static_cast<float>(584 - top));
        EXPECT_NE(outside.b, Box::kColour.b);
    }
    backend->removeOverlay(&box);
}

// A press on a sprite's pixels in the window reaches that sprite, whichever way it was drawn.
TEST_F(SceneTarget, PressesLandOnTheSpriteDrawnUnderThem) {
    resize(878, 585);
    keepWindow = true;
    for (const SceneDrawing how : {SceneDrawing::Direct, SceneDrawing::WhenScaled}) {
        SCOPED_TRACE(how == SceneDrawing::Direct ? "direct" : "through the texture");
        draw(how, how != SceneDrawing::Direct);
        ASSERT_TRUE(window);
        for (const Placed& p : kSprites) {
            SCOPED_TRACE(p.name);
            if (p.opacity != 255)
                continue; // its drawn colour is the blend, not its own
            // The middle of the window pixels of the sprite's own colour.
            long sumX = 0, sumY = 0, count = 0;
            for (int y = 0; y < window->height; ++y)
                for (int x = 0; x < window->width; ++x) {
                    const Pixel w = windowPixel(x, y);
                    if (w.r == p.colour.r && w.g == p.colour.g && w.b == p.colour.b) {
                        sumX += x;
                        sumY += y;
                        ++count;
                    }
                }
            ASSERT_GT(count, 100);
            touched.clear();
            mouse(TouchPhase::Began, static_cast<int>(sumX / count),
                  static_cast<int>(sumY / count));
            mouse(TouchPhase::Ended, static_cast<int>(sumX / count),
                  static_cast<int>(sumY / count));
            frames(2);
            EXPECT_EQ(touched, std::vector<std::string>{p.name});
        }
    }
}

} // namespace
} // namespace desktop_tests
