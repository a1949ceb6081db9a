// The last room's photo and the popups around its ending: the photo gives back only what it
// took, and a popup opened over the level-up popup shows above it.

#include "RoomPlay.h"
#include "app/SettingsKeys.h"
#include "crosspromo/MoreAppPromotion.h"
#include "engine/Image.h"
#include "engine/Settings.h"
#include "engine/Widgets.h"
#include "menus/LevelUp.h"
#include "rooms/RoomLayer.h"

#include <gtest/gtest.h>
#include <string>

using namespace engine;
using testing_support::RoomTest;

namespace {

constexpr Vec2 kCamera{40, 250};
constexpr Vec2 kMoreGames{40, 40};

class PhotoAndPopups : public RoomTest {
protected:
    void SetUp() override { enterRoom(4); }

    void drawSomething() {
        env.backend().setFrame(Image{960, 640, std::vector<std::uint8_t>(960 * 640 * 4, 200)});
    }
    // Drops the last piece on its place: the room's ending starts.
    void dropTheLastPiece() {
        playAll();
        ASSERT_TRUE(room->isAvailable("cell"));
        env.touch(TouchPhase::Began, centre("cell"));
        env.touch(TouchPhase::Moved, centre("dummyCell"));
        env.touch(TouchPhase::Ended, centre("dummyCell"));
    }
    template <typename T> T* child() const {
        for (const auto& c : room->children())
            if (auto* p = dynamic_cast<T*>(c.get()))
                return p;
        return nullptr;
    }
    // The sound button: the room's menu holding the sound toggle.
    Node* soundButton() const {
        for (const auto& c : room->children())
            if (dynamic_cast<Menu*>(c.get()))
                return c.get();
        return nullptr;
    }
};

TEST_F(PhotoAndPopups, TheBackKeyDuringThePhotoLeavesTheRoomShutUnderTheLeavePanel) {
    drawSomething();
    tap(kCamera);
    env.director().dispatchKeyReleased(KeyCode::Back);
    env.advance(0.6);
    ASSERT_TRUE(settings().getBool(keys::exitVisible.name, false)) << "the leave panel is up";
    EXPECT_FALSE(Animations::isSceneTouchEnable())
        << "the photo's end must not open the room under the panel";
    tap("btns/btn1");
    EXPECT_TRUE(room->isAvailable("btn1")) << "the room takes no touch under the panel";
}

TEST_F(PhotoAndPopups, APhotoAloneGivesTheTouchBack) {
    drawSomething();
    tap(kCamera);
    EXPECT_FALSE(Animations::isSceneTouchEnable());
    env.advance(0.2);
    EXPECT_TRUE(Animations::isSceneTouchEnable());
}

// The ending hides the corner buttons for the level-up popup; a photo whose end comes after
// that must leave them hidden, whichever frame before the ending it was taken on.
TEST_F(PhotoAndPopups, APhotoJustBeforeTheEndingLeavesTheSoundButtonHidden) {
    dropTheLastPiece();
    // Find the frame the popup comes in on, then play the same ending again with the photo
    // taken one and two frames before it.
    int framesToPopup = 0;
    while (!levelUpShown() && framesToPopup < 400) {
        env.frames(1);
        ++framesToPopup;
    }
    ASSERT_TRUE(levelUpShown());
    for (int early : {1, 2}) {
        SCOPED_TRACE(std::to_string(early) + " frames before the ending");
        enterRoom(4);
        dropTheLastPiece();
        drawSomething();
        env.frames(framesToPopup - early);
        ASSERT_FALSE(levelUpShown());
        const int shutter = effects("sounds/camera.mp3");
        env.touch(TouchPhase::Began, kCamera);
        env.touch(TouchPhase::Ended, kCamera);
        ASSERT_EQ(effects("sounds/camera.mp3"), shutter + 1) << "the photo is taken";
        env.advance(0.5);
        ASSERT_TRUE(levelUpShown());
        Node* sound = soundButton();
        ASSERT_NE(sound, nullptr);
        EXPECT_FALSE(sound->isVisible()) << "the sound button stays hidden under the popup";
    }
}

TEST_F(PhotoAndPopups, MoreGamesAfterTheEndingOpensAboveTheLevelUpPopupAndClosesBackToIt) {
    dropTheLastPiece();
    env.advance(5.5);
    LevelUp* levelUp = child<LevelUp>();
    ASSERT_NE(levelUp, nullptr);
    tap(kMoreGames);
    env.frames(1);
    MoreAppPromotion* more = child<MoreAppPromotion>();
    ASSERT_NE(more, nullptr) << "more games opens its popup";
    EXPECT_GT(more->localZOrder(), levelUp->localZOrder()) << "above the level-up popup";
    env.advance(1);
    tap(more->crossButton()->worldBoundingBox().center());
    env.advance(2.1);
    EXPECT_FALSE(room->popupOpen());
    // Back at the level-up popup: its replay leads to the room again.
    ASSERT_NE(levelUp->replayButton(), nullptr);
    tap(levelUp->replayButton()->worldBoundingBox().center());
    env.advance(1.1);
    EXPECT_EQ(className(*env.director().shownScene()->children().front()),
              "GamePlaySceneCleaning4");
}

} // namespace
