// SPDX-License-Identifier: MIT
#include "app/Policy.h"

#include "app/Splash.h"
#include "base/SettingsKeys.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Settings.h"

using namespace engine;

// Empties the texture cache and rewrites the stored settings in init(), so that the splash, built
// only after the entry transition and a short pause, already reads sound and effects as on.
Scene* Policy::createScene() {
    Scene* scene = Scene::create();
    scene->addChild(create());
    return scene;
}

Policy* Policy::create() {
    return createAutoreleased<Policy>();
}

bool Policy::init() {
    if (!loadAd::init())
        return false;
    textures().removeAllTextures();
    Settings& store = settings();
    keys::set(store, keys::scaleY, false);
    keys::set(store, keys::adData, 0);
    keys::set(store, keys::soundState, true);
    keys::set(store, keys::effectState, true);
    keys::set(store, keys::firstStart, true);
    keys::set(store, keys::touchState, true);
    keys::set(store, keys::bannerAllowed, false);
    // With useCase 2, load 5 and show 1 the loading bar waits 1 s and fills for 5 s, so it is full
    // at 6 s, just when the interstitial is asked for (1 + 5).
    keys::set(store, keys::useCase, 2);
    keys::set(store, keys::load, 5);
    keys::set(store, keys::show, 1);
    handedOver_ = false;
    return true;
}

void Policy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    runAction(Sequence::create(
        {Delay::create(0.4), CallFunc::create([this] { runScene(Splash::createScene()); })}));
}
