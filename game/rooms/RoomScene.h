#pragma once
// The frame every room is built on, and the task rules its steps follow. A room is mostly
// data: its files, corner buttons, characters, tool steps, item groups and decoration grid,
// and the order its touch tests run in; the rules below play it:
//   - tool steps: picked from a tool button or lying in the room, dragged over a target until
//     250 counted moves have filled the progress bar (scrub rule), carried home on release;
//   - item groups: things dragged one by one into a container (basket rule);
//   - the decoration grid and the done button, which opens the level-up popup.
// Timed behaviour is written as beats (wait, play, show, ...) that become action sequences.

#include "base/ScreenBase.h"
#include "engine/Events.h"
#include "engine/Sprite.h"
#include "engine/Types.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class FiniteTimeAction;
class ParticleSystem;
class PhysicsWorld;
class Sprite;
class Timeline;
} // namespace engine

class RoomScene : public loadAd {
public:
    // One step of a timed sequence.
    struct Beat {
        enum class Kind {
            Wait,
            MainPlay,
            MainPause,
            PanelPlay,
            PanelPause,
            Show,
            Hide,
            ShowIcon,
            Available,
            StartGroup,
            MoveTo,
            Pulse,
            Sound,
            StopEffects,
            Expression,
            Burst,
            CharacterPlay,
            Call
        };
        Kind kind = Kind::Wait;
        std::string name;
        double seconds = 0;
        bool loop = false;
        engine::Vec2 point;
        float a = 0, b = 0;
        std::function<void()> call;
    };
    using Beats = std::vector<Beat>;

    // Beats, named as the room tables read.
    static Beat beat(Beat::Kind kind, std::string name = {}, double seconds = 0,
                     bool loop = false) {
        Beat b;
        b.kind = kind;
        b.name = std::move(name);
        b.seconds = seconds;
        b.loop = loop;
        return b;
    }
    static Beat wait(double seconds) { return beat(Beat::Kind::Wait, {}, seconds); }
    static Beat mainPlays(std::string animation, bool looped = false) {
        return beat(Beat::Kind::MainPlay, std::move(animation), 0, looped);
    }
    static Beat mainPausedAt(int frame) { return beat(Beat::Kind::MainPause, {}, frame); }
    static Beat panelPlays(std::string animation, bool looped = false) {
        return beat(Beat::Kind::PanelPlay, std::move(animation), 0, looped);
    }
    static Beat panelPausedAt(int frame) { return beat(Beat::Kind::PanelPause, {}, frame); }
    static Beat show(std::string node) { return beat(Beat::Kind::Show, std::move(node)); }
    static Beat hide(std::string node) { return beat(Beat::Kind::Hide, std::move(node)); }
    // Shows the icon of a tool button again.
    static Beat showIcon(std::string button) {
        return beat(Beat::Kind::ShowIcon, std::move(button));
    }
    // Makes a step (a tool step or a start button, by name) available.
    static Beat available(std::string step) { return beat(Beat::Kind::Available, std::move(step)); }
    static Beat startGroup(int group) { return beat(Beat::Kind::StartGroup, {}, group); }
    // The node moves while the sequence waits for it.
    static Beat moveTo(std::string node, engine::Vec2 to, double seconds) {
        Beat b = beat(Beat::Kind::MoveTo, std::move(node), seconds);
        b.point = to;
        return b;
    }
    static Beat pulse(std::string node, double seconds, float a, float b) {
        Beat p = beat(Beat::Kind::Pulse, std::move(node), seconds);
        p.a = a;
        p.b = b;
        return p;
    }
    static Beat sound(std::string file, bool looped = false) {
        return beat(Beat::Kind::Sound, std::move(file), 0, looped);
    }
    static Beat stopEffects() { return beat(Beat::Kind::StopEffects); }
    static Beat expression() { return beat(Beat::Kind::Expression); }
    static Beat burst() { return beat(Beat::Kind::Burst); }
    // Character `index` (0-based, in the layout's order) plays a gesture on its action timeline.
    static Beat characterPlays(int index, std::string animation) {
        return beat(Beat::Kind::CharacterPlay, std::move(animation), index);
    }
    static Beat call(std::function<void()> fn) {
        Beat b = beat(Beat::Kind::Call);
        b.call = std::move(fn);
        return b;
    }

    // A tool dragged over a target (scrub rule) and carried home when let go (release rule).
    struct ToolStep {
        std::string step;   // the name its available flag goes by: the tool's node name
        std::string button; // the tool button it is picked from, "" for a tool lying in the room
        engine::Vec2 hint;
        std::string target;     // the node the tool's box must meet
        std::string scrubSound; // looped while scrubbing
        std::string particle;
        std::string layer;          // whose opacity each move changes
        int perMove = -1;           // -1 erases, +1 paints
        bool hiddenAbove08 = false; // the layer hides once the fill is above 0.8
        bool hiddenWhenDone = false;
        engine::Vec2 rest;                       // where it goes at completion
        std::optional<engine::Vec2> releaseRest; // where it goes when let go, if elsewhere
        std::function<void()> pick;              // for a tool lying in the room: its pick-up change
        Beats completion;                        // after the move to rest
        Beats release;                           // after the move home and 0.2 s
    };

    // Loose things dragged one by one into a container (basket rule).
    struct ItemGroup {
        std::string prefix; // "item": "item1".."itemN"
        std::vector<int> pauseFrames;
        enum class PickUp { Show, RaiseZ } pickUp = PickUp::Show;
        engine::Vec2 hint;
        std::string container;
        std::string drop; // "itemMove": "itemMove" + k
        std::string dropSound;
        std::string invitation; // "itemAni": "itemAni" + k
        Beats closing;          // after the last drop's sound, burst and expression
    };

    struct Decoration {
        int categories = 4, pages = 2, perPage = 3;
        std::vector<engine::Vec2> places;         // inside "grid"
        std::string folderPrefix;                 // + category + "/"
        std::vector<std::string> targets;         // the node each category decorates
        engine::Vec2 parking;                     // where "selecItem" waits after a placement
        engine::Vec2 releasePoint;                // where a released "selecItem" flies
        std::function<void(int category)> placed; // the room's own reaction to a placement
    };

    struct Corners {
        engine::Vec2 moreGames, home, sound, next, camera;
        bool cameraShown = false; // room 4 photographs; the others keep it at scale 0
        bool nextShown = true;
    };

    struct Layout {
        int level = 1;
        std::string sceneFile, panelFile;
        std::vector<std::pair<std::string, std::string>> characters; // node, character file
        Beats characterLoop;
        std::string startPrompt;
        Corners corners;
        std::function<engine::Scene*()> nextRoom; // nullptr: the next room is not built yet
        std::vector<std::string> particles;       // the room's particle nodes
        std::vector<ToolStep> tools;
        std::vector<ItemGroup> groups;
        std::optional<Decoration> decoration;
        std::string closingAnimation;
        bool hasDoneButton = true;
    };

    enum class TouchResult { Next, Claim, Decline };
    // A touch test of the room's own steps, in the room's order.
    using TouchTest = std::function<TouchResult(engine::Vec2 world)>;

    // What the step tests of a room are made of.
    TouchTest startButtonTest(std::string button, Beats sequence);
    TouchTest groupTest(int group);
    TouchTest toolTest(std::string step);

    void moreappCheck();
    void loadBigBanner();
    void setPhyWorld(engine::PhysicsWorld* world);
    void onScreenShot(bool succeeded, const std::string& path);
    void gridFun();
    void gridFunOut();

    // State the tests and tools look at.
    bool isAvailable(const std::string& step) const;
    bool isHeld(const std::string& step) const;
    bool popupOpen() const { return popupOpen_; }
    float fill() const;
    engine::Node* root() const { return root_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

protected:
    // Builds the room from its layout; false only when the layer cannot be made.
    bool initRoom(engine::PhysicsWorld* world, Layout layout);
    void setTouchOrder(std::vector<TouchTest> order) { order_ = std::move(order); }

    // A child of the root by name, or a path of names ("door/crack"); reported once when
    // missing.
    engine::Node* node(const std::string& name);
    engine::Node* child(const std::string& parent, const std::string& name);
    engine::Timeline* mainTimeline() const { return main_; }
    engine::Timeline* panelTimeline() const { return panel_; }
    engine::Node* hintHand() const { return hand_; }
    void setAvailable(const std::string& step, bool on) { available_[step] = on; }
    // Runs beats as one sequence on `target` (the layer when null).
    void run(const Beats& beats, engine::Node* target = nullptr);
    void randomExpression();
    void randomDressUpVoice();
    void restartBurst();
    // Whether the world point lies in the node's box (in its parent's space).
    static bool hits(engine::Node* node, engine::Vec2 world);

private:
    bool touchBegan(const engine::Touch& touch);
    void touchMoved(const engine::Touch& touch);
    void touchEnded(const engine::Touch& touch);
    bool cornerButtons(engine::Vec2 point);
    std::optional<bool> doneAndDecoration(engine::Vec2 point, engine::Vec2 world);
    void scrub(ToolStep& tool, engine::Vec2 world);
    void releaseTool(ToolStep& tool);
    void dragItem(int group, engine::Vec2 world);
    void releaseItem(int group);
    void dragPicture(engine::Vec2 world);
    void releasePicture();
    void endLevel();
    void startItemGroup(int group);
    ToolStep* tool(const std::string& step);
    engine::FiniteTimeAction* action(const Beat& beat);
    engine::Vec2 inParentOf(engine::Node* n, engine::Vec2 world) const;

    Layout layout_;
    std::vector<TouchTest> order_;
    std::map<std::string, engine::Node*> nodes_; // looked up once
    std::map<std::string, bool> available_;
    std::map<std::string, bool> held_;
    bool popupOpen_ = false;
    bool scrubSound_ = false;

    struct GroupState {
        int current = 0;
        std::vector<bool> pickable, held;
        std::vector<engine::Vec2> homes;
    };
    std::vector<GroupState> groupState_;

    struct DecorationState {
        int category = 0, page = 0;
        int selectedIndex = 0, selectedCategory = 0;
        bool selected = false, held = false, doneActive = false;
        std::vector<bool> toPlace;
        std::vector<std::vector<std::vector<engine::Sprite*>>> pictures; // [category][page][place]
        std::vector<engine::Vec2> pointerHomes;
    };
    DecorationState deco_;
    bool doneActive_ = false;

    engine::Node* root_ = nullptr;
    engine::Timeline* main_ = nullptr;
    engine::Node* panelNode_ = nullptr;
    engine::Timeline* panel_ = nullptr;
    std::vector<engine::Timeline*> actionTimelines_;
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
};
