// SPDX-License-Identifier: MIT
#include "RoomPlay.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"
#include "rooms/GamePlaySceneCleaning.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;
using testing_support::RoomTest;

namespace {

// The kitchen on the demo content, entered, with its loading screen over and its big banner
// closed, so that play can start.
class Kitchen : public RoomTest {
protected:
    void SetUp() override { enterRoom(1); }

    // The wiper becomes available once the four items are in the basket, so stopping there leaves
    // the basket full and the wiper step untouched.
    void fillBasket() { playUntilAvailable("wiper"); }
    void playToTheHammer() { playUntilAvailable("btn5"); }
    void playToTheDecoration() { playAll(); }
};

TEST_F(Kitchen, MovesAwayFromTheTargetChangeNothing) {
    fillBasket();
    env.touch(TouchPhase::Began, centre("btns/btn2"));
    // 300 moves are more than the 251 that finish this step over the target, so a count that
    // ignored the position would show here. The x value swings between 479 and 481, which makes
    // each move a real change.
    for (int i = 0; i < 300; ++i)
        env.touch(TouchPhase::Moved, {480 + (i % 2 ? 1.0f : -1.0f), 600});
    EXPECT_FLOAT_EQ(room->fill(), 0);
    EXPECT_EQ(find("water")->opacity(), 255);
    EXPECT_EQ(effects("sounds/level1/colour-rubing.mp3"), 0);
    env.touch(TouchPhase::Ended, {480, 600});
}

TEST_F(Kitchen, AReleaseKeepsTheProgressAndTheNextDragContinuesWithItsOwnSound) {
    fillBasket();
    drag("btns/btn2", "water", 100);
    // 100 moves over the water give 0.4, which is 0.004 a move, so 250 moves make a full 1.0. The
    // tolerance covers the rounding of many small float additions.
    EXPECT_NEAR(room->fill(), 0.4f, 1e-4);
    EXPECT_FALSE(Animations::isSceneTouchEnable())
        << "the release closes the gate until the tool is home";
    env.advance(0.5);
    EXPECT_TRUE(Animations::isSceneTouchEnable());
    EXPECT_FALSE(find("wiper")->isVisible());
    EXPECT_EQ(effects("sounds/level1/colour-rubing.mp3"), 1);
    // With false as the last argument the finger stays down, so the checks below see the state
    // during the drag. The touch is ended by hand at the end of the test. 100 + 151 moves come to
    // 1.004, just past full.
    drag("btns/btn2", "water", 151, false);
    EXPECT_EQ(effects("sounds/level1/colour-rubing.mp3"), 2)
        << "the sound restarts with the new drag";
    EXPECT_FALSE(room->isAvailable("wiper")) << "100 + 151 moves complete the step";
    env.touch(TouchPhase::Ended, centre("water"));
}

TEST_F(Kitchen, ACancelledTouchActsAsAnEnd) {
    fillBasket();
    drag("btns/btn2", "water", 10, false);
    env.touch(TouchPhase::Cancelled, centre("water"));
    EXPECT_FALSE(room->isHeld("wiper"));
    // Half a second covers the way home. The hold itself is given up at once, as the check before
    // this wait shows.
    env.advance(0.5);
    EXPECT_EQ(find("wiper")->position(), (Vec2{48, 310}));
}

TEST_F(Kitchen, AnItemDroppedOutsideGoesHomeAndTheGroupCloses) {
    tap("btns/btn1");
    env.advance(2.5);
    Node* item = find("item1");
    // Read before the touch, while the item is at rest, because the drag changes the position.
    const Vec2 home = item->position();
    env.touch(TouchPhase::Began, centre("item1"));
    env.touch(TouchPhase::Moved, {480, 600});
    env.touch(TouchPhase::Ended, {480, 600});
    env.advance(0.5);
    EXPECT_EQ(item->position(), home);
    EXPECT_EQ(room->isAvailable("wiper"), false);
    // item1 is dragged again here: the drop outside did not count, so all four still have to go
    // in. After the fourth the wiper is not ready at once and needs the further 2.5 s below.
    for (int k = 1; k <= 4; ++k) {
        drag("item" + std::to_string(k), "basket", 3);
        env.advance(1.2);
    }
    EXPECT_FALSE(room->isAvailable("wiper"));
    env.advance(2.5);
    EXPECT_TRUE(room->isAvailable("wiper")) << "basketGo, then the wiper's invitation";
}

// A fridge item taken up is drawn in front of the basket's back and behind its front, so it
// drops into the basket rather than over it.
TEST_F(Kitchen, ARaisedFridgeItemGoesBetweenTheBasketsBackAndFront) {
    playUntilAvailable("fridgeItems");
    Node* item = find("fItem1");
    Node* back = find("basketPart_0");
    Node* front = find("basket_0");
    // Local z-orders can be compared only between children of one parent, so the shared parent is
    // settled before the orders are.
    ASSERT_EQ(item->parent(), back->parent());
    ASSERT_EQ(item->parent(), front->parent());
    env.touch(TouchPhase::Began, centre("fItem1"));
    // The orders are read while the item is held, since it is the taking up that raises it. The
    // release comes after the checks.
    ASSERT_TRUE(room->isHeld("fridgeItems"));
    EXPECT_GT(item->localZOrder(), back->localZOrder());
    EXPECT_LT(item->localZOrder(), front->localZOrder());
    env.touch(TouchPhase::Ended, centre("fItem1"));
}

TEST_F(Kitchen, CornerButtonsWaitForTheBannerPoll) {
    Scene* scene = GamePlaySceneCleaning::createScene();
    // The cast relies on createScene() putting the room layer in as the first child. The pointer
    // does not own the layer; the scene does.
    auto* fresh = static_cast<GamePlaySceneCleaning*>(scene->children().front().get());
    env.director().replaceScene(scene);
    env.advance(1);
    EXPECT_TRUE(fresh->popupOpen()) << "a new big banner is up";
    // Sounds are compared with a count taken here, because entering the room and playing may
    // already have logged some.
    const int before = effects("sounds/selection.mp3");
    tap(Vec2{910, 40}); // more games
    EXPECT_EQ(effects("sounds/selection.mp3"), before);
    // With this flag set the popup state clears by itself within the 2.1 s below; no touch is
    // needed to close it.
    keys::set(settings(), keys::BigBannerCross, true);
    env.advance(2.1);
    EXPECT_FALSE(fresh->popupOpen());
    tap(Vec2{910, 290}); // where the camera sits at scale 0
    EXPECT_EQ(effects("sounds/camera.mp3"), 0);
}

TEST_F(Kitchen, TheHammerWaitsForItsButtonAndBetweenBlows) {
    playToTheHammer();
    const int before = effects("sounds/level1/press-button.mp3");
    tap("hammer");
    EXPECT_EQ(effects("sounds/level1/press-button.mp3"), before) << "nothing before btn5";
    tap("btns/btn5");
    env.advance(2.1);
    tap("hammer");
    EXPECT_EQ(effects("sounds/level1/press-button.mp3"), before + 1);
    // The pause after a blow ends between 3.4 s and 3.6 s: the tap here is ignored, and the one
    // 0.2 s later counts.
    env.advance(3.4);
    tap("hammer");
    EXPECT_EQ(effects("sounds/level1/press-button.mp3"), before + 1) << "nothing between blows";
    env.advance(0.2);
    tap("hammer");
    env.advance(3.6);
    tap("hammer");
    // Three blows counted out of the five taps so far: the first one after btn5, the one at 3.6 s
    // and the one at 7.2 s. The tap before btn5 and the one at 3.4 s made no sound.
    EXPECT_EQ(effects("sounds/level1/press-button.mp3"), before + 3);
    env.advance(3.5); // 2.5 s of hammering and 1 s more: "hammerDone" starts
    env.advance(2.9);
    EXPECT_FALSE(room->isAvailable("brush1"));
    env.advance(0.2);
    EXPECT_TRUE(room->isAvailable("brush1")) << "3 s after hammerDone";
}

TEST_F(Kitchen, TheDecorationGridPagesWrapAndItsControlsAreNotKept) {
    playToTheDecoration();
    tap("buttonGrid/btn2");
    EXPECT_TRUE(find("grid")->isVisible());
    const Vec2 first = gridPicture(0);
    env.touch(TouchPhase::Began, centre("grid/down"));
    env.touch(TouchPhase::Ended, centre("grid/down"));
    Node* grid = find("grid");
    // A visible child tagged 3 or higher is counted as a picture of the second page. Three of them
    // show that the whole page is up, not just one picture.
    int pageTwoTags = 0;
    for (const auto& c : grid->children())
        if (c->isVisible() && c->tag() >= 3)
            ++pageTwoTags;
    EXPECT_EQ(pageTwoTags, 3) << "down on the first page wraps to the last";
    tap("grid/up");
    EXPECT_EQ(gridPicture(0), first) << "up on the last page wraps to the first";
}

TEST_F(Kitchen, DecoratingAllFourShowsTheDoneButtonAndTheFridgeHidesTheDoor) {
    playToTheDecoration();
    const char* zones[] = {"rect1", "rect2", "rect3", "rect4"};
    for (int c = 0; c < 4; ++c) {
        tap("buttonGrid/btn" + std::to_string(c + 1));
        // The index runs 0, 1, 2, 0, which keeps it within the three pictures of a page while the
        // four buttons and zones go on to 4.
        env.touch(TouchPhase::Began, gridPicture(c % 3));
        const Vec2 zone = centre(zones[c]);
        env.touch(TouchPhase::Moved, zone);
        // The second round is btn2 with rect2. The door has to be gone while the picture is still
        // held over the zone, so this comes before the touch ends.
        if (c == 1) {
            EXPECT_FALSE(find("door")->isVisible());
        }
        // Checked in the first three rounds. The fourth is left to the check after the loop, when
        // its picture has been dropped and a second has passed.
        if (c < 3) {
            EXPECT_FALSE(find("doneBtn")->isVisible());
        }
        env.touch(TouchPhase::Ended, zone);
        env.advance(1);
    }
    EXPECT_TRUE(find("doneBtn")->isVisible());
    tap("doneBtn");
    EXPECT_EQ(room->mainTimeline()->currentAnimation(), "btnsGo1");
    env.advance(2.5);
    EXPECT_TRUE(levelUpShown()) << "the done button opens the level-up popup";
}

} // namespace
