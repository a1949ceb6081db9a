// SPDX-License-Identifier: MIT
#pragma once
// The application object: the one object the host creates for the game. It configures the
// view, writes the per-launch settings, asks the Java part for a banner and runs the first
// scene; going to the background stops the frame loop and coming back restarts it.

#include "engine/Application.h"

// The content folders the launch adds as search paths, in order: a folder with all of them is
// a content pack.
inline constexpr const char* kContentFolders[] = {"Armatures", "misc", "scenes", "sounds",
                                                  "promotion"};

class AppDelegate : public engine::Application {
public:
    // With `firstRoom` a room of the registry the launch runs as usual but opens that room instead
    // of the start scenes (for tests and demos).
    explicit AppDelegate(int firstRoom = 0) : firstRoom_(firstRoom) {}
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    int firstRoom_ = 0;
};
