// SPDX-License-Identifier: MIT
#include "app/Splash.h"

#include "base/SettingsKeys.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "engine/Timeline.h"
#include "menus/MainMenu.h"

using namespace engine;

namespace {
// Fills the time before the main menu with a looping animation. init() resets settings, then
// showLoading() closes the touch gate and builds the node and its timeline, and makeLoad() plays
// that timeline, so this order must hold. The last step of the sequence opens the gate again and
// runs the menu.
constexpr const char* kLoadingFile = "promotion/loadingSc.csb";
}

Scene* Splash::createScene() {
    Scene* scene = Scene::create();
    scene->addChild(create());
    return scene;
}

Splash* Splash::create() {
    return createAutoreleased<Splash>();
}

bool Splash::init() {
    if (!loadAd::init())
        return false;
    textures().removeAllTextures();
    Settings& store = settings();
    {
        Settings::Batch defaults(store);
        for (const auto& key : {keys::rulesMetaResponce, keys::rulesExitMetaResponce,
                                keys::exitImagePath, keys::adImagePath, keys::newImagePath})
            keys::set(store, key, "NULL");
        keys::set(store, keys::laodingImages, true);
        for (const auto& key : {keys::downloadAdImageComplete, keys::downloadExitImageComplete,
                                keys::downloadThumbImageComplete, keys::status})
            keys::set(store, key, false);
    }
    showLoading();
    return true;
}

void Splash::showLoading() {
    disableSceneTouch();
    loading_ = content().createNode(kLoadingFile);
    loadingTimeline_ = content().createTimeline(kLoadingFile);
    loading_->runAction(loadingTimeline_);
    addChild(loading_, 20);
    makeLoad();
}

// The loop runs for 3 s and the "Empty" clip for 0.5 s, 3.5 s in all. The sequence belongs to this
// layer's own actions, so its steps can use the captured pointer.
void Splash::makeLoad() {
    runAction(Sequence::create(
        {CallFunc::create([this] { loadingTimeline_->play("loadingAni", true); }), Delay::create(3),
         CallFunc::create([this] { loadingTimeline_->play("Empty", false); }), Delay::create(0.5),
         CallFunc::create([this] {
             enableSceneTouch();
             // Listeners are cleared before the menu is created, since clearing them afterwards
             // would also drop those the menu registers.
             events().removeAllEventListeners();
             runScene(MainMenu::createScene());
         })}));
}
