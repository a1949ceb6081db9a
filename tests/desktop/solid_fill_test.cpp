// SPDX-License-Identifier: MIT
// A picture of one colour is filled rather than copied on the software renderer: which pictures
// are of one colour, and that the fill leaves the pixels the copy would have left.

#include "SdlFixture.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace engine;

namespace desktop_tests {
namespace {

TEST(SolidColour, OnlyAPictureWhosePixelsAreAllTheSameHasOne) {
    Image oneDifferent = filled(16, 16, {0, 0, 0, 128});
    oneDifferent.rgba.back() = 127; // the last pixel's alpha
    struct Case {
        const char* what;
        Image image;
        std::optional<Color4B> colour;
    };
    const Case cases[] = {
        {"solid opaque", filled(16, 16, {10, 20, 30, 255}), Color4B{10, 20, 30, 255}},
        {"solid half-transparent", filled(100, 100, {0, 0, 0, 128}), Color4B{0, 0, 0, 128}},
        {"fully transparent", filled(3, 5, {1, 2, 3, 0}), Color4B{1, 2, 3, 0}},
        {"one pixel different", oneDifferent, std::nullopt},
        {"1x1", filled(1, 1, {200, 100, 50, 7}), Color4B{200, 100, 50, 7}},
        {"no pixels", Image{0, 0, {}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sdl::solidColour(c.image), c.colour);
    }
}

// A scene of a background with a pattern under one sprite of one colour, drawn with fills and
// with copies.
class SolidFill : public SdlFixture {
protected:
    struct Drawn {
        Image frame;
        int fills = 0;
    };
    std::string picture(const std::string& name, const Image& image) {
        const std::string path = picturesDir() + name;
        EXPECT_TRUE(writePngFile(path, image));
        return path;
    }
    Drawn draw(bool fills, const std::string& solid, Vec2 at, Vec2 scale, Color3B tint,
               std::uint8_t opacity) {
        scene->removeAllChildren();
        textures().removeAllTextures();
        Sprite* ground = Sprite::create(background);
        ground->setAnchorPoint({0, 0});
        scene->addChild(ground);
        Sprite* shade = Sprite::create(solid);
        shade->setAnchorPoint({0, 0});
        shade->setPosition(at.x, at.y);
        shade->setScale(scale.x, scale.y);
        shade->setColor(tint);
        shade->setOpacity(opacity);
        scene->addChild(shade);
        backend->setSolidFills(fills);
        const int before = backend->solidFillsDrawn();
        frames(1);
        EXPECT_TRUE(frame);
        return {frame.value_or(Image{}), backend->solidFillsDrawn() - before};
    }
    void SetUp() override {
        SdlFixture::SetUp();
        Image pattern{960, 640, {}};
        for (int y = 0; y < 640; ++y)
            for (int x = 0; x < 960; ++x)
                pattern.rgba.insert(pattern.rgba.end(),
                                    {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                     static_cast<std::uint8_t>(x * y), 255});
        background = picture("pattern.png", pattern);
        scene = Scene::create();
        engine->director().runWithScene(scene);
    }
    std::string background;
    Scene* scene = nullptr;
};

// The largest difference of one channel between two frames of the same size.
int largestDifference(const Image& a, const Image& b) {
    if (a.rgba.size() != b.rgba.size())
        return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
        largest = std::max(largest, std::abs(int{a.rgba[i]} - int{b.rgba[i]}));
    return largest;
}

// Tinted or faded, or opaque, the fill leaves the copy's very pixels, its edges included. A
// translucent picture drawn untinted at full opacity is the one case SDL's software renderer
// blends with its own fast blender, whose rounding differs from its fill's (and from its own
// tinted copy's) by a level or two of 255: 1 for the big banner's shade.
TEST_F(SolidFill, AFillLeavesThePixelsTheCopyWould) {
    struct Case {
        const char* what;
        Color4B colour;
        Vec2 at, scale;
        Color3B tint;
        std::uint8_t opacity;
        int fills;         // sprites drawn as fills
        int mostDifferent; // of a channel, fill against copy
    };
    const Color3B white{255, 255, 255};
    const Case cases[] = {
        {"opaque, stretched over the screen",
         {13, 99, 201, 255},
         {0, 0},
         {60, 40},
         white,
         255,
         1,
         0},
        {"opaque, faded", {13, 99, 201, 255}, {0, 0}, {60, 40}, white, 110, 1, 0},
        {"black faded, as the close-ups' shade",
         {0, 0, 0, 255},
         {0, 0},
         {9.6f, 6.4f},
         white,
         110,
         1,
         0},
        {"half-transparent, tinted",
         {10, 200, 30, 128},
         {0, 0},
         {60, 40},
         {128, 64, 200},
         255,
         1,
         0},
        {"half-transparent, tinted and faded, between pixels",
         {10, 200, 30, 128},
         {10.4f, 20.6f},
         {54.85f, 36.6f},
         {200, 100, 50},
         33,
         1,
         0},
        {"half-transparent, reaching past the screen",
         {255, 255, 255, 77},
         {-3.5f, -2.2f},
         {61.25f, 62.5f},
         {255, 254, 255},
         255,
         1,
         0},
        {"half-transparent, untinted, as the big banner's shade",
         {40, 20, 60, 150},
         {0, 0},
         {60, 40},
         white,
         255,
         1,
         1},
        {"narrower than a pixel: a copy",
         {0, 0, 0, 255},
         {100.5f, 100.5f},
         {0.04f, 0.2f},
         white,
         110,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string solid = picture("solid.png", filled(16, 16, c.colour));
        const Drawn copied = draw(false, solid, c.at, c.scale, c.tint, c.opacity);
        const Drawn filledIn = draw(true, solid, c.at, c.scale, c.tint, c.opacity);
        EXPECT_EQ(copied.fills, 0);
        EXPECT_EQ(filledIn.fills, c.fills);
        EXPECT_EQ(largestDifference(copied.frame, filledIn.frame), c.mostDifferent);
    }
}

// A picture with a second colour is copied: the fill would lose it.
TEST_F(SolidFill, APictureOfTwoColoursIsCopied) {
    Image twoColours = filled(16, 16, {0, 0, 0, 128});
    twoColours.rgba[0] = 255;
    const Drawn drawn =
        draw(true, picture("two.png", twoColours), {0, 0}, {60, 40}, {255, 255, 255}, 255);
    EXPECT_EQ(drawn.fills, 0);
}

} // namespace
} // namespace desktop_tests
