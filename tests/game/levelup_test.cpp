// SPDX-License-Identifier: MIT
#include "GameScreen.h"
#include "app/RoomRegistry.h"
#include "base/SettingsKeys.h"
#include "engine/Settings.h"
#include "engine/Timeline.h"
#include "engine/Widgets.h"
#include "menus/LevelUp.h"
#include "rooms/RoomLayer.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace engine;
using testing_support::HostScreenTest;

namespace {

constexpr Vec2 kHome{330, 150}, kReplay{480, 150}, kNext{630, 150}, kOutside{80, 560};
// Steps of the show can land up to one frame late, 1/30 s or about 0.033 s. That is why the tests
// wait for this time plus 0.05 s before they tap.
constexpr double kShowEnd = 1.48;
// The last room of the registry: no room follows it.
const int kLastRoom = static_cast<int>(roomRegistry().size());

// A room stand-in hosting the popup as the rooms do: z-order 20, the show started at once.
class LevelUpPopup : public HostScreenTest {
protected:
    void SetUp() override {
        // Done before the base class sets up the screen, because these tests judge the popup by
        // the effects in the event log.
        keys::set(settings(), keys::soundState, true);
        HostScreenTest::SetUp();
    }

    LevelUp* open(int level, Menu* menu = nullptr) {
        LevelUp* popup = LevelUp::createLevelUp(menu, host, level);
        host->addChild(popup, 20);
        popup->showLevel();
        // No frame has run since showLevel(), so this is the time at which the show was started.
        start = env.now();
        return popup;
    }
    // Effects played since the show began, as "seconds file".
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const auto& e : env.eventsNamed("effect")) {
            char time[16];
            std::snprintf(time, sizeof time, "%.2f", e.t - start);
            out.push_back(std::string(time) + " " + e.field("file"));
        }
        return out;
    }
    int clicks() const {
        int n = 0;
        // Adds 1 for each matching effect. Unlike effects(), it counts over the whole log and not
        // from `start`.
        for (const auto& e : env.eventsNamed("effect"))
            n += e.field("file") == "sounds/selection.mp3";
        return n;
    }
    // The class of the screen the player sees after the frame that runs a scene switch.
    std::string shownAfterAFrame() {
        env.frames(1);
        return env.director().shownScene()->layerClassName();
    }

    // The number of the room shown after that frame; 0 for a screen that is no room.
    int roomShownAfterAFrame() {
        env.frames(1);
        const auto& layers = env.director().shownScene()->children();
        // The cast gives null for a layer that is no room, such as the main menu, and an empty
        // scene is treated the same way. Both end as 0, which no expected room uses.
        auto* room = layers.empty() ? nullptr : dynamic_cast<RoomLayer*>(layers.front().get());
        return room ? room->level() : 0;
    }

    double start = 0;
};

TEST_F(LevelUpPopup, BuildsFromItsSceneFileWithTheBurstsStopped) {
    auto* item = MenuItemImage::create("soundOn.png", "soundOn.png", nullptr);
    Menu* menu = Menu::create({item});
    host->addChild(menu);
    // Built by hand and not with open(), which would start the show, while the checks below need
    // the popup at rest.
    LevelUp* popup = LevelUp::createLevelUp(menu, host, 1);
    ASSERT_NE(popup, nullptr);
    host->addChild(popup, 20);

    // Creation alone switches the given menu off; showLevel() has not been called here.
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_FALSE(menu->isVisible());
    Node* root = popup->rootNode();
    EXPECT_EQ(root->position(), (Vec2{480, 320}));
    EXPECT_EQ(root->anchorPoint(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(root->localZOrder(), 15);
    EXPECT_FLOAT_EQ(root->globalZOrder(), 10);
    for (ParticleSystem* burst : {popup->heart0Burst(), popup->heart1Burst(), popup->starBurst()}) {
        ASSERT_NE(burst, nullptr);
        EXPECT_FALSE(burst->isActive());
    }
    EXPECT_TRUE(popup->homeButton() && popup->replayButton() && popup->nextButton());
    EXPECT_TRUE(popup->timeline()->hasAnimation("ToyRewardGiven"));
    EXPECT_TRUE(popup->timeline()->hasAnimation("TextAni"));
    EXPECT_FALSE(popup->touchesEnabled());
    env.frames(1);
    env.expectNoMissingContent();
}

TEST_F(LevelUpPopup, TheShowRunsOnItsTimesAndEndsWithTheTextLooping) {
    LevelUp* popup = open(1);
    // When each burst first emits, and when the buttons start to answer.
    double heart1 = -1, heart2 = -1, star = -1, touches = -1;
    // Keeps the first time a condition held. The starting value of -1 means not seen yet, so
    // something that never happens fails the lower bound below.
    auto first = [this](double& when, bool now) {
        if (now && when < 0)
            when = env.now() - start;
    };
    // 1.6 s leaves room for the last steps, which are due at 1.48 s and may come as late as about
    // 1.513 s.
    while (env.now() < start + 1.6) {
        env.frames(1);
        first(heart1, popup->heart0Burst()->isActive());
        first(heart2, popup->heart1Burst()->isActive());
        first(star, popup->starBurst()->isActive());
        first(touches, popup->touchesEnabled());
        // Checked after each frame: the change to the looping caption and the opening to touches
        // have to fall into the same frame.
        EXPECT_EQ(popup->timeline()->currentAnimation(),
                  popup->touchesEnabled() ? "TextAni" : "ToyRewardGiven");
    }
    // Actions count from the frame after they start: each step lands within a frame after.
    const double frame = 1.0 / 30 + 1e-6;
    for (auto [when, at] :
         {std::pair{heart1, 0.33}, {heart2, 0.48}, {star, 1.48}, {touches, 1.48}}) {
        EXPECT_GE(when, at - 1e-6);
        EXPECT_LE(when, at + frame);
    }
    env.advance(2);
    EXPECT_TRUE(popup->timeline()->isPlaying()) << "the caption keeps moving";
    EXPECT_EQ(popup->timeline()->currentAnimation(), "TextAni");
    // Effects are stamped with the frame they were played in. 1.48 s is not on a frame of 1/30 s,
    // so the second one shows up at the next, 45/30 = 1.50.
    EXPECT_EQ(effects(), (std::vector<std::string>{"0.03 sounds/when-sparkles-drop.mp3",
                                                   "1.50 sounds/congratulation.mp3"}));
    env.expectNoMissingContent();
}

TEST_F(LevelUpPopup, TouchesDuringTheShowDoNothingNotEvenTheClick) {
    LevelUp* popup = open(1);
    // A button that leads to another scene takes the listeners away, so an unchanged count shows
    // that no tap got through to one.
    const std::size_t listeners = env.engine().events().listenerCount();
    // The last time is just short of the end at 1.48 s. Three times with four points each make the
    // 12 touches that the host must have counted at the end.
    for (double at : {0.1, 0.7, 1.4}) {
        env.advanceTo(start + at);
        for (Vec2 point : {kHome, kReplay, kNext, kOutside})
            env.tap(point);
    }
    // Makes sure the taps really fell within the show; otherwise the silence checked below would
    // prove nothing.
    ASSERT_FALSE(popup->touchesEnabled());
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(env.engine().events().listenerCount(), listeners);
    EXPECT_EQ(shownAfterAFrame(), "HostScreen");
    EXPECT_EQ(host->touches, 12) << "the popup never keeps a touch from the room";
}

// A button pressed once the show is over, and where it leads: 0 the main menu, else a room.
struct Press {
    int level;
    const char* button;
    // May name a room that does not exist, such as kLastRoom + 1. The test then expects the popup
    // to stay.
    int room;
};

class LevelUpButtons : public LevelUpPopup, public ::testing::WithParamInterface<Press> {};

TEST_P(LevelUpButtons, LeaveForTheirScenesOrStayWhenTheRoomIsNotThere) {
    const Press& press = GetParam();
    const std::string button = press.button;
    // Names other than "home" and "replay" are taken as next, so a misspelt button in the table
    // would tap next.
    const Vec2 point = button == "home" ? kHome : button == "replay" ? kReplay : kNext;
    open(press.level);
    env.advanceTo(start + kShowEnd + 0.05);
    const std::size_t listeners = env.engine().events().listenerCount();
    env.tap(point);
    EXPECT_EQ(clicks(), 1);
    // LevelUp::hasRoom() picks the outcome to expect, so the table holds only numbers and follows
    // the registry.
    if (press.room == 0 || LevelUp::hasRoom(press.room)) {
        EXPECT_FALSE(host->listener->isRegistered())
            << "every listener of every screen goes before the fade";
        if (press.room == 0)
            EXPECT_EQ(shownAfterAFrame(), "MainMenu");
        else
            EXPECT_EQ(roomShownAfterAFrame(), press.room);
        EXPECT_NE(env.director().shownScene(), scene) << "a fresh scene, also for replay";
    } else {
        // With no room to go to, the listeners must be left alone, or the player would be stuck on
        // a popup that no longer answers.
        EXPECT_EQ(env.engine().events().listenerCount(), listeners) << "the popup stays usable";
        EXPECT_TRUE(host->listener->isRegistered());
        EXPECT_EQ(shownAfterAFrame(), "HostScreen");
        const auto lines = env.logLines();
        ASSERT_FALSE(lines.empty());
        // The last log line has to name the room that was asked for, not the one the player is in.
        EXPECT_NE(lines.back().find("room " + std::to_string(press.room)), std::string::npos);
    }
}

// Covers both ends of the registry and the step past its last room. The names made below must
// differ from each other, as GoogleTest requires. With only two rooms, two of the next cases would
// both be called nextAfterRoom1.
INSTANTIATE_TEST_SUITE_P(
    Popup, LevelUpButtons,
    ::testing::Values(Press{1, "home", 0}, Press{kLastRoom, "home", 0}, Press{1, "replay", 1},
                      Press{2, "replay", 2}, Press{kLastRoom, "replay", kLastRoom},
                      Press{1, "next", 2}, Press{kLastRoom - 1, "next", kLastRoom},
                      Press{kLastRoom, "next", kLastRoom + 1}),
    [](const ::testing::TestParamInfo<Press>& param) {
        return std::string(param.param.button) + "AfterRoom" + std::to_string(param.param.level);
    });

TEST_F(LevelUpPopup, TheLastRoomShowsTheSecondCaptionAndNoNext) {
    LevelUp* popup = open(kLastRoom);
    popup->returncapture();
    Node* box = popup->rootNode()->getChildByName("popup");
    EXPECT_FALSE(box->getChildByName("Text")->isVisible());
    EXPECT_TRUE(box->getChildByName("Text1")->isVisible());
    EXPECT_FALSE(popup->nextButton()->isVisible());
    env.advanceTo(start + kShowEnd + 0.05);
    const std::size_t listeners = env.engine().events().listenerCount();
    env.tap(kNext);
    // The click belongs to the touch and not to a button: once touches are on, it sounds even
    // where next is hidden.
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(env.engine().events().listenerCount(), listeners);
    EXPECT_EQ(shownAfterAFrame(), "HostScreen");
    EXPECT_TRUE(env.logLines().empty()) << "a hidden next is not even tried";
}

TEST_F(LevelUpPopup, ATouchOutsideTheButtonsClicksAndChangesNothing) {
    open(2);
    env.advanceTo(start + kShowEnd + 0.05);
    const int before = host->touches;
    const std::size_t listeners = env.engine().events().listenerCount();
    env.tap(kOutside);
    // x is 400 here, between home at 330 and replay at 480.
    env.tap({kHome.x + 70, kHome.y}); // between home and replay
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(host->touches, before + 2) << "the touch also reaches the room";
    EXPECT_EQ(env.engine().events().listenerCount(), listeners);
    EXPECT_EQ(shownAfterAFrame(), "HostScreen");
}

TEST_F(LevelUpPopup, RunSceneNumberOpensOnlyRoomsThatExist) {
    LevelUp* popup = open(1);
    // The numbers without a room come first and 1 comes last. A room that exists replaces the
    // scene that holds the popup, so the popup must not be used after it.
    for (int n : {0, kLastRoom + 1, -1, 99, 1}) {
        popup->runSceneNumber(n);
        if (!LevelUp::hasRoom(n)) {
            EXPECT_EQ(shownAfterAFrame(), "HostScreen") << n;
            continue;
        }
        EXPECT_EQ(roomShownAfterAFrame(), n);
        break; // the popup's scene is on its way out
    }
}

} // namespace
