// SPDX-License-Identifier: MIT
// The last room's photo in the player: the camera hides the corner buttons, the next drawn
// frame goes into the capture file, and the Java part's stand-in saves a copy of it.

#include "JavaPartStandIn.h"
#include "SdlFixture.h"
#include "app/Screens.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "rooms/RoomLayer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace engine;
using namespace desktop_tests;
using desktop::JavaPartStandIn;
namespace fs = std::filesystem;

namespace {

// The share of a button picture's opaque pixels that a picture of the game area shows where
// the button stands (centred on `at`): near 1 where the button is drawn, low where it is not.
double showing(const Image& area, const Image& button, Vec2 at) {
    // Picture pixels per game point: an area 1920 pixels wide gives 2. The button picture is taken
    // as one pixel to a point.
    const double scale = static_cast<double>(area.width) / 960;
    int same = 0, opaque = 0;
    for (int py = 0; py < area.height; ++py)
        for (int px = 0; px < area.width; ++px) {
            const double dx = px / scale - (at.x - button.width / 2.0);
            // Game points count upwards and picture rows downwards, so both rows are turned over.
            // For a button 100 high centred at y 250, row 390 at scale 1 is point 250, dy is 50
            // and the button's row is 100 - 1 - 50 = 49.
            const double dy = (640 - py / scale) - (at.y - button.height / 2.0);
            const int bx = static_cast<int>(dx), by = button.height - 1 - static_cast<int>(dy);
            // The signs of dx and dy are tested before the cast results are relied on: a cast
            // turns -0.5 into 0, which would count a pixel just outside the button.
            if (dx < 0 || dy < 0 || bx >= button.width || by < 0)
                continue;
            const std::size_t bi = (static_cast<std::size_t>(by) * button.width + bx) * 4;
            if (button.rgba[bi + 3] < 250)
                continue;
            const std::size_t ai = (static_cast<std::size_t>(py) * area.width + px) * 4;
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(area.rgba[ai + c] - button.rgba[bi + c]);
            // The three channel differences are added up: 19 in each makes 57 and still matches,
            // 20 in each makes 60 and does not.
            same += d < 60;
            ++opaque;
        }
    return opaque ? static_cast<double>(same) / opaque : 0;
}

class Photo : public SdlFixture {
protected:
    void tap(Vec2 at) {
        engine->director().dispatchTouch(TouchPhase::Began, at);
        frames(1);
        engine->director().dispatchTouch(TouchPhase::Ended, at);
    }
    // The dining room, its loading screen and ads closed, ready for the camera; as the scripts
    // play it: the loading screen, the interstitial placeholder closed, then the big banner's
    // cross.
    void openTheDiningRoom(JavaPartStandIn& standIn) {
        useGameSearchPaths();
        backend->addOverlay(&standIn);
        bridge::NativeBridge::instance().setPort(&standIn);
        Scene* scene = screens::room(4);
        ASSERT_NE(scene, nullptr);
        room = static_cast<RoomLayer*>(scene->children().front().get());
        engine->director().runWithScene(scene);
        frames(1);
        advanceTo(engine->director().totalTime() + 8.5);
        if (standIn.interstitialShown())
            standIn.press(JavaPartStandIn::kCloseButton.center());
        advanceTo(engine->director().totalTime() + 0.5);
        Node* cross = scene->findDescendant("cross");
        ASSERT_NE(cross, nullptr);
        tap(cross->worldBoundingBox().center());
        advanceTo(engine->director().totalTime() + 2.5);
        ASSERT_FALSE(room->popupOpen());
    }
    void TearDown() override {
        bridge::NativeBridge::instance().setPort(nullptr);
        bridge::NativeBridge::instance().clear();
        SdlFixture::TearDown();
    }
    std::size_t savesAsked() const {
        std::size_t n = 0;
        for (const std::string& json : traced("bridge-out", "json"))
            n += json.find("\"savePhoto\"") != std::string::npos;
        return n;
    }
    RoomLayer* room = nullptr;
};

// The room goes on at the frame after the photo however long its file takes; the Java part
// is asked to save it once the file is whole, and never when it could not be written.
struct WrittenAside {
    const char* name;
    bool captureBlocked; // a folder where the capture's file goes: the write fails
};

class PhotoWrittenAside : public Photo, public ::testing::WithParamInterface<WrittenAside> {};

TEST_P(PhotoWrittenAside, TheRoomGoesOnAtOnceAndTheSaveComesOnlyForAWholeFile) {
    const WrittenAside& c = GetParam();
    finishCapturesEachFrame = false; // frames as the player runs them
    const std::string pictures = tempDir() + "/Pictures";
    const std::string capture = engine->files().writablePath() + "GalleryImageName.png";
    std::vector<std::string> told;
    JavaPartStandIn standIn(
        JavaPartStandIn::Ads::Placeholders, pictures,
        [&](const std::string& m) { told.push_back(m); }, capture);
    openTheDiningRoom(standIn);
    if (c.captureBlocked)
        fs::create_directories(capture);
    const std::size_t logged = traced("log", "text").size();

    tap({40, 250}); // the camera; the tap's frame is drawn without the buttons, and read
    EXPECT_FALSE(room->isSceneTouchEnable()) << "closed while the photo is taken";
    EXPECT_TRUE(traced("capture", "file").empty());
    frames(1); // the report that the frame was taken, however far the writer is
    EXPECT_EQ(traced("capture", "file").size(), 1u) << "the frame is taken either way";
    EXPECT_TRUE(room->isSceneTouchEnable()) << "touch is back at once, the file or not";

    engine->finishCaptures();
    frames(4); // the file's report comes with the first
    if (c.captureBlocked) {
        EXPECT_EQ(savesAsked(), 0u);
        EXPECT_TRUE(standIn.lastPhoto().empty()) << (told.empty() ? "" : told.back());
        EXPECT_FALSE(fs::exists(pictures) && !fs::is_empty(pictures));
        const auto logs = traced("log", "text");
        ASSERT_GT(logs.size(), logged);
        EXPECT_NE(logs.back().find("screen capture into GalleryImageName.png failed: cannot "
                                   "rename"),
                  std::string::npos)
            << logs.back();
    } else {
        EXPECT_EQ(savesAsked(), 1u);
        // The stand-in copies the file as the message arrives: the copy is the whole file.
        ASSERT_FALSE(standIn.lastPhoto().empty()) << (told.empty() ? "" : told.back());
        EXPECT_EQ(fs::file_size(standIn.lastPhoto()), fs::file_size(capture));
        EXPECT_TRUE(decodePngFile(standIn.lastPhoto())) << "the copy decodes";
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, PhotoWrittenAside,
                         ::testing::Values(WrittenAside{"Written", false},
                                           WrittenAside{"CaptureBlocked", true}),
                         [](const ::testing::TestParamInfo<WrittenAside>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(Photo, TheCameraSavesTheRoomWithoutItsButtonsOrTheAdStrip) {
    const std::string pictures = tempDir() + "/Pictures";
    const std::string capture = engine->files().writablePath() + "GalleryImageName.png";
    std::vector<std::string> told;
    JavaPartStandIn standIn(
        JavaPartStandIn::Ads::Placeholders, pictures,
        [&](const std::string& m) { told.push_back(m); }, capture);
    openTheDiningRoom(standIn);
    standIn.deliver(bridge::NativeBridge::serialise("loadAdMobBanner", nullptr));
    frames(2);
    ASSERT_TRUE(standIn.bannerShown());
    ASSERT_TRUE(frame);
    const Image before = *frame; // the room with its buttons

    tap({40, 250}); // the camera
    frames(3);

    ASSERT_TRUE(fs::exists(capture)) << "the capture goes into the writable directory";
    ASSERT_FALSE(standIn.lastPhoto().empty()) << (told.empty() ? "" : told.back());
    EXPECT_EQ(fs::path(standIn.lastPhoto()).parent_path(), fs::path(pictures));
    const auto bytes = [](const std::string& path) {
        std::string text(fs::file_size(path), '\0');
        std::ifstream(path, std::ios::binary)
            .read(text.data(), static_cast<std::streamsize>(text.size()));
        return text;
    };
    EXPECT_EQ(bytes(standIn.lastPhoto()), bytes(capture)) << "the saved copy is the capture";
    const auto photo = decodePngFile(standIn.lastPhoto());
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width, before.width) << "the game area only, not the ad strip";
    EXPECT_EQ(photo->height, before.height);
    struct Button {
        const char* picture;
        Vec2 at;
    };
    for (const Button& b :
         {Button{"misc/home.png", {40, 110}}, Button{"misc/camera.png", {40, 250}}}) {
        SCOPED_TRACE(b.picture);
        const auto picture = decodePngFile(engine->files().contentRoot() + b.picture);
        ASSERT_TRUE(picture);
        EXPECT_GT(showing(before, *picture, b.at), 0.7) << "drawn before the photo";
        EXPECT_LT(showing(*photo, *picture, b.at), 0.3) << "hidden in the photo";
    }

    EXPECT_TRUE(room->isSceneTouchEnable()) << "touch is back after the photo";
}

} // namespace
