// SPDX-License-Identifier: MIT
#pragma once
// The loading screen before the main menu: resets the house-ad settings, shows
// "promotion/loadingSc.csb" with its looping animation and opens the menu 3.5 s after the
// scene starts entering, whatever the network does.

#include "base/ScreenBase.h"

namespace engine {
class Timeline;
}

class Splash : public loadAd {
public:
    static engine::Scene* createScene();
    static Splash* create();
    bool init() override;

    // Closes the gate and puts up the loading node.
    void showLoading();
    // Schedules the loading animation and the hand-over to the menu.
    void makeLoad();
    void loadNextScene() {}

private:
    engine::Node* loading_ = nullptr;
    engine::Timeline* loadingTimeline_ = nullptr;
};
