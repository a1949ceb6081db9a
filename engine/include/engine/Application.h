// SPDX-License-Identifier: MIT
#pragma once
// The one object the host creates for the game and notifies of the app's life cycle.

namespace engine {

class Application {
public:
    virtual ~Application() = default;
    // Asked before the view exists; sets GLView::setGLContextAttrs.
    virtual void initGLContextAttrs() {}
    // The app has launched: set up and run the first scene. False aborts the launch.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

} // namespace engine
