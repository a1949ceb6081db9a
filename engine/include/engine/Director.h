// SPDX-License-Identifier: MIT
#pragma once
// The director runs the frame loop and the scene being shown, and owns the GL view.

#include "engine/Events.h"
#include "engine/Ref.h"
#include "engine/Types.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Engine;
class Scene;
class TransitionFade;

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

// The design area stretched over the window: the only policy the game uses.
enum class ResolutionPolicy { ExactFit };

// The view the game draws into: its frame in pixels and the design resolution mapped onto it.
class GLView : public Ref {
public:
    static GLView* create(std::string name);
    const std::string& name() const { return name_; }
    // The attributes a backend asks for before the window exists.
    static void setGLContextAttrs(GLContextAttrs attrs);
    static GLContextAttrs glContextAttrs();

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size designResolutionSize() const { return design_; }
    // The window's size in pixels; backends keep it current.
    void setFrameSize(Size pixels) { frame_ = pixels; }
    Size frameSize() const { return frame_; }
    // With exact fit the whole design area is visible: visible size = design size.
    Size visibleSize() const { return design_; }
    Vec2 visibleOrigin() const { return {}; }
    // Window pixels (origin top left) to design points (origin lower left).
    Vec2 pixelsToDesign(Vec2 pixel) const;

    // Use create(); public only for the factories.
    GLView() = default;

private:
    std::string name_;
    Size design_{960, 640};
    Size frame_{960, 640};
};

class Director {
public:
    // `engine` owns this director: its main-thread queue, actions, event dispatcher and
    // backend are what the frames and the input go to.
    explicit Director(Engine& engine);
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    Engine& engine() const { return engine_; }

    GLView* openGLView() const { return view_.get(); }
    void setOpenGLView(GLView* view);
    void setDisplayStats(bool shown) { displayStats_ = shown; }
    bool displayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds);
    double animationInterval() const { return interval_; }

    Size visibleSize() const;
    Vec2 visibleOrigin() const;
    Size winSize() const { return visibleSize(); }

    // The first scene: entered and entry-finished at once, at the end of the next frame.
    void runWithScene(Scene* scene);
    // Replaces the running scene at the end of the current frame; a TransitionFade scene
    // fades between the two. A replacement asked for during a transition waits for its end.
    void replaceScene(Scene* scene);
    // The scene being run: a transition while one runs.
    Scene* runningScene() const;
    // The scene the player sees: the incoming one during a transition.
    Scene* shownScene() const;
    bool isInTransition() const;

    // Stops and restarts the frame loop (the app going to the background and back).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Ends the game; the host loop sees it and exits with `status`.
    void end(int status = 0);
    bool hasEnded() const { return ended_; }
    int exitStatus() const { return exitStatus_; }

    // One frame: main-thread work, updates and actions, the scene switch, drawing, and the
    // release of auto-released objects. Does nothing while the loop is stopped.
    void mainLoop();
    // Game time: the sum of the intervals of every frame run so far.
    double totalTime() const { return time_; }
    std::uint64_t frameCount() const { return frames_; }

    // Runs once after the next frame has been drawn (screen capture uses it).
    void afterNextDraw(std::function<void()> fn);

    // Input from the backend, dropped while a transition runs.
    void dispatchTouch(TouchPhase phase, Vec2 designPoint);
    void dispatchKeyReleased(KeyCode key);

    // Releases the scenes (engine shutdown).
    void purge();

private:
    friend class TransitionFade;
    void setNextScene();
    void transitionFinished(TransitionFade* transition);

    Engine& engine_;
    RefPtr<GLView> view_;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    bool firstScene_ = false;
    bool displayStats_ = false;
    bool animating_ = true;
    bool ended_ = false;
    int exitStatus_ = 0;
    double interval_ = 1.0 / 60;
    double time_ = 0;
    std::uint64_t frames_ = 0;
    std::vector<std::function<void()>> afterDraw_;
};

// Scene notifications go through these so that observers see every phase.
void notifySceneEnter(Scene* scene);
void notifySceneEntered(Scene* scene);
void notifySceneExitStart(Scene* scene);
void notifySceneExit(Scene* scene);

} // namespace engine
