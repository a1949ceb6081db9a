// SPDX-License-Identifier: MIT
// The player's notices at the top of the window: the box is sized to its line, and both stay
// inside the window at any size, however long the line (a saved file's name).

#include "PlayerWindow.h"
#include "SdlFixture.h"
#include "engine/Director.h"
#include "engine/Scene.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace desktop_tests {
namespace {

// Where the box's own colour and the line's white lie in the last drawn window.
struct Bounds {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    bool empty() const { return right < 0; }
    int width() const { return right - left + 1; }
    void add(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

struct WindowSize {
    int width, height;
};

class Notice : public SdlFixture, public ::testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override {
        windowOptions.fontFile = PT_FONT_FILE;
        windowOptions.width = GetParam().width;
        windowOptions.height = GetParam().height;
        keepWindow = true;
        SdlFixture::SetUp();
        engine->director().runWithScene(engine::Scene::create());
    }
    // The box and the line of the notice drawn over the black scene.
    void find(Bounds& box, Bounds& line) {
        frames(1);
        ASSERT_TRUE(window);
        for (int y = 0; y < window->height; ++y)
            for (int x = 0; x < window->width; ++x) {
                const Pixel p = windowPixel(x, y);
                // The box: (40, 30, 60) at 230 of 255 over black.
                if (std::abs(p.r - 36) <= 3 && std::abs(p.g - 27) <= 3 && std::abs(p.b - 54) <= 3)
                    box.add(x, y);
                else if (p.brightness() > 3 * 255 / 2)
                    line.add(x, y);
            }
    }
};

TEST_P(Notice, TheBoxFitsItsLineAndTheWindow) {
    const std::string longName(160, 'x');
    const std::string lines[] = {
        "Photo saved in Pictures: Plumtwiggle-2025-01-31-120000.png",
        "Screenshot saved: screenshot-" + longName + ".png",
        "OK",
    };
    desktop::PlayerWindow furniture(*backend);
    const float pixelsAcross = static_cast<float>(GetParam().width) / 960;
    for (const std::string& text : lines) {
        SCOPED_TRACE(text);
        furniture.showNotice(text);
        Bounds box, line;
        find(box, line);
        ASSERT_FALSE(box.empty());
        ASSERT_FALSE(line.empty());
        // Inside the window: a box cut by an edge would reach it.
        EXPECT_GT(box.left, 0);
        EXPECT_LT(box.right, window->width - 1);
        EXPECT_GT(box.top, 0);
        // The line inside the box.
        EXPECT_GT(line.left, box.left);
        EXPECT_LT(line.right, box.right);
        EXPECT_GT(line.top, box.top);
        EXPECT_LT(line.bottom, box.bottom);
        // Sized to it: the padding either side (15 points) and the letters' own margins.
        EXPECT_LE(box.width() - line.width(), 2 * 22 * pixelsAcross + 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Notice,
                         ::testing::Values(WindowSize{320, 213}, WindowSize{960, 640},
                                           WindowSize{1920, 1280}, WindowSize{1600, 400},
                                           WindowSize{400, 900}),
                         [](const ::testing::TestParamInfo<WindowSize>& size) {
                             return std::to_string(size.param.width) + "x" +
                                    std::to_string(size.param.height);
                         });

// F12's notice names the screenshot by its file's name, not the folder it went to.
using ScreenshotNotice = SdlFixture;

TEST_F(ScreenshotNotice, NamesTheFileNotItsPath) {
    engine->director().runWithScene(engine::Scene::create());
    desktop::PlayerWindow furniture(*backend);
    frames(1);
    ASSERT_TRUE(furniture.windowKeyReleased(SDLK_F12));
    frames(3);
    const std::string& said = furniture.notice();
    EXPECT_EQ(said.rfind("Screenshot saved: plumtwiggle-", 0), 0u) << said;
    EXPECT_EQ(said.find('/'), std::string::npos) << said;
}

} // namespace
} // namespace desktop_tests
