/*
 * Builds a static screen on top of loadAd, whose init must succeed before the background and sound
 * button are added.
 */
#include "app/MenuStandIn.h"

#include "engine/Engine.h"
#include "engine/Sprite.h"

using namespace engine;

Scene* MenuStandIn::createScene() {
    Scene* scene = Scene::create();
    scene->addChild(create());
    return scene;
}

MenuStandIn* MenuStandIn::create() {
    return createAutoreleased<MenuStandIn>();
}

bool MenuStandIn::init() {
    if (!loadAd::init())
        return false;
    Sprite* background = Sprite::create("promotion/Adloading/bg.png");
    // Anchored at its corner, so the picture extends from its position instead of being centred on
    // it.
    background->setAnchorPoint({0, 0});
    addChild(background, 0);
    addSoundButton(50, 40, this);
    return true;
}
