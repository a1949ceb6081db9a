// SPDX-License-Identifier: MIT
#include "TestEngine.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace engine;
using testing_support::TestEngine;

namespace {

// No frame is set on the backend here, so the request must end in a callback with false and leave
// no file in the writable folder.
TEST(Capture, HeadlessHasNothingToCaptureAndSaysSoOnTheNextFrame) {
    TestEngine env;
    env.runScene(Scene::create());
    int calls = 0;
    // Starts as true, so the false checked below can only have come from the callback.
    bool result = true;
    env.engine().captureScreen([&](bool ok, const std::string&) { ++calls, result = ok; },
                               "GalleryImageName.png");
    EXPECT_EQ(calls, 0) << "never inside the call";
    env.frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
    EXPECT_FALSE(std::filesystem::exists(env.writableDir() + "GalleryImageName.png"));
}

TEST(Capture, WritesTheDrawnFrameIntoTheWritableDirectory) {
    TestEngine env;
    // The picture has 4 * 2 = 8 pixels and the vector 32 bytes, which is four bytes for each
    // pixel.
    env.backend().setFrame(Image{4, 2, std::vector<std::uint8_t>(32, 99)});
    env.runScene(Scene::create());
    std::string path;
    // A failure is folded into the path as the word "failed", so the single comparison below
    // checks both the result and the file name.
    env.engine().captureScreen([&](bool ok, const std::string& p) { path = ok ? p : "failed"; },
                               "shot.png");
    env.frames(2);
    EXPECT_EQ(path, env.writableDir() + "shot.png");
    const auto image = decodePngFile(path);
    // This must be a fatal check, because the next line dereferences the image.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4);
    const auto traced = env.eventsNamed("capture");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].field("ok"), "true");
    EXPECT_EQ(traced[0].field("file"), "shot.png") << "as asked, whatever the writable folder";
}

TEST(Audio, PlaysAreTracedAndMissingSoundsReported) {
    TestEngine env;
    env.writeFile("sounds/click.wav", "RIFF");
    env.engine().files().addSearchPath("sounds");
    auto& audio = env.engine().audio();
    audio.setBackgroundMusicVolume(1.5f);
    // The 1.5 set above lies past the top of the range and is read back as 1.0.
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 1.0f);
    audio.playEffect("click.wav", true);
    audio.playEffect("absent.mp3");
    audio.stopAllEffects();
    std::vector<std::string> ops;
    for (const auto& e : env.eventsNamed("effect"))
        ops.push_back(e.field("op") + " " + e.field("file") + " " + e.field("loop"));
    // The stop-all event has an empty file field, which leaves two spaces in its joined text.
    EXPECT_EQ(ops, (std::vector<std::string>{"play click.wav true", "play absent.mp3 false",
                                             "stop-all  false"}));
    ASSERT_EQ(env.eventsNamed("missing").size(), 1u);
    EXPECT_EQ(env.eventsNamed("missing")[0].field("name"), "absent.mp3");
}

TEST(Platform, OpenUrlAndWebViewAreRecorded) {
    TestEngine env;
    env.engine().openURL("market://details?id=x");
    WebView* view = WebView::create();
    view->loadURL("https://example.org/privacy-mobile.html");
    ASSERT_EQ(env.eventsNamed("open-url").size(), 1u);
    EXPECT_EQ(env.eventsNamed("open-url")[0].field("url"), "market://details?id=x");
    ASSERT_EQ(env.eventsNamed("webview").size(), 1u);
    EXPECT_EQ(view->url(), "https://example.org/privacy-mobile.html");
}

TEST(Physics, AnEdgeBoxOnALayerJoinsItsScenesWorldWhenEntered) {
    TestEngine env;
    Scene* scene = Scene::createWithPhysics();
    Layer* layer = Layer::create();
    Node* edge = Node::create();
    // The body is attached while the node belongs to no scene. Building the tree does not register
    // it either; the world stays empty until the scene is run.
    edge->setPhysicsBody(PhysicsBody::createEdgeBox({960, 640}, {0.1f, 0.5f, 0.5f}, 3));
    layer->addChild(edge);
    scene->addChild(layer);
    EXPECT_TRUE(scene->physicsWorld()->bodies().empty());
    env.runScene(scene);
    ASSERT_EQ(scene->physicsWorld()->bodies().size(), 1u);
    EXPECT_FLOAT_EQ(scene->physicsWorld()->bodies()[0]->borderWidth(), 3);
    // Only the scene made with physics has a world; a plain one returns null, so callers must
    // check before using it.
    EXPECT_EQ(Scene::create()->physicsWorld(), nullptr);
}

TEST(ProgressBars, ABarGrowsFromItsMidpointAlongItsRate) {
    TestEngine env;
    env.writePicture("bar.png", 200, 20);
    auto* bar = ProgressBar::create(Sprite::create("bar.png"));
    bar->setType(ProgressBar::Type::Bar);
    // Midpoint x = 0 pins the bar's left edge, and the rate {1, 0} lets only the width follow the
    // percentage. At 25 percent the visible part is 200 * 0.25 = 50 wide and keeps its full height
    // of 20.
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(25);
    EXPECT_EQ(bar->visibleRect(), (Rect{0, 0, 50, 20}));
    // A percentage above the range is held at 100.
    bar->setPercentage(140);
    EXPECT_FLOAT_EQ(bar->percentage(), 100);
}

} // namespace
