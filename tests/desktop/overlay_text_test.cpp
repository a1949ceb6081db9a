// SPDX-License-Identifier: MIT
// Overlays' text in the window: a line is rendered at the size it is shown, so a big line has
// smooth edges instead of the blown-up steps of a small one, and a line drawn keeping its shape
// is as wide for its height however the window stretches the game area.

#include "Overlay.h"
#include "SdlFixture.h"
#include "engine/Director.h"
#include "engine/Scene.h"

#include <algorithm>
#include <string>

using namespace engine;

namespace desktop_tests {
namespace {

// Draws one white line at the middle of the game area, every frame.
class OneLine : public sdl::Overlay {
public:
    std::string line = "O";
    float height = 40;
    bool keepShape = false;
    Vec2 pixelsPerPoint; // the painter's, at the last draw
    void update(double) override {}
    void draw(sdl::Painter& painter) override {
        pixelsPerPoint = painter.pixelsPerPoint();
        if (keepShape)
            painter.textKeepingShape(line, {480, 320}, height, {255, 255, 255, 255});
        else
            painter.text(line, {480, 320}, height, {255, 255, 255, 255});
    }
    bool press(Vec2) override { return false; }
};

// The ink of a white line on black, in the last drawn window's pixels.
struct Ink {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int solid = 0, edge = 0; // pixels more than 90 % white, and between 10 % and 90 %
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

class OverlayText : public SdlFixture {
protected:
    void SetUp() override {
        windowOptions.fontFile = PT_FONT_FILE;
        keepWindow = true;
        SdlFixture::SetUp();
        backend->addOverlay(&overlay);
        engine->director().runWithScene(Scene::create());
    }
    Ink ink() {
        frames(1);
        Ink found;
        if (!window) {
            ADD_FAILURE() << "no window read";
            return found;
        }
        for (int y = 0; y < window->height; ++y)
            for (int x = 0; x < window->width; ++x) {
                const int b = windowPixel(x, y).brightness();
                if (b < 3 * 255 / 10)
                    continue;
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
                (b > 3 * 255 * 9 / 10 ? found.solid : found.edge) += 1;
            }
        return found;
    }
    OneLine overlay;
};

// Big round letters: the anti-aliased rim of a letter drawn 150 or 300 points tall is a pixel
// or two wide, as at the font's own size, not the steps of a small letter blown up.
TEST_F(OverlayText, ABigLineIsRenderedAtItsOwnSize) {
    for (const float height : {150.0f, 300.0f}) {
        SCOPED_TRACE(height);
        overlay.height = height;
        const Ink drawn = ink();
        ASSERT_GT(drawn.solid, 0);
        EXPECT_GT(drawn.height(), height / 2);
        EXPECT_LT(drawn.edge, 9 * drawn.height())
            << "a rim " << static_cast<double>(drawn.edge) / (2 * drawn.height())
            << " pixels wide on average";
    }
}

// A window four times wider than the game's shape: text() stretches a line with the game area,
// textKeepingShape() keeps it as it is, at the same height.
class StretchedWindow : public OverlayText {
protected:
    void SetUp() override {
        windowOptions.width = 1600;
        windowOptions.height = 400;
        OverlayText::SetUp();
    }
};

TEST_F(StretchedWindow, ALineKeepingItsShapeIsNotStretched) {
    overlay.line = "8888";
    overlay.height = 80;
    const Ink stretched = ink();
    const Vec2 k = overlay.pixelsPerPoint;
    EXPECT_FLOAT_EQ(k.x, 1600.0f / 960);
    EXPECT_FLOAT_EQ(k.y, 400.0f / 640);
    overlay.keepShape = true;
    const Ink kept = ink();
    ASSERT_GT(kept.solid, 0);
    EXPECT_NEAR(kept.height(), stretched.height(), 2);
    EXPECT_NEAR(static_cast<double>(stretched.width()) / kept.width(), k.x / k.y, 0.1);
}

} // namespace
} // namespace desktop_tests
