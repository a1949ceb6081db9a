// SPDX-License-Identifier: MIT
// Damaged content: every scene file of the demo pack with each of its named nodes removed in
// turn, and broken outright (truncated, not JSON, values of the wrong types, a byte order
// mark, empty, past the bounds of a file's size and a scene's nodes), played on the screens
// that use it. The screens go on: no crash and no freed memory (which the sanitizer build
// checks), a scene still shown and the game not ended; a broken file is reported. A removed
// node is reported only where something asks for it, so its cases check the rest.

#include "RoomPlay.h"
#include "TestEngine.h"
#include "app/AppDelegate.h"
#include "app/RoomRegistry.h"
#include "app/Screens.h"
#include "base/ScreenBase.h"
#include "base/SettingsKeys.h"
#include "bridge/NativeBridge.h"
#include "engine/Content.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "menus/GamePlayScenceSelection.h"
#include "rooms/RoomLayer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <jansson.h>
#include <string>
#include <vector>

using namespace engine;
using testing_support::TestEngine;

namespace fs = std::filesystem;

namespace {

// ---- The screens, played by node name; a move whose node is gone is left out.

class Play {
public:
    explicit Play(TestEngine& env) : env_(env) {}

    void tap(Vec2 point) { env_.tap(point, 1); }
    void tap(const std::string& path, double after) {
        if (Node* node = env_.shownNode(path))
            tap(node->worldBoundingBox().center());
        env_.advance(after);
    }
    void key(double after) {
        env_.director().dispatchKeyReleased(KeyCode::Back);
        env_.advance(after);
    }

private:
    TestEngine& env_;
};

// The launch through the start scenes to the main menu, its notice and privacy popup, the
// leave-the-app panel, the rate-us panel, the more-apps popup and Play.
void playStart(TestEngine& env) {
    Play play(env);
    {
        AppDelegate app; // keeps no state past the launch
        app.initGLContextAttrs();
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }
    env.advance(7.5);
    play.tap({300, 40});
    env.advance(0.5);
    play.tap({926, 46});
    env.advance(2.5);
    play.key(1);
    play.key(1);
    play.tap("rateusbtn", 1);
    play.tap("no", 1);
    play.tap("moreFun", 2);
    play.key(1);
    play.tap("playBtn", 3);
}

// The selection's loading screen and big banner, then the kitchen's button.
void playSelection(TestEngine& env) {
    env.useGameSearchPaths();
    env.runScene(GamePlayScenceSelection::createScene());
    Play play(env);
    env.advance(8.5);
    play.tap("cross", 2.5);
    play.tap("btns/btn1", 3);
}

// Room `level` through its whole chain, as the room tests play it, to the level-up popup.
void playRoom(TestEngine& env, int level) {
    env.useGameSearchPaths();
    Scene* scene = screens::room(level);
    ASSERT_NE(scene, nullptr);
    auto* room = static_cast<RoomLayer*>(scene->children().front().get());
    env.runScene(scene);
    env.advance(6.5);
    keys::set(settings(), keys::BigBannerCross, true);
    env.advance(2.1);
    Play play(env);
    for (const auto& move : testing_support::playthrough(level)) {
        Node* from = room->node(move.from);
        Node* to = move.kind == testing_support::PlayMove::Kind::Drag ? room->node(move.to) : from;
        if (from && to) {
            const Vec2 target = to->worldBoundingBox().center();
            if (move.kind == testing_support::PlayMove::Kind::Tap) {
                play.tap(target);
            } else {
                env.touch(TouchPhase::Began, from->worldBoundingBox().center());
                env.wiggle(target, move.moves);
                env.touch(TouchPhase::Ended, target);
            }
        }
        env.advance(move.after);
    }
    if (Node* done = room->node("doneBtn"))
        play.tap(done->worldBoundingBox().center());
    env.advance(3);
}

using ScreenPlay = std::function<void(TestEngine&)>;

// The screens that read a scene file of the pack.
std::vector<ScreenPlay> screensUsing(const std::string& file) {
    const std::string name = fs::path(file).filename().string();
    for (const RoomEntry& room : roomRegistry())
        if (const int level = room.number; name.rfind("level" + std::to_string(level), 0) == 0)
            return {[level](TestEngine& env) {
                playRoom(env, level);
            }};
    // The bedroom's chain ends with its done button and the level-up popup.
    if (name == "levelUpMenu.csb")
        return {[](TestEngine& env) {
            playRoom(env, 2);
        }};
    if (name == "BigBannerland.csb")
        return {playSelection, [](TestEngine& env) {
                    playRoom(env, 1);
                }};
    if (name.rfind("Selection", 0) == 0 || name.rfind("selec", 0) == 0)
        return {playSelection};
    return {playStart};
}

// ---- The damaged files

struct Damage {
    std::string what; // "without node btns/btn1", "truncated"
    std::string text;
    bool namesANode = false; // a node removed rather than the file broken
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text(fs::file_size(path), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

std::string dumped(const json_t* document) {
    char* text = json_dumps(document, JSON_INDENT(1));
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

// Every number in the document as text instead.
json_t* numbersAsText(const json_t* value) {
    if (json_is_number(value))
        return json_string(std::to_string(json_number_value(value)).c_str());
    if (json_is_array(value)) {
        json_t* out = json_array();
        std::size_t i;
        const json_t* item;
        json_array_foreach(value, i, item) json_array_append_new(out, numbersAsText(item));
        return out;
    }
    if (json_is_object(value)) {
        json_t* out = json_object();
        const char* key;
        const json_t* item;
        json_object_foreach(const_cast<json_t*>(value), key, item)
            json_object_set_new(out, key, numbersAsText(item));
        return out;
    }
    return json_deep_copy(value);
}

// One copy of the document for each named node, with that node (and so its children) gone.
void withoutEachNode(json_t* document, json_t* node, const std::string& path,
                     std::vector<Damage>& out) {
    json_t* children = json_object_get(node, "children");
    for (std::size_t i = 0; i < json_array_size(children); ++i) {
        json_t* child = json_array_get(children, i);
        const char* name = json_string_value(json_object_get(child, "name"));
        const std::string part =
            name && *name ? name : std::string("[").append(std::to_string(i)).append("]");
        const std::string childPath = path.empty() ? part : path + "/" + part;
        if (name && *name) {
            json_incref(child);
            json_array_remove(children, i);
            out.push_back({"without node " + childPath, dumped(document), true});
            json_array_insert_new(children, i, child);
        }
        withoutEachNode(document, child, childPath, out);
    }
}

const fs::path kPack = PT_CONTENT_DIR;

// The scene files of the pack, relative to it.
std::vector<std::string> sceneFiles() {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(kPack))
        if (entry.path().extension() == ".csb")
            files.push_back(fs::relative(entry.path(), kPack).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Damage> damagesOf(const std::string& text) {
    std::vector<Damage> out{
        {"truncated", text.substr(0, text.size() / 2)},
        {"not JSON", "<scene>" + text + "</scene>"},
        {"with a byte order mark", "\xEF\xBB\xBF" + text},
        {"empty", ""},
        // Still the same document, padded with spaces past the bound.
        {"larger than a content file may be",
         text + std::string(kMaxContentFileBytes + 1 - std::min(text.size(), kMaxContentFileBytes),
                            ' ')},
    };
    // The pack's own files are JSON; the content walk fails on one that is not.
    json_t* document = json_loads(text.c_str(), 0, nullptr);
    if (!document)
        return out;
    json_t* wrong = numbersAsText(document);
    out.push_back({"with numbers as text", dumped(wrong)});
    json_decref(wrong);
    json_t* crowded = json_deep_copy(document);
    json_t* root = json_object_get(crowded, "root");
    if (!json_is_array(json_object_get(root, "children")))
        json_object_set_new(root, "children", json_array());
    for (std::size_t i = 0; i < kMaxSceneNodes; ++i)
        json_array_append_new(json_object_get(root, "children"), json_object());
    out.push_back({"with more nodes than a scene may have", dumped(crowded)});
    json_decref(crowded);
    withoutEachNode(document, json_object_get(document, "root"), "", out);
    json_decref(document);
    return out;
}

// A copy of the pack for the whole run, so that one file at a time can be damaged.
const fs::path& packCopy() {
    static const struct Copy {
        testing_support::TempDir folder{"pt-damage"};
        fs::path root = folder.path() / "content";
        Copy() { fs::copy(kPack, root, fs::copy_options::recursive); }
    } copy;
    return copy.root;
}

// Whether the run said something about the damage: a log line naming the file, or missing
// content.
bool reported(const TestEngine& env, const std::string& file) {
    const std::string name = fs::path(file).filename().string();
    for (const auto& line : env.logLines())
        if (line.find(name) != std::string::npos)
            return true;
    return !env.eventsNamed("missing").empty();
}

// One scene file of the pack, damaged in each way in turn on a copy of the pack.
class ContentDamage : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { bridge::NativeBridge::instance().clear(); }
    void TearDown() override { bridge::NativeBridge::instance().clear(); }
};

TEST_P(ContentDamage, IsReportedAndTheScreensGoOn) {
    const fs::path target = packCopy() / GetParam();
    const std::string original = readFile(target);
    for (const Damage& damage : damagesOf(original)) {
        SCOPED_TRACE(damage.what);
        std::ofstream(target, std::ios::binary | std::ios::trunc) << damage.text;
        for (const ScreenPlay& play : screensUsing(GetParam())) {
            TestEngine env(1.0 / 30, packCopy().string() + "/");
            play(env);
            EXPECT_NE(env.director().shownScene(), nullptr) << "no scene is shown";
            EXPECT_FALSE(env.director().hasEnded()) << "the game ended";
            if (!damage.namesANode) {
                EXPECT_TRUE(reported(env, GetParam())) << "nothing said the file is damaged";
            }
        }
        bridge::NativeBridge::instance().clear();
    }
    std::ofstream(target, std::ios::binary | std::ios::trunc) << original;
}

// Plays `check` with the pack's `file` damaged as `what` says.
void withDamaged(const std::string& file, const std::string& what,
                 const std::function<void(TestEngine&)>& check) {
    SCOPED_TRACE(file + " " + what);
    const fs::path target = packCopy() / file;
    const std::string original = readFile(target);
    const auto damages = damagesOf(original);
    const auto damage = std::find_if(damages.begin(), damages.end(),
                                     [&](const Damage& d) { return d.what == what; });
    ASSERT_NE(damage, damages.end());
    std::ofstream(target, std::ios::binary | std::ios::trunc) << damage->text;
    bridge::NativeBridge::instance().clear();
    {
        TestEngine env(1.0 / 30, packCopy().string() + "/");
        check(env);
    }
    std::ofstream(target, std::ios::binary | std::ios::trunc) << original;
    bridge::NativeBridge::instance().clear();
}

// Found by random play: on a pack whose "exitMenu.csb" lacked "text", the back key in a room
// opened a confirmation with no buttons, whose dim kept every touch from the room until the back
// key came again.
TEST(ContentDamageCase, BackOpensNoLeaveTheAppPanelWithoutButtons) {
    for (const char* what : {"without node text", "without node text/no"})
        withDamaged("scenes/exitMenu.csb", what, [](TestEngine& env) {
            playRoom(env, 1);
            env.director().dispatchKeyReleased(KeyCode::Back);
            env.advance(1);
            EXPECT_FALSE(settings().getBool(keys::exitVisible.name, false));
            EXPECT_TRUE(Animations::isSceneTouchEnable()) << "touches are kept from the room";
        });
}

// Found by random play: a big banner without its cross kept every touch from the room below.
TEST(ContentDamageCase, ABigBannerWithoutItsCrossClosesAtATouch) {
    withDamaged("promotion/BigBannerland.csb", "without node cross", [](TestEngine& env) {
        env.useGameSearchPaths();
        env.runScene(screens::room(1));
        env.advance(8.5); // the loading screen, then the banner takes touches
        Play(env).tap({480, 320});
        env.advance(2.5);
        EXPECT_TRUE(settings().getBool(keys::BigBannerCross.name, false));
        EXPECT_TRUE(Animations::isSceneTouchEnable()) << "touches are kept from the room";
        const auto sent = env.eventsNamed("bridge-out").size();
        Play(env).tap({480, 320});
        EXPECT_EQ(env.eventsNamed("bridge-out").size(), sent) << "it closes once";
    });
}

INSTANTIATE_TEST_SUITE_P(Pack, ContentDamage, ::testing::ValuesIn(sceneFiles()),
                         [](const auto& test) {
                             std::string name = test.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
