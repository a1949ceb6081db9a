// SPDX-License-Identifier: MIT
// The player's notice that the settings are not being saved: the game plays on the same, so
// the window is where the family learns of it.

#include "FaultyDisk.h"
#include "PlayerWindow.h"
#include "SdlFixture.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Settings.h"

namespace desktop_tests {
namespace {

using SettingsNotice = SdlFixture;

TEST_F(SettingsNotice, SaysOnceThatSettingsAreNotBeingSaved) {
    testing_support::FaultyDisk disk; // before the store opens, so that its files go through it
    {
        desktop::PlayerWindow furniture(*backend);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::Layer::create());
        engine->director().runWithScene(scene);
        frames(1);
        EXPECT_EQ(engine->openedSettings(), nullptr) << "watching opens no store";

        ASSERT_TRUE(engine::settings().setBool("sound", true));
        frames(1);
        EXPECT_EQ(furniture.notice(), "") << "a store that saves says nothing";

        disk.writeError = SQLITE_FULL;
        EXPECT_FALSE(engine::settings().setBool("sound", false));
        frames(1);
        EXPECT_EQ(furniture.notice(), "Settings are not being saved: the disk is full");

        // The notice goes; the store saves, then fails again: nothing more is said.
        furniture.showNotice("", 0);
        disk.writeError = SQLITE_OK;
        EXPECT_TRUE(engine::settings().setBool("sound", true));
        disk.writeError = SQLITE_FULL;
        EXPECT_FALSE(engine::settings().setBool("sound", false));
        frames(2);
        EXPECT_EQ(furniture.notice(), "");
        disk.writeError = SQLITE_OK;
    }
    engine.reset(); // the store closes while its disk layer is still there
}

} // namespace
} // namespace desktop_tests
