// SPDX-License-Identifier: MIT
// Every built screen, played in strict mode on the demo content pack: any picture, scene file,
// node, animation or sound the screen names and the pack lacks fails the walk.

#include "TestEngine.h"
#include "app/AppDelegate.h"
#include "base/SettingsKeys.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"
#include "menus/MainMenu.h"

#include <functional>
#include <gtest/gtest.h>

using testing_support::TestEngine;

namespace {

// Each sprite in the shown tree that names a picture shows it: an empty one means its file was
// not found. Sprites made without a picture are left alone.
void expectPicturesShown(engine::Node* node, const std::string& where) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node); sprite && !sprite->fileName().empty()) {
        EXPECT_TRUE(sprite->texture()) << where << ": sprite \"" << sprite->name() << "\" ("
                                       << sprite->fileName() << ") shows nothing";
    }
    for (const auto& child : node->children())
        expectPicturesShown(child.get(), where);
}

struct Walk {
    const char* name;
    // Plays the screen; returns the game time to play it for.
    std::function<double(TestEngine&)> start;
};

void PrintTo(const Walk& walk, std::ostream* out) {
    *out << walk.name;
}

class ContentWalk : public ::testing::TestWithParam<Walk> {};

TEST_P(ContentWalk, NothingTheScreensNameIsMissing) {
    TestEngine env(1.0 / 30, PT_CONTENT_DIR);
    const double seconds = GetParam().start(env);
    // Every frame, so pictures shown only for a moment are seen too.
    while (env.now() < seconds) {
        env.frames(1);
        if (engine::Scene* shown = env.director().shownScene())
            expectPicturesShown(shown, GetParam().name);
    }
    for (const auto& missing : env.eventsNamed("missing"))
        ADD_FAILURE() << "missing " << missing.field("what") << " \"" << missing.field("name")
                      << "\" at " << missing.t << " s";
    EXPECT_FALSE(env.eventsNamed("scene").empty()) << "the walk showed no scene at all";
}

const Walk kWalks[] = {
    // The launch: the first-run screen, the splash with its loading timeline, the hand-over.
    {"launch_to_menu",
     [](TestEngine&) {
         AppDelegate app; // keeps no state past the launch
         app.initGLContextAttrs();
         EXPECT_TRUE(app.applicationDidFinishLaunching());
         return 9.0;
     }},
    // The interstitial loading screen over the main menu, with the sound button switched.
    {"loading_screen",
     [](TestEngine& env) {
         env.useGameSearchPaths();
         keys::set(engine::settings(), keys::soundState, false);
         MainMenu* screen = MainMenu::create();
         engine::Scene* scene = engine::Scene::create();
         scene->addChild(screen);
         env.runScene(scene);
         screen->toggleSound();
         screen->loadInterAd(screen, nullptr);
         return 7.5;
     }},
};

INSTANTIATE_TEST_SUITE_P(Screens, ContentWalk, ::testing::ValuesIn(kWalks),
                         [](const auto& walk) { return std::string(walk.param.name); });

} // namespace
