// SPDX-License-Identifier: MIT
#include "app/AppDelegate.h"

#include "app/Policy.h"
#include "app/Screens.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "crosspromo/Promotion.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"

using namespace engine;

namespace {
// Starts the application and pauses or resumes its animation with the host. Launch sets up the
// view and search paths first, then builds the first scene and writes the per-launch settings in
// one batch, then starts the promotion requests, and last runs a scene. Animation stops in the
// background and starts again on return.
constexpr const char* kViewName = "thisGame";
constexpr double kFrameInterval = 1.0 / 30;
constexpr float kDesignWidth = 960;
constexpr float kDesignHeight = 640;
// Cleared at every launch, in this order.
constexpr keys::Key<bool> kClearedAtLaunch[] = {keys::selectionCheck,
                                                keys::Check1,
                                                keys::Check2,
                                                keys::Check3,
                                                keys::Check4,
                                                keys::video10Viewed,
                                                keys::video20Viewed,
                                                keys::video30Viewed,
                                                keys::internetoff,
                                                keys::privacyload,
                                                keys::downloadBigBanner,
                                                keys::downloadmoreapps,
                                                keys::exitVisible};
} // namespace

void AppDelegate::initGLContextAttrs() {
    GLView::setGLContextAttrs(GLContextAttrs{8, 8, 8, 8, 24, 8});
}

bool AppDelegate::applicationDidFinishLaunching() {
    Director& d = director();
    // The host may have recreated the context with our view still in place: keep it.
    if (!d.openGLView())
        d.setOpenGLView(GLView::create(kViewName));
    d.setDisplayStats(false);
    d.setAnimationInterval(kFrameInterval);
    d.openGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                            ResolutionPolicy::ExactFit);
    // The folders are registered before any scene is built, so files loaded during construction
    // can be found in them.
    for (const char* path : kContentFolders)
        files().addSearchPath(path);

    Settings& store = settings();
    Scene* first = nullptr;
    {
        // The launch's defaults, the first scene's among them, in one transaction.
        Settings::Batch defaults(store);
        keys::set(store, keys::justOnce, true);
        // Built inside the batch so that its own settings writes join the transaction; the
        // assignments below come later and win for any key both write.
        first = Policy::createScene();
        keys::set(store, keys::isAdLoaded, false);
        keys::set(store, keys::unityAdLoaded, false);
        bridge::SendMessageWithParams("loadAdMobBanner");
        for (const auto& key : kClearedAtLaunch)
            keys::set(store, key, false);
    }
    // Runs after the block has closed the batch, so the launch defaults are already set.
    Promotion::instance()->callforMoreApps();
    Promotion::instance()->callForLinks();
    // The first scene's construction has written the per-launch settings either way.
    Scene* room = firstRoom_ ? screens::room(firstRoom_) : nullptr;
    if (firstRoom_ && !room)
        logf("room %d is not part of this build; starting as usual", firstRoom_);
    d.runWithScene(room ? room : first);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    director().stopAnimation();
}

void AppDelegate::applicationWillEnterForeground() {
    director().startAnimation();
}
