// SPDX-License-Identifier: MIT
#pragma once
// The first scene of every launch: shows nothing, writes the per-launch settings and hands
// over to the splash 0.4 s after its entry transition.

#include "base/ScreenBase.h"

class Policy : public loadAd {
public:
    static engine::Scene* createScene();
    static Policy* create();
    bool init() override;
    void onEnterTransitionDidFinish() override;

private:
    bool handedOver_ = false; // cleared at creation, not used further
};
