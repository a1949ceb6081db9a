// SPDX-License-Identifier: MIT
// What the SDL2 backend keeps in the renderer: a picture's copy lives as long as the picture,
// so leaving a room gives its pictures back, and a line of text is rendered once and kept only
// while it is drawn.

#include "Overlay.h"
#include "SdlFixture.h"
#include "app/Screens.h"
#include "base/SettingsKeys.h"
#include "engine/Director.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "menus/GamePlayScenceSelection.h"

#include <algorithm>
#include <vector>

using namespace engine;

namespace desktop_tests {
namespace {

bool holds(const std::vector<std::string>& held, const std::string& path) {
    return std::find(held.begin(), held.end(), path) != held.end();
}

std::vector<std::string> under(const std::vector<std::string>& held, const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& path : held)
        if (path.find("/" + folder + "/") != std::string::npos)
            found.push_back(path);
    return found;
}

class RendererCopies : public SdlFixture {};

// Whoever still holds the picture (a sprite shown, the texture cache) keeps its copy; once
// neither does, the copy is gone at once, whatever is loaded next.
TEST_F(RendererCopies, APicturesCopyLastsAsLongAsThePicture) {
    const std::string home = PT_CONTENT_DIR "misc/home.png";
    const std::string next = PT_CONTENT_DIR "misc/next.png";
    struct Case {
        const char* what;
        bool spriteRemoved, cacheEmptied;
        bool held;
    };
    const Case cases[] = {
        {"shown and cached", false, false, true},
        {"shown, the cache emptied", false, true, true},
        {"not shown, still cached", true, false, true},
        {"neither shown nor cached", true, true, false},
    };
    Scene* scene = Scene::create();
    engine->director().runWithScene(scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->removeAllChildren();
        textures().removeAllTextures();
        frames(1);
        ASSERT_EQ(backend->heldPictures(), std::vector<std::string>{});
        Sprite* shown = Sprite::create(home);
        scene->addChild(shown);
        frames(1);
        ASSERT_EQ(backend->heldPictures(), std::vector<std::string>{home});
        if (c.spriteRemoved)
            scene->removeChild(shown);
        if (c.cacheEmptied)
            textures().removeAllTextures();
        // Another picture drawn, as the next screen would.
        scene->addChild(Sprite::create(next));
        frames(1);
        EXPECT_EQ(holds(backend->heldPictures(), home), c.held);
        EXPECT_TRUE(holds(backend->heldPictures(), next));
    }
}

// The kitchen's home button leads to the room selection, which empties the texture cache as it
// starts: once the kitchen is gone, the renderer holds none of the kitchen's own pictures.
TEST_F(RendererCopies, LeavingARoomGivesItsPicturesBack) {
    useGameSearchPaths();
    Director& d = engine->director();
    d.runWithScene(screens::room(1));
    advanceTo(6.5);
    keys::set(settings(), keys::BigBannerCross, true); // as the big banner's cross does
    advanceTo(8.6);
    const std::vector<std::string> inRoom = under(backend->heldPictures(), "level1");
    EXPECT_GT(inRoom.size(), 10u) << "the kitchen's pictures were not drawn";

    backend->queueTouch(TouchPhase::Began, {910, 110}); // the home button
    backend->queueTouch(TouchPhase::Ended, {910, 110});
    advanceTo(10.6);
    ASSERT_FALSE(d.isInTransition());
    ASSERT_TRUE(d.runningScene());
    ASSERT_EQ(d.runningScene()->layerClassName(), "GamePlayScenceSelection");
    EXPECT_EQ(under(backend->heldPictures(), "level1"), std::vector<std::string>{});
    EXPECT_FALSE(under(backend->heldPictures(), "selection").empty());
}

// Draws the lines it is given, every frame.
class Lines : public sdl::Overlay {
public:
    std::vector<std::string> lines;
    void update(double) override {}
    void draw(sdl::Painter& painter) override {
        float y = 100;
        for (const std::string& line : lines)
            painter.text(line, {480, y += 40}, 30, {255, 255, 255, 255});
    }
    bool press(Vec2) override { return false; }
};

class RenderedText : public RendererCopies {
protected:
    void SetUp() override {
        if (windowOptions.fontFile.empty())
            windowOptions.fontFile = PT_FONT_FILE;
        RendererCopies::SetUp();
        backend->addOverlay(&overlay);
    }
    Lines overlay;
};

// A line drawn frame after frame is rendered once; lines no longer drawn are let go at the end
// of the first frame without them.
TEST_F(RenderedText, ALineIsKeptWhileItIsDrawn) {
    engine->director().runWithScene(Scene::create());
    struct Step {
        std::vector<std::string> lines;
        int frames;
        std::size_t kept;
    };
    const Step steps[] = {
        {{"Web page"}, 5, 1},
        {{"Web page", "(no address)"}, 5, 2},
        {{"Web page", "Web page"}, 1, 1}, // the same line twice is one
        {{"Screenshot saved"}, 1, 1},
        {{}, 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.lines.size()) + " lines");
        overlay.lines = step.lines;
        frames(step.frames);
        EXPECT_EQ(backend->heldTexts(), step.kept);
    }
}

// The font opens with the first line drawn; one that cannot open says so once, then, and the
// window goes on without text.
class UnreadableFont : public RenderedText {
protected:
    void SetUp() override {
        windowOptions.fontFile = PT_CONTENT_DIR "scenes/Selection.csb";
        RenderedText::SetUp();
    }
    std::vector<std::string> fontLines() const {
        std::vector<std::string> found;
        for (const std::string& line : traced("log", "text"))
            if (line.starts_with("desktop: no text in the window"))
                found.push_back(line);
        return found;
    }
};

TEST_F(UnreadableFont, SaysSoAtTheFirstLineOnce) {
    engine->director().runWithScene(Scene::create());
    frames(2);
    EXPECT_EQ(fontLines(), std::vector<std::string>{});
    overlay.lines = {"Web page"};
    frames(3);
    const std::vector<std::string> lines = fontLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("scenes/Selection.csb did not open"), std::string::npos) << lines[0];
    EXPECT_EQ(backend->heldTexts(), 0u);
}

} // namespace
} // namespace desktop_tests
