// SPDX-License-Identifier: MIT
#include "RoomPlay.h"
#include "base/SettingsKeys.h"
#include "crosspromo/MoreAppPromotion.h"
#include "engine/Image.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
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
constexpr Vec2 kNext{40, 230};

class DiningRoom : public RoomTest {
protected:
    void SetUp() override { enterRoom(4); }
    int photosAsked() const {
        int n = 0;
        for (const auto& e : env.eventsNamed("bridge-out"))
            n += e.field("json").find("\"savePhoto\"") != std::string::npos;
        return n;
    }
    auto* particle(const std::string& path) { return dynamic_cast<ParticleSystem*>(find(path)); }
};

// The first plate is invited once; a plate let go outside the basket is invited again, looped.
TEST_F(DiningRoom, TheFirstPlateIsInvitedOnceAndLoopedAfterARelease) {
    playUntilAvailable("plates");
    Timeline* main = room->mainTimeline();
    EXPECT_EQ(main->currentAnimation(), "plateAni1");
    env.advance(3);
    EXPECT_FALSE(main->isPlaying()) << "played once";
    env.touch(TouchPhase::Began, centre("plate1"));
    env.touch(TouchPhase::Moved, {480, 560});
    env.touch(TouchPhase::Ended, {480, 560});
    env.advance(0.5);
    EXPECT_EQ(main->currentAnimation(), "plateAni1");
    env.advance(3);
    EXPECT_TRUE(main->isPlaying()) << "looped after the release";
}

// The towel drips while it is held: its drops stop when it is let go and start again when it
// is picked up.
TEST_F(DiningRoom, TheTowelDripsOnlyWhileHeld) {
    playUntilAvailable("towel");
    auto* drops = particle("towel/towelDrops");
    ASSERT_NE(drops, nullptr);
    EXPECT_FALSE(drops->isActive());
    env.touch(TouchPhase::Began, centre("towel"));
    EXPECT_TRUE(drops->isActive());
    EXPECT_FALSE(find("bowl/towel1")->isVisible());
    env.touch(TouchPhase::Ended, centre("towel"));
    EXPECT_FALSE(drops->isActive());
    env.advance(0.5);
    EXPECT_TRUE(find("bowl/towel1")->isVisible()) << "back in the bowl";
    env.touch(TouchPhase::Began, centre("towel"));
    EXPECT_TRUE(drops->isActive());
    env.touch(TouchPhase::Ended, centre("towel"));
}

// The sponge and the paint brush work through the same table area on different layers.
TEST_F(DiningRoom, TheTableIsScrubbedAndThenPaintedThroughOneArea) {
    playUntilAvailable("sponge");
    Node* dirt = find("table/dustTable");
    Node* paint = find("table/color");
    EXPECT_EQ(paint->opacity(), 0);
    drag("btns/btn4", "dummyTable", 251);
    EXPECT_EQ(dirt->opacity(), 0);
    EXPECT_EQ(paint->opacity(), 0);
    playUntilAvailable("brush1");
    drag("brush1", "dummyTable", 40);
    EXPECT_EQ(paint->opacity(), 40);
    EXPECT_EQ(dirt->opacity(), 0);
}

// The piece ends the level at its first touch of its place, with no bar; the popup comes in
// its last-room form.
TEST_F(DiningRoom, TheLastPieceEndsTheLevelAtItsFirstOverlap) {
    playAll();
    ASSERT_TRUE(room->isAvailable("cell"));
    env.touch(TouchPhase::Began, centre("cell"));
    EXPECT_TRUE(room->isHeld("cell"));
    env.touch(TouchPhase::Moved, centre("dummyCell"));
    EXPECT_FALSE(room->isAvailable("cell"));
    EXPECT_FLOAT_EQ(room->fill(), 0);
    env.touch(TouchPhase::Ended, centre("dummyCell"));
    env.advance(4.7);
    EXPECT_FALSE(levelUpShown());
    env.advance(0.3);
    ASSERT_TRUE(levelUpShown());
    LevelUp* popup = nullptr;
    for (const auto& c : room->children())
        if (auto* p = dynamic_cast<LevelUp*>(c.get()))
            popup = p;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->level(), 4);
    ASSERT_NE(popup->nextButton(), nullptr);
    EXPECT_FALSE(popup->nextButton()->isVisible()) << "no next after the last room";
}

// Taken, the last piece poses the room and shows the hint hand on its place; let go elsewhere,
// it flies back and is invited again, looped.
TEST_F(DiningRoom, TheLastPieceLetGoFliesHomeAndIsInvitedAgain) {
    playAll();
    env.touch(TouchPhase::Began, centre("cell"));
    ASSERT_TRUE(room->isHeld("cell"));
    EXPECT_FALSE(room->mainTimeline()->isPlaying());
    EXPECT_DOUBLE_EQ(room->mainTimeline()->currentFrame(), 1820);
    Sprite* hand = room->hintHand();
    EXPECT_TRUE(hand->isVisible());
    EXPECT_NEAR(hand->position().x, 454, 0.01);
    EXPECT_NEAR(hand->position().y, 185, 5.01);
    env.touch(TouchPhase::Moved, {480, 600});
    env.touch(TouchPhase::Ended, {480, 600});
    EXPECT_FALSE(hand->isVisible());
    env.advance(0.3);
    EXPECT_EQ(find("cell")->position(), (Vec2{415, 57}));
    EXPECT_TRUE(room->isAvailable("cell"));
    expectInvited(testing_support::animates("celleAni"));
}

// The clock's hands turn from the entry on, the minute hand faster than the hour hand.
TEST_F(DiningRoom, TheClocksHandsTurn) {
    Node* fast = find("clock/needle1");
    Node* slow = find("clock/needle2");
    const float fastFrom = fast->rotation(), slowFrom = slow->rotation();
    env.advance(3);
    const float fastTurn = fast->rotation() - fastFrom, slowTurn = slow->rotation() - slowFrom;
    EXPECT_NEAR(fastTurn, 3 * 360.0f / 20, 1);
    EXPECT_NEAR(slowTurn, 3 * 360.0f / 30, 1);
}

TEST_F(DiningRoom, TheNextButtonNeverTakesATouch) {
    const std::size_t listeners = env.engine().events().listenerCount();
    tap(kNext);
    env.advance(1.1);
    EXPECT_EQ(className(*env.director().shownScene()->children().front()),
              "GamePlaySceneCleaning4");
    EXPECT_EQ(env.engine().events().listenerCount(), listeners);
}

// A photo at any moment: the buttons hide for the capture and come back; the Java part is asked
// to save it only when the capture worked (headless, nothing is drawn unless a test says so).
struct PhotoMoment {
    const char* name;
    const char* afterAvailable; // "" right after the entry
    bool drawn;
};

class DiningRoomPhotos : public DiningRoom, public ::testing::WithParamInterface<PhotoMoment> {};

TEST_P(DiningRoomPhotos, TheCameraCapturesAndAsksForASaveOnlyWhenItWorked) {
    const PhotoMoment& m = GetParam();
    if (*m.afterAvailable)
        playUntilAvailable(m.afterAvailable);
    if (m.drawn)
        env.backend().setFrame(Image{960, 640, std::vector<std::uint8_t>(960 * 640 * 4, 200)});
    const int before = photosAsked();
    tap(kCamera);
    EXPECT_FALSE(Animations::isSceneTouchEnable()) << "no touch while the photo is taken";
    env.advance(0.2);
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    EXPECT_EQ(photosAsked(), before + (m.drawn ? 1 : 0));
    EXPECT_EQ(effects("sounds/camera.mp3"), 1);
    int camera = 0;
    for (const auto& c : room->children())
        if (auto* s = dynamic_cast<Sprite*>(c.get()); s && s->fileName() == "camera.png")
            camera += s->isVisible();
    EXPECT_EQ(camera, 1) << "the buttons are back";
}

INSTANTIATE_TEST_SUITE_P(Moments, DiningRoomPhotos,
                         ::testing::Values(PhotoMoment{"AtTheStart", "", true},
                                           PhotoMoment{"NothingDrawn", "", false},
                                           PhotoMoment{"WithTheTowel", "towel", true},
                                           PhotoMoment{"AtTheLastPiece", "cell", true}),
                         [](const ::testing::TestParamInfo<PhotoMoment>& param) {
                             return std::string(param.param.name);
                         });

// The photo gives back only what it took, and a popup opened over the level-up popup shows
// above it.
class PhotoAndPopups : public DiningRoom {
protected:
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
