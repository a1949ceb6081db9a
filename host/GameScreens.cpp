// SPDX-License-Identifier: MIT
#include "GameScreens.h"

#include "GameLaunch.h"
#include "LogWriter.h"
#include "app/AppDelegate.h"
#include "app/Policy.h"
#include "app/RoomRegistry.h"
#include "app/Splash.h"
#include "crosspromo/BigBannerPromotion.h"
#include "crosspromo/MoreAppPromotion.h"
#include "crosspromo/bmAppsPolicy.h"
#include "crosspromo/exitMenu.h"
#include "crosspromo/mainAd.h"
#include "engine/Scene.h"
#include "menus/GamePlayScenceSelection.h"
#include "menus/LevelUp.h"
#include "menus/MainMenu.h"
#include "rooms/RoomLayer.h"

#include <cstdlib>
#include <jansson.h>
#include <ostream>

namespace host {

namespace {

// Supplies the content tools with the game's launch and with named factories for its screens and
// popups, and writes what the room tables ask for as JSON. A popup is wrapped in a bare scene so
// that it can be shown like a full screen. The room report works inside a CheckSession: the launch
// runs first, then each registered room is built, its needs are turned into JSON, and its scene is
// handed to the session to be shown. Problems are read only after the last room, since showing a
// room can still add some.
void launch() {
    AppDelegate app; // keeps no state past the launch
    app.initGLContextAttrs();
    app.applicationDidFinishLaunching();
}

// A popup on a plain screen of its own, as a screen would put it up.
template <typename Make> engine::Scene* onItsOwnScreen(Make make) {
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* host = engine::Layer::create();
    scene->addChild(host);
    // The layer already sits in its scene when `make` gets it. A factory that returns null leaves
    // the scene empty and is not treated as an error here.
    if (engine::Node* popup = make(host))
        host->addChild(popup, 5);
    return scene;
}

// A std::set is walked in sorted order, so the same needs give the same list on each run.
json_t* names(const std::set<std::string>& set) {
    json_t* list = json_array();
    for (const auto& name : set)
        json_array_append_new(list, jsonText(name));
    return list;
}

// The arrays are made first because json_pack's "o" takes over the reference it is given; once
// packed, nothing is left to release here. The caller owns the returned object.
json_t* roomNeeds(const RoomEntry& entry, const RoomLayer::Needs& needs) {
    json_t* pauses = json_array();
    for (int frame : needs.pauseFrames)
        json_array_append_new(pauses, json_integer(frame));
    json_t* characters = json_array();
    for (const auto& c : needs.characters)
        json_array_append_new(characters,
                              json_pack("{s:o,s:o,s:o}", "node", jsonText(c.node), "file",
                                        jsonText(c.file), "animations", names(c.animations)));
    json_t* ambient = json_array();
    for (const auto& a : needs.ambient)
        json_array_append_new(ambient,
                              json_pack("{s:o,s:o,s:o}", "node", jsonText(a.node), "file",
                                        jsonText(a.file), "animation", jsonText(a.animation)));
    // The format and the arguments must stay in step, key by key: one integer, two C strings, then
    // nine ready-made values. A new field needs its own "s:o" as well as its two arguments.
    return json_pack("{s:i,s:s,s:s,s:o,s:o,s:o,s:o,s:o,s:o,s:o,s:o,s:o}", "room", entry.number,
                     "name", entry.name, "script", entry.script, "scene", jsonText(needs.sceneFile),
                     "panel", jsonText(needs.panelFile), "nodes", names(needs.nodes), "particles",
                     names(needs.particles), "animations", names(needs.animations),
                     "panelAnimations", names(needs.panelAnimations), "pauseFrames", pauses,
                     "characters", characters, "ambient", ambient);
}

} // namespace

// Only the room registry is read here. The entries hold factories, so no scene exists until
// someone calls `make`, which has to wait until an engine is running.
GameScreens gameScreens() {
    GameScreens game;
    game.launch = launch;
    game.screens = {
        {"first-run screen", Policy::createScene},
        {"splash", Splash::createScene},
        {"main menu", MainMenu::createScene},
        {"room selection", GamePlayScenceSelection::createScene},
    };
    for (const RoomEntry& room : roomRegistry())
        game.screens.push_back({"room " + std::to_string(room.number), room.createScene});
    using engine::Node;
    game.screens.push_back({"level-up popup", [] {
                                return onItsOwnScreen([](Node* host) {
                                    return LevelUp::createLevelUp(nullptr, host, 1);
                                });
                            }});
    game.screens.push_back({"level-up popup of the last room", [] {
                                return onItsOwnScreen([](Node* host) {
                                    // The registry's size stands in for the last room's number,
                                    // which holds while rooms are numbered from 1 without gaps:
                                    // four rooms give 4.
                                    LevelUp* popup = LevelUp::createLevelUp(
                                        nullptr, host, static_cast<int>(roomRegistry().size()));
                                    // The call comes before the popup is added to its layer, and
                                    // is skipped when the factory gave none.
                                    if (popup)
                                        popup->returncapture();
                                    return popup;
                                });
                            }});
    game.screens.push_back({"more-apps popup", [] {
                                return onItsOwnScreen([](Node* host) {
                                    return MoreAppPromotion::createMoreAppPromotion(nullptr, host);
                                });
                            }});
    game.screens.push_back({"big banner", [] {
                                return onItsOwnScreen([](Node* host) {
                                    return BigBannerPromotion::createBigBannerPromotion(nullptr,
                                                                                        host);
                                });
                            }});
    game.screens.push_back({"privacy page", [] {
                                return onItsOwnScreen([](Node* host) {
                                    bmAppsPolicy* popup =
                                        bmAppsPolicy::createbmAppsPolicy(nullptr, host);
                                    // The page's background needs this separate call after
                                    // creation; the check taps nothing that could trigger it.
                                    if (popup)
                                        popup->showpolicyBg();
                                    return popup;
                                });
                            }});
    game.screens.push_back({"leave-the-app panel", [] {
                                return onItsOwnScreen([](Node* host) {
                                    return exitMenu::createExitMenu(nullptr, host);
                                });
                            }});
    game.screens.push_back({"house ad", [] {
                                return onItsOwnScreen(
                                    [](Node* host) { return mainAd::createmainAd(nullptr, host); });
                            }});
    return game;
}

// When the session cannot start, nothing is written on `out`; the reason has gone to `errors`.
int printRoomNeeds(const std::string& contentDir, std::ostream& out, std::ostream& errors) {
    CheckSession session(contentDir, errors);
    if (!session.ok())
        return kExitLaunchFailed;
    // Set before the launch, so that whatever is found missing during it is reported under this
    // context and not under an empty one.
    session.setContext("the launch");
    launch();
    json_t* rooms = json_array();
    for (const RoomEntry& entry : roomRegistry()) {
        session.setContext("room " + std::to_string(entry.number));
        engine::Scene* scene = entry.createScene();
        // The room layer is expected as the scene's first child. A null scene, an empty one or a
        // first child of another type gives no entry in "rooms", yet the scene still goes to
        // show().
        auto* room = scene && !scene->children().empty()
                         ? dynamic_cast<RoomLayer*>(scene->children().front().get())
                         : nullptr;
        // The needs are copied into JSON before show() is given the scene, so they do not depend
        // on what happens to it there.
        if (room)
            json_array_append_new(rooms, roomNeeds(entry, room->needs()));
        session.show(scene);
    }
    json_t* problems = json_array();
    for (const auto& p : session.problems())
        json_array_append_new(problems, jsonText(p));
    // Both arrays now belong to the document, so the one json_decref below frees them too. The
    // dumped text is an allocation of its own and outlives the document until std::free.
    json_t* document = json_pack("{s:o,s:o}", "rooms", rooms, "problems", problems);
    char* text = json_dumps(document, JSON_INDENT(1) | JSON_ENSURE_ASCII);
    json_decref(document);
    out << (text ? text : "") << '\n';
    std::free(text);
    out.flush();
    // The document is written in full either way; the status only tells whether its "problems"
    // list is empty.
    return session.problems().empty() ? kExitDone : kExitMissingContent;
}

} // namespace host
