// SPDX-License-Identifier: MIT
#pragma once
// The frame every room is built on. A room is a table (its files, corner buttons, characters,
// ambient animations and its tasks in touch order); the frame builds it, runs its entry and its
// 2 s popup polls, takes each touch through the common prelude (scene-touch gate, popups, touch
// trail, corner buttons, photo) and then hands it to the tasks in the table's order. The rules
// of the tasks live in the files named after them (ToolStep, ItemGroup, TapStep, DropStep,
// DecorationGrid, PillowChoice, LevelEnd).

#include "base/ScreenBase.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "rooms/Beats.h"
#include "rooms/LevelEnd.h"
#include "rooms/RoomTask.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {
class FiniteTimeAction;
class ParticleSystem;
class PhysicsWorld;
class Sprite;
class Timeline;
} // namespace engine

class RoomLayer : public loadAd {
public:
    struct Corners {
        engine::Vec2 moreGames{}, home{}, sound{}, next{}, camera{};
        bool cameraShown = false; // room 4 photographs; the others keep it at scale 0
        // Without a value, shown when a room follows this one in the registry; the last room's
        // stays at scale 0.
        std::optional<bool> nextShown{};
    };
    // A node that runs two timelines of its own file: gestures, and "breathing" looped.
    struct Character {
        std::string node{}, file{};
    };
    // A node that plays one animation of its own file looped, from creation on.
    struct Ambient {
        std::string node{}, file{}, animation{};
    };

    // Values of a node of the scene file that the room sets over the file's once it is built;
    // a node that is not there is left to the rows that need it.
    struct NodeSetting {
        std::string node{};
        std::optional<engine::Vec2> position{};
        std::optional<float> scale{};
        std::optional<std::uint8_t> opacity{};
        std::optional<int> zOrder{};
    };

    struct Layout {
        int level = 1;
        std::string sceneFile{}, panelFile{};
        std::vector<Character> characters{};
        Beats characterLoop{}; // repeated forever from the entry transition on
        Beats atEntry{};       // done at once when the entry transition ends, before the loop
        std::vector<Ambient> ambient{};
        std::string startPrompt{};
        // Run after the start prompt, once the loop has started: the panel comes and the first
        // task is invited (the rooms share rooms::panelEntry()).
        Beats entry{};
        Corners corners{};
        std::vector<std::string> particles{}; // stopped at creation
        // The level's end: the done button, or the last room's ending. It tests touches before
        // the tasks.
        std::unique_ptr<LevelEnd> levelEnd{};
        std::vector<std::unique_ptr<RoomTask>> tasks{}; // in the order touches test them
        std::vector<NodeSetting> nodeSettings{};        // applied in this order, once built
        // Part of the scene file that the room leaves as it is: checked and kept among the needs.
        std::vector<std::string> keptNodes{};
    };

    // What the room's table asks of its content, gathered while the room is built, where each
    // name is checked: the content tools check the files against the same names.
    struct Needs {
        std::string sceneFile{}, panelFile{};
        std::set<std::string> nodes{};           // paths of names under the scene's root
        std::set<std::string> particles{};       // of those, the ones used as particle systems
        std::set<std::string> animations{};      // of the scene file's timeline
        std::set<std::string> panelAnimations{}; // of the panel file's timeline, on "btns"
        std::set<int> pauseFrames{};             // where the tasks pause the scene's timeline
        struct Character {
            std::string node{}, file{};
            std::set<std::string> animations{}; // "breathing" and the gestures played
        };
        std::vector<Character> characters{};
        std::vector<Ambient> ambient{};
    };
    const Needs& needs() const { return needs_; }

    void moreappCheck();
    void loadBigBanner();
    void setPhyWorld(engine::PhysicsWorld* world);
    void onScreenShot(); // the frame is taken (or could not be): the room goes on

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    // In builds without NDEBUG the room checks itself every frame (validate()) and aborts with
    // what is wrong.
    void update(float dt) override;

    // What is wrong with the frame's invariants (at most one task holds something, task ids
    // present and unique, a level end), one clause each, after the room's name; empty when
    // nothing is.
    std::string validate() const;

    int level() const { return level_; }
    bool popupOpen() const { return popupOpen_; }
    engine::Node* root() const { return root_; }
    // The task of the table with this id, or nullptr.
    RoomTask* task(const std::string& id) const;
    // The level end first, then the table's tasks, in the order touches test them.
    const std::vector<std::unique_ptr<RoomTask>>& tasks() const { return tasks_; }
    // Whether the task with this id is available, or held; false for no such task.
    bool isAvailable(const std::string& id) const;
    bool isHeld(const std::string& id) const;
    // The progress bar's fill: the horizontal scale of "bar1".
    float fill() const;

    // ---- What the tasks use

    // A node of the scene file by name or path ("door/crack"); nullptr when it is not there.
    // Every name a table uses is checked once while the room is built, so lookups are quiet.
    engine::Node* node(const std::string& name);
    // The same, reported as missing content of task `row` when it is not there.
    engine::Node* require(const std::string& row, const std::string& name);
    // A particle node, reported as a missing particle of task `row` when the node is not there
    // or is not a particle system.
    engine::ParticleSystem* requireParticle(const std::string& row, const std::string& name);
    // Checks that the beats name only nodes, steps and animations that exist.
    void check(const std::string& row, const Beats& sequence) { beats_.check(row, sequence); }
    void checkMainAnimation(const std::string& row, const std::string& animation);
    void checkPanelAnimation(const std::string& row, const std::string& animation);
    // A gesture of character `character` (0-based, in the table's order).
    void checkGesture(const std::string& row, std::size_t character, const std::string& gesture);
    // Reports the task `id` that `row` names as missing.
    void reportMissingStep(const std::string& row, const std::string& id);
    // A task pauses the main timeline at `frame` (kept among the needs).
    void noteMainPause(int frame) { needs_.pauseFrames.insert(frame); }

    engine::Timeline* mainTimeline() const { return main_; }
    // Pauses the tool panel on its resting pose.
    void pausePanelAtRest() { pausePanelAt(kPanelRest); }
    void pausePanelAt(double frame);
    void playPanel(const std::string& animation, bool looped);
    // Character `character` (0-based) plays a gesture on its action timeline.
    void playGesture(std::size_t character, const std::string& gesture);
    engine::Sprite* hintHand() const { return hand_; }
    void showHint(engine::Vec2 at);
    void hideHint();
    engine::Node* bar() const { return bar_; }
    engine::Node* barFill() const { return barFill_; }
    engine::ParticleSystem* touchTrail() const { return trail_; }
    void restartBurst();
    void randomExpression();
    void randomDressUpVoice();
    // True from a held thing's first contact with its target until that drag ends.
    bool scrubSound = false;

    // What letting go of a dragged thing does first: touch closed, sounds and the scrub sound
    // stopped, the hint hand hidden. Then `node` flies to `home` in 0.2 s, `then` runs and touch
    // opens again, as one sequence on `on` (the layer when null).
    void letGo(const std::string& node, engine::Vec2 home, Beats then, engine::Node* on = nullptr);
    // The picture under the finger ("selecItem") found its place: it flies to `to`, `target`
    // gets `picture` and shows, the finger's picture hides and waits at `parking`, `also` runs;
    // half a second later the room cheers.
    void placePicture(engine::Node* selected, engine::Vec2 to, engine::Node* target,
                      std::string picture, engine::Vec2 parking, std::function<void()> also = {});
    // The picture under the finger let go elsewhere: touch closes while it flies to `to` in
    // 0.25 s and hides.
    void dropPicture(engine::Node* selected, engine::Vec2 to);

    // Runs beats as one sequence on `target` (the layer when null).
    void run(const Beats& sequence, engine::Node* target = nullptr) {
        beats_.run(sequence, target ? *target : *this);
    }
    engine::FiniteTimeAction* action(const Beat& beat) { return beats_.action(beat); }
    // Does beats that take no time at once (a wait is skipped, a move only starts).
    void apply(const Beats& now) { beats_.apply(now); }

    // Whether the world point lies in the node's box (in its parent's space); false for none.
    static bool hits(engine::Node* node, engine::Vec2 world);
    // The world point in the space of the node's parent.
    static engine::Vec2 inParentOf(engine::Node* node, engine::Vec2 world);

    // The table's level end, if it has one; the decoration grid and the pillow choice show its
    // done button.
    LevelEnd* levelEnd() const { return levelEnd_; }
    // The corner buttons go at the end of the level, when the level-up popup comes.
    void hideCornersForLevelUp();
    // Where the level-up popup lies among the room's children.
    static constexpr int kLevelUpZOrder = 20;

protected:
    // Builds the room from its table; false only when the layer cannot be made.
    bool initRoom(engine::PhysicsWorld* world, Layout layout);

private:
    bool touchBegan(const engine::Touch& touch);
    void touchMoved(const engine::Touch& touch);
    void touchEnded(const engine::Touch& touch);
    // False when the touch ends here (the next button).
    bool cornerButtons(engine::Vec2 point);
    void takePhoto();
    // Sets what the table's node settings say, and checks the nodes it keeps.
    void settle(const Layout& layout);
    std::string roomName() const;
    // Reports missing content of the table once for each row and name.
    void reportOnce(const std::string& what, const std::string& row, const std::string& name);

    static constexpr int kPanelRest = 50;

    BeatPlayer beats_{*this};
    int level_ = 1;
    std::string sceneFile_;
    std::vector<std::unique_ptr<RoomTask>> tasks_;
    std::map<std::string, engine::Node*> nodes_; // looked up once
    std::set<std::string> reported_;
    Needs needs_;
    bool popupOpen_ = false;
    bool levelUpShown_ = false;          // the level has ended; its popup is up
    unsigned long photoGateClosing_ = 0; // the gate's closing count the photo left

    engine::Node* root_ = nullptr;
    engine::Timeline* main_ = nullptr;
    engine::Timeline* panel_ = nullptr; // none when the scene file has no "btns"
    std::vector<engine::Timeline*> gestures_;
    Beats characterLoop_;
    Beats atEntry_;
    std::string startPrompt_;
    Beats entry_;
    engine::Node* bar_ = nullptr;
    engine::Node* barFill_ = nullptr;
    engine::ParticleSystem* burst_ = nullptr;
    engine::ParticleSystem* trail_ = nullptr;
    engine::Sprite* hand_ = nullptr;
    engine::Sprite* home_ = nullptr;
    engine::Sprite* next_ = nullptr;
    engine::Sprite* moreGames_ = nullptr;
    engine::Sprite* camera_ = nullptr;
    engine::PhysicsWorld* world_ = nullptr;
    LevelEnd* levelEnd_ = nullptr;
};

// A room class made of a table: `Room::layout()` gives the table; `createScene()` makes the room
// on a physics scene of its own. Each room class is `class Kitchen : public TableRoom<Kitchen>`.
template <class Room> class TableRoom : public RoomLayer {
public:
    static engine::Scene* createScene() {
        engine::Scene* scene = engine::Scene::createWithPhysics();
        scene->addChild(create(scene->physicsWorld()));
        return scene;
    }
    static Room* create(engine::PhysicsWorld* world) {
        return engine::createAutoreleased<Room>(world);
    }
    using RoomLayer::init;
    bool init(engine::PhysicsWorld* world) { return initRoom(world, Room::layout()); }
};
