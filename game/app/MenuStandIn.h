#pragma once
// Where the splash hands over until the main menu exists: a plain screen with the game's
// background and the sound button, so a launch ends somewhere visible. The main menu replaces
// it; nothing else leads here.

#include "base/ScreenBase.h"

class MenuStandIn : public loadAd {
public:
    static engine::Scene* createScene();
    static MenuStandIn* create();
    bool init() override;
};
