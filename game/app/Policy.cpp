#include "app/Policy.h"

#include "app/SettingsKeys.h"
#include "app/Splash.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Settings.h"

using namespace engine;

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
    store.setBool(keys::scaleY, false);
    store.setInt(keys::adData, 0);
    store.setBool(keys::soundState, true);
    store.setBool(keys::effectState, true);
    store.setBool(keys::firstStart, true);
    store.setBool(keys::touchState, true);
    store.setBool(keys::bannerAllowed, false);
    store.setInt(keys::useCase, 2);
    store.setInt(keys::load, 5);
    store.setInt(keys::show, 1);
    handedOver_ = false;
    return true;
}

void Policy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    runAction(Sequence::create(
        {Delay::create(0.4), CallFunc::create([this] { runScene(Splash::createScene()); })}));
}
