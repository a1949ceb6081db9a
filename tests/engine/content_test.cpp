// SPDX-License-Identifier: MIT
#include "TestEngine.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Trace.h"
#include "engine/Widgets.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace engine;
using testing_support::TestEngine;
namespace fs = std::filesystem;

namespace {

// Matches a part of a line, so the tables can leave out whatever the log writes around the text
// they look for.
bool anyLineContains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const auto& l) { return l.find(text) != std::string::npos; });
}

// One scene that uses most of the node keys at once, with a plain node, a sprite and a particle
// system below the root.
TEST(SceneFiles, BuildTheTreeTheyDescribe) {
    TestEngine env;
    // The picture and the particle file are written before the scene is loaded, because the
    // sprite's size below is the picture's, 40 by 20, and the emission rate is the particle
    // file's.
    env.writePicture("pic.png", 40, 20);
    env.writeFile("p.plist", R"({"duration": 0.5, "emissionRate": 40, "gravity": [0, -10]})");
    env.writeFile("room.csb", R"({"root": {"name": "room", "children": [
        {"name": "water", "kind": "sprite", "picture": "pic.png", "position": [100, 50], "opacity": 200,
         "scale": [2, 1], "z": 3, "tag": 7, "color": [255, 0, 0]},
        {"name": "bubbles", "kind": "particle", "file": "p.plist", "visible": false},
        {"name": "btns", "anchor": [0.5, 0.5], "size": [200, 100], "children": [{"name": "btn1"}]}]}})");
    Node* root = env.engine().content().createNode("room.csb");
    EXPECT_EQ(root->name(), "room");
    EXPECT_EQ(root->contentSize(), (Size{960, 640})) << "roots cover the design area";
    // The cast gives null for another type of node, so the ASSERT also checks that "kind":
    // "sprite" made a Sprite.
    auto* water = dynamic_cast<Sprite*>(root->getChildByName("water"));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->fileName(), "pic.png");
    EXPECT_EQ(water->contentSize(), (Size{40, 20}));
    EXPECT_EQ(water->opacity(), 200);
    EXPECT_EQ(water->localZOrder(), 3);
    EXPECT_EQ(water->tag(), 7);
    EXPECT_EQ(water->color(), (Color3B{255, 0, 0}));
    // The picture's 40 by 20 scaled by [2, 1] is 80 by 20. Centred on the position [100, 50] it
    // starts at 100 - 40 = 60 and 50 - 10 = 40, which shows that a sprite without an "anchor" is
    // placed by its middle.
    EXPECT_EQ(water->boundingBox(), (Rect{60, 40, 80, 20}));
    auto* bubbles = dynamic_cast<ParticleSystem*>(root->getChildByName("bubbles"));
    ASSERT_NE(bubbles, nullptr);
    // The value comes from p.plist and the visibility below from the scene, so both files have to
    // reach the same node.
    EXPECT_DOUBLE_EQ(bubbles->config().emissionRate, 40);
    EXPECT_FALSE(bubbles->isVisible());
    EXPECT_NE(root->getChildByName("btns")->getChildByName("btn1"), nullptr);
    EXPECT_TRUE(env.eventsNamed("missing").empty());
}

// Both loads name the same unchanged file. The root and the child must still be different objects,
// or moving a node in one tree would move it in the other.
TEST(SceneFiles, EachLoadGivesANewTree) {
    TestEngine env;
    env.writeFile("a.csb", R"({"root": {"children": [{"name": "x"}]}})");
    Node* first = env.engine().content().createNode("a.csb");
    Node* second = env.engine().content().createNode("a.csb");
    EXPECT_NE(first, second);
    EXPECT_NE(first->getChildByName("x"), second->getChildByName("x"));
}

// A scene file with one thing wrong, and the text that must turn up in the log for it.
struct BadContent {
    const char* name;
    const char* text;
    const char* expectedLog; // a part of the log line that says what is wrong and where
};

// Holds nothing of its own. The parameter is the whole case, and each test makes its own engine.
class BrokenSceneFiles : public ::testing::TestWithParam<BadContent> {};

// The file is read both as a node and as a timeline, since some cases are wrong under "root" and
// others under "timeline". The log is searched after both, so it does not matter which of the two
// calls reported the problem.
TEST_P(BrokenSceneFiles, AreReportedWithThePlaceAndNeverCrash) {
    TestEngine env;
    env.writeFile("bad.csb", GetParam().text);
    Node* root = env.engine().content().createNode("bad.csb");
    ASSERT_NE(root, nullptr) << "a broken file still gives a node";
    Timeline* timeline = env.engine().content().createTimeline("bad.csb");
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(anyLineContains(env.logLines(), GetParam().expectedLog))
        << "no log line containing: " << GetParam().expectedLog;
}

// A file that does not parse is placed by line, as in "bad.csb:2:", where the stray comma is on
// the second line. A file that parses is placed by its path through the document. The function at
// the end names each test after its case, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSceneFiles,
    ::testing::Values(
        BadContent{"NotJson", "{\n  \"root\": {,\n}", "bad.csb:2:"},
        BadContent{"UnknownKey", R"({"root": {"children": [{"name": "a", "positon": [1, 2]}]}})",
                   "bad.csb: root > \"a\": unknown key \"positon\""},
        BadContent{"WrongType", R"({"root": {"children": [{"name": "a", "position": "left"}]}})",
                   "\"position\" must be [x, y]"},
        BadContent{"OpacityOutOfRange", R"({"root": {"opacity": 300}})", "from 0 to 255"},
        BadContent{"AnimationEndsBeforeItStarts",
                   R"({"timeline": {"animations": [{"name": "a", "start": 10, "end": 5}]}})",
                   "timeline > animations #0"},
        BadContent{
            "KeyWithoutValue",
            R"({"timeline": {"tracks": [{"node": "n", "property": "opacity", "keys": [{"frame": 1}]}]}})",
            "timeline > tracks #0 (\"n\") > keys #0"},
        BadContent{"DuplicateKey", R"({"root": {}, "root": {}})", "bad.csb:1:"}),
    [](const auto& badInfo) { return std::string(badInfo.param.name); });

// What a file says wrong is a "content-problem" event (which strict runs count) with the file,
// the place and what was expected; the default is used instead, and the problem is reported once
// however often the file is loaded.
struct ContentProblemCase {
    // Becomes the end of the test's name as well as what PrintTo shows.
    const char* name;
    const char* file;
    const char* text;
    // Either steps joined by " > ", with a node's name in quotes or a list entry's number, or
    // "line:column" when the text is not JSON.
    const char* where;
    const char* problem; // the start of it
    // What the default looks like on the loaded root's first child ("a"), when there is one.
    std::function<void(Node*)> defaultKept;
};

// GoogleTest finds this through the type's namespace and prints the name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const ContentProblemCase& c, std::ostream* out) {
    *out << c.name;
}

class ContentProblems : public ::testing::TestWithParam<ContentProblemCase> {};

// The event, the log line and the default left in place are checked together for one problem in a
// file.
TEST_P(ContentProblems, AreReportedOnceWithThePlaceAndWhatWasExpected) {
    const ContentProblemCase& c = GetParam();
    TestEngine env;
    env.writeFile(c.file, c.text);
    ContentLoader& content = env.engine().content();
    // Three loads through three readers make nine calls for one file, whatever its kind. Exactly
    // one event may come of them, so a scene read as particle settings, or a particle file read as
    // a scene, must add no complaint of its own.
    for (int load = 0; load < 3; ++load) {
        Node* root = content.createNode(c.file);
        content.createTimeline(c.file);
        content.particleConfig(c.file);
        // An entry of nullptr makes an empty std::function, which tests as false and skips the
        // check. The default is looked at on the first load, before the repeats.
        if (c.defaultKept && load == 0) {
            ASSERT_FALSE(root->children().empty());
            c.defaultKept(root->children().front().get());
        }
    }
    const auto problems = env.eventsNamed("content-problem");
    // An ASSERT, because the lines below index the first event.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field("file"), c.file);
    EXPECT_EQ(problems[0].field("where"), c.where);
    // rfind with position 0 can match at the very start and nowhere else, so this asks whether the
    // problem begins with the expected words. The longer texts can then be cut short in the table.
    EXPECT_EQ(problems[0].field("problem").rfind(c.problem, 0), 0u) << problems[0].field("problem");
    EXPECT_TRUE(env.eventsNamed("missing").empty()) << "the file is there";
    // The line is rebuilt from the event's full problem text, not from the shortened one in the
    // table, and is then counted as a whole line. The event and the log must therefore agree word
    // for word, and the line must appear once.
    const std::string line = contentProblemText(c.file, c.where, problems[0].field("problem"));
    const auto lines = env.logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
}

// Both cases with a negative size use this. A size is refused as a pair: [10, -0.5] gives 0 by 0
// and does not keep the valid width of 10.
const auto kZeroSize = [](Node* a) {
    EXPECT_EQ(a->contentSize(), (Size{0, 0}));
};

// The numeric cases sit just past a bound where there is one: 256 for an opacity up to 255,
// 2147483648 and -2147483649 for the two ends of a 32-bit integer, 61 for a life up to 60. In
// "NotJson" the place is 2:12 because the stray comma is the twelfth character of the second line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentProblems,
    ::testing::Values(
        ContentProblemCase{"UnknownNodeKey", "a.csb",
                           R"({"root": {"children": [{"name": "a", "positon": [1, 2]}]}})",
                           "root > \"a\"", "unknown key \"positon\"", nullptr},
        ContentProblemCase{"WrongType", "a.csb",
                           R"({"root": {"children": [{"name": "a", "visible": "yes"}]}})",
                           "root > \"a\"", "\"visible\" must be true or false",
                           [](Node* a) {
                               // Nodes are visible unless told otherwise, and the text "yes" is
                               // not read as true or false.
                               EXPECT_TRUE(a->isVisible());
                           }},
        ContentProblemCase{"OpacityAbove255", "a.csb",
                           R"({"root": {"children": [{"name": "a", "opacity": 256}]}})",
                           "root > \"a\"", "\"opacity\" must be an integer from 0 to 255",
                           [](Node* a) {
                               EXPECT_EQ(a->opacity(), 255);
                           }},
        ContentProblemCase{"NegativeWidth", "a.csb",
                           R"({"root": {"children": [{"name": "a", "size": [-1, 20]}]}})",
                           "root > \"a\"", "\"size\" must be [width, height], neither negative",
                           kZeroSize},
        ContentProblemCase{"NegativeHeight", "a.csb",
                           R"({"root": {"children": [{"name": "a", "size": [10, -0.5]}]}})",
                           "root > \"a\"", "\"size\" must be [width, height]", kZeroSize},
        ContentProblemCase{"ZPastTheIntRange", "a.csb",
                           R"({"root": {"children": [{"name": "a", "z": 2147483648}]}})",
                           "root > \"a\"",
                           "\"z\" must be an integer from -2147483648 to 2147483647",
                           [](Node* a) {
                               // The default is 0. The value is not brought to the nearest one
                               // allowed, which would be 2147483647.
                               EXPECT_EQ(a->localZOrder(), 0);
                           }},
        ContentProblemCase{"TagBelowTheIntRange", "a.csb",
                           R"({"root": {"children": [{"name": "a", "tag": -2147483649}]}})",
                           "root > \"a\"", "\"tag\" must be an integer from",
                           [](Node* a) {
                               // The default tag is -1, so a refused tag looks the same as one
                               // that was never given.
                               EXPECT_EQ(a->tag(), -1);
                           }},
        ContentProblemCase{"UnknownDocumentKey", "a.csb", R"({"root": {}, "timline": {}})",
                           "document", "unknown key \"timline\"", nullptr},
        ContentProblemCase{"NegativeDuration", "a.csb", R"({"timeline": {"duration": -1}})",
                           "timeline", "\"duration\" must be a number of frames, not negative",
                           nullptr},
        ContentProblemCase{
            "AnimationBeforeFrameZero", "a.csb",
            R"({"timeline": {"animations": [{"name": "in", "start": -10, "end": 5}]}})",
            "timeline > animations #0 (\"in\")", "expected {\"name\": text", nullptr},
        ContentProblemCase{
            "UnknownAnimationKey", "a.csb",
            R"({"timeline": {"animations": [{"name": "in", "start": 0, "end": 5, "loop": true}]}})",
            "timeline > animations #0 (\"in\")", "unknown key \"loop\"", nullptr},
        ContentProblemCase{"UnknownTrackKey", "a.csb",
                           R"({"timeline": {"tracks": [{"node": "n", "property": "opacity",
                               "keys": [], "ease": "in"}]}})",
                           "timeline > tracks #0 (\"n\")", "unknown key \"ease\"", nullptr},
        ContentProblemCase{"UnknownKeyOfAKey", "a.csb",
                           R"({"timeline": {"tracks": [{"node": "n", "property": "rotation",
                               "keys": [{"frame": 0, "value": 10, "tween": 1}]}]}})",
                           "timeline > tracks #0 (\"n\") > keys #0", "unknown key \"tween\"",
                           nullptr},
        ContentProblemCase{"KeyBeforeFrameZero", "a.csb",
                           R"({"timeline": {"tracks": [{"node": "n", "property": "rotation",
                               "keys": [{"frame": -1, "value": 10}]}]}})",
                           "timeline > tracks #0 (\"n\") > keys #0",
                           "expected {\"frame\": a frame from 0, \"value\": a number of degrees}",
                           nullptr},
        ContentProblemCase{"OpacityKeyAbove255", "a.csb",
                           R"({"timeline": {"tracks": [{"node": "n", "property": "opacity",
                               "keys": [{"frame": 0, "value": 300}]}]}})",
                           "timeline > tracks #0 (\"n\") > keys #0",
                           "expected {\"frame\": a frame from 0, \"value\": a number from 0 "
                           "to 255}",
                           nullptr},
        ContentProblemCase{"NotJson", "a.csb", "{\n  \"root\": {,\n}", "2:12",
                           "not a valid JSON document: ", nullptr},
        ContentProblemCase{"ParticleOutOfBounds", "p.plist", R"({"life": 61})", "particle",
                           "\"life\" must be a number from 0 to 60", nullptr},
        ContentProblemCase{"UnknownParticleKey", "p.plist", R"({"colour": [1, 2, 3, 4]})",
                           "particle", "unknown key \"colour\"", nullptr}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The same problem said twice in one file is one problem; different ones are each reported.
TEST(SceneFiles, EachProblemOfAFileIsReportedOnce) {
    // Two children named "a" have the same place, root > "a", and the same unknown key, so they
    // count as one problem even though their values differ. The child "b" has the same key at
    // another place and a wrong opacity besides, which makes three in all.
    TestEngine env;
    env.writeFile("twice.csb", R"({"root": {"children": [
        {"name": "a", "positon": [1, 2]}, {"name": "a", "positon": [3, 4]},
        {"name": "b", "positon": [1, 2], "opacity": -1}]}})");
    env.engine().content().createNode("twice.csb");
    std::vector<std::string> reported;
    // Place and problem are joined so that one comparison checks the number of events, their text
    // and their order.
    for (const auto& e : env.eventsNamed("content-problem"))
        reported.push_back(e.field("where") + ": " + e.field("problem"));
    EXPECT_EQ(reported,
              (std::vector<std::string>{
                  "root > \"a\": unknown key \"positon\"", "root > \"b\": unknown key \"positon\"",
                  "root > \"b\": \"opacity\" must be an integer from 0 to 255"}));
}

// A file that is not there is a "missing" event, unlike a file with something wrong in it, which
// is a "content-problem".
TEST(SceneFiles, AMissingFileIsReportedAndGivesAnEmptyTree) {
    TestEngine env;
    Node* root = env.engine().content().createNode("nowhere.csb");
    // The caller still gets a node, so code that loads a scene can go on without testing for null.
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->children().empty());
    ASSERT_EQ(env.eventsNamed("missing").size(), 1u);
    EXPECT_EQ(env.eventsNamed("missing")[0].field("name"), "nowhere.csb");
}

// The file itself is well formed. What is wrong is that the track names a node the tree does not
// have.
TEST(SceneFiles, TimelineTracksNamingAbsentNodesAreReported) {
    TestEngine env;
    env.writeFile("t.csb", R"({"root": {}, "timeline": {"tracks": [
        {"node": "ghost", "property": "opacity", "keys": [{"frame": 0, "value": 1}]}]}})");
    Node* root = env.engine().content().createNode("t.csb");
    // The timeline runs on the root of the same file, which has no child called "ghost". The event
    // is looked for after this call, once the timeline has a tree to be matched with.
    root->runAction(env.engine().content().createTimeline("t.csb"));
    ASSERT_EQ(env.eventsNamed("missing").size(), 1u);
    EXPECT_EQ(env.eventsNamed("missing")[0].field("what"), "timeline node");
}

// Follows a burst from emitting, through stopped with particles still in the air, to empty, and
// then starts it again by hand.
TEST(Particles, ABurstStopsAfterItsDurationAndRestarts) {
    TestEngine env;
    env.writeFile("burst.plist", R"({"duration": 0.2, "emissionRate": 100, "life": 0.5})");
    Scene* scene = Scene::create();
    auto* burst = ParticleSystem::create("burst.plist");
    scene->addChild(burst);
    env.runScene(scene);
    // Three frames of a 30th of a second are 0.1 seconds, inside the duration of 0.2. The five
    // after them bring it to about 0.27, past the end.
    env.frames(3);
    EXPECT_TRUE(burst->isActive());
    EXPECT_FALSE(burst->particles().empty());
    env.frames(5);
    EXPECT_FALSE(burst->isActive());
    // The end of the duration stops the emission and leaves the particles already out alone. They
    // go as their life of 0.5 runs out, so time has to pass before the list is empty.
    env.advance(1);
    EXPECT_TRUE(burst->particles().empty()) << "particles in the air live out their life";
    // A reset makes a finished burst active again. The stop that follows ends it at once, without
    // waiting for the duration.
    burst->resetSystem();
    EXPECT_TRUE(burst->isActive());
    burst->stopSystem();
    EXPECT_FALSE(burst->isActive());
}

// A particle file with one value out of bounds, and the setting that must come through untouched.
struct AbsurdParticleValue {
    const char* name;
    const char* text;
    const char* expectedLog;
    // A pointer to the member to compare. It is nullptr in the cases for maxParticles and gravity,
    // which are not doubles and are compared in every case by the test itself.
    double ParticleConfig::*field; // keeps its default
};

class AbsurdParticleFiles : public ::testing::TestWithParam<AbsurdParticleValue> {};

// The refusal has to show in two ways: a log line that names the field, and a config that still
// has the default for it.
TEST_P(AbsurdParticleFiles, AreRefusedWithTheFileAndTheFieldNamed) {
    TestEngine env;
    env.writeFile("p.plist", GetParam().text);
    const ParticleConfig config = env.engine().content().particleConfig("p.plist");
    EXPECT_TRUE(anyLineContains(env.logLines(), GetParam().expectedLog))
        << "no log line containing: " << GetParam().expectedLog;
    if (GetParam().field) {
        // Compared with a freshly made ParticleConfig, so the test needs no change when a default
        // does.
        EXPECT_EQ(config.*(GetParam().field), ParticleConfig{}.*(GetParam().field));
    }
    // These two hold for all the cases: for most because the file leaves them alone, for two
    // because the value given is refused.
    EXPECT_EQ(config.maxParticles, ParticleConfig{}.maxParticles);
    EXPECT_EQ(config.gravity, ParticleConfig{}.gravity);
}

// The values run from one a little too big, a variation of 100, to ones far out such as 1e300. A
// duration may go down to -1, while rates and lives start at 0. In the gravity case one bad
// component is enough to refuse the pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, AbsurdParticleFiles,
    ::testing::Values(
        AbsurdParticleValue{"EndlessRate", R"({"emissionRate": 1e300})",
                            "p.plist: particle: \"emissionRate\" must be a number from 0 to 10000",
                            &ParticleConfig::emissionRate},
        AbsurdParticleValue{"NegativeRate", R"({"emissionRate": -5})", "\"emissionRate\" must be",
                            &ParticleConfig::emissionRate},
        AbsurdParticleValue{"HugeLife", R"({"life": 1e9})",
                            "p.plist: particle: \"life\" must be a number from 0 to 60",
                            &ParticleConfig::life},
        AbsurdParticleValue{"HugeLifeVariation", R"({"lifeVar": 100})", "\"lifeVar\" must be",
                            &ParticleConfig::lifeVar},
        AbsurdParticleValue{"EndlessDuration", R"({"duration": 1e12})",
                            "\"duration\" must be a number from -1 to 3600",
                            &ParticleConfig::duration},
        AbsurdParticleValue{"HugeSize", R"({"startSize": 1e7})", "\"startSize\" must be",
                            &ParticleConfig::startSize},
        AbsurdParticleValue{"HugeSpeed", R"({"speed": 1e30})", "\"speed\" must be",
                            &ParticleConfig::speed},
        AbsurdParticleValue{
            "TooManyParticles", R"({"maxParticles": 1000000})",
            "p.plist: particle: \"maxParticles\" must be an integer from 0 to 10000", nullptr},
        AbsurdParticleValue{"HugeGravity", R"({"gravity": [0, -1e30]})",
                            "\"gravity\" must be [x, y] with values from -10000 to 10000",
                            nullptr}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// An emitter's settings, how long it runs, and the exact number of particles alive at the end.
struct EmissionCase {
    const char* name;
    double rate;
    int maxParticles;
    int frames; // of a 30th of a second
    std::size_t expected;
};

// The parameter is the whole case here too.
class Emission : public ::testing::TestWithParam<EmissionCase> {};

// The emitter is given settings the loader would refuse: whatever the rate, a frame emits at
// most what fits.
TEST_P(Emission, NeverExceedsTheFreeCapacity) {
    // The config is filled in directly and never passes through a file, which is how rates such as
    // 1e300 or infinity reach the emitter.
    TestEngine env;
    ParticleConfig config;
    config.emissionRate = GetParam().rate;
    config.maxParticles = GetParam().maxParticles;
    // A life of 60 seconds is far longer than the ten frames of the longest case, a third of a
    // second, so the particles alive at the end are the ones emitted.
    config.life = 60;
    Scene* scene = Scene::create();
    auto* system = ParticleSystem::createWithConfig(config);
    scene->addChild(system);
    env.runScene(scene);
    env.frames(GetParam().frames);
    EXPECT_EQ(system->particles().size(), GetParam().expected);
}

// At 120 a second, ten frames of a 30th emit 120 * 10 / 30 = 40, below the 100 allowed. At 600 the
// same time would give 200, so the 25 allowed is reached. The endless and infinite rates ask for
// more than an integer can hold, so they must be limited to the free room before becoming a count.
// A negative rate or no room gives nothing.
INSTANTIATE_TEST_SUITE_P(Cases, Emission,
                         ::testing::Values(EmissionCase{"Ordinary", 120, 100, 10, 40},
                                           EmissionCase{"FillsUp", 600, 25, 10, 25},
                                           EmissionCase{"EndlessRate", 1e300, 50, 3, 50},
                                           EmissionCase{"InfiniteRate",
                                                        std::numeric_limits<double>::infinity(), 50,
                                                        3, 50},
                                           EmissionCase{"NegativeRate", -1e300, 50, 3, 0},
                                           EmissionCase{"NoRoom", 1e300, 0, 3, 0}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A scene of `nodes` nodes in all: the root and its children, each with a timeline entry so
// that a refused file shows its timeline gone too.
// `count` empty nodes, as the items of a "children" array.
std::string emptyNodes(std::size_t count) {
    // The comma goes before each item but the first, so three nodes are "{},{},{}" and none is
    // empty text, which leaves the array valid.
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "{}" : ",{}";
    return text;
}

// The root counts as one of the nodes, so sceneOfNodes(3) has two children. `nodes` must be at
// least 1: the subtraction is unsigned, and 0 would wrap round to a huge count.
std::string sceneOfNodes(std::size_t nodes) {
    return R"({"root": {"children": [)" + emptyNodes(nodes - 1) +
           R"(]}, "timeline": {"animations": [{"name": "in", "start": 0, "end": 1}]}})";
}

// `text` padded with spaces, still the same document, to `bytes` in all.
std::string paddedTo(std::string text, std::size_t bytes) {
    // JSON allows spaces after the document. `bytes` must not be less than the text's length,
    // because resize would then cut the text short.
    text.resize(bytes, ' ');
    return text;
}

// Files past the bounds are refused whole, as a content problem naming the file, and load as a
// broken file does: an empty node, an empty timeline, the particle defaults. At the bounds
// they load.
struct BoundCase {
    const char* name;
    const char* file;
    // Writes the file itself, given its full path, because some cases go on to change the file's
    // size after writing it.
    std::function<void(TestEngine&, const std::string& path)> write;
    const char* where;    // of the problem; nullptr when the file loads
    const char* problem;  // the start of it
    std::size_t children; // of the loaded root
};

// Shows the name of the case in GoogleTest's output.
void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << c.name;
}

class ContentBounds : public ::testing::TestWithParam<BoundCase> {};

// All three readers are given the file, as in ContentProblems, and a refusal has to look the same
// to each and be reported once between them.
TEST_P(ContentBounds, RefuseWholeFilesPastThemWithTheFileNamed) {
    const BoundCase& c = GetParam();
    TestEngine env;
    // The path is joined without a separator, so contentDir() has to end with one.
    c.write(env, env.contentDir() + c.file);
    ContentLoader& content = env.engine().content();
    Node* root = content.createNode(c.file);
    Timeline* timeline = content.createTimeline(c.file);
    const ParticleConfig particle = content.particleConfig(c.file);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(timeline, nullptr);
    // A refused scene has no children at all. It is not cut down to the part that would have
    // fitted.
    EXPECT_EQ(root->children().size(), c.children);
    EXPECT_TRUE(env.eventsNamed("missing").empty()) << "the file is there";
    const auto problems = env.eventsNamed("content-problem");
    // The cases at a bound end here: they have loaded their children and must not have reported
    // anything. The message reads the first problem, and is built only when there is one.
    if (!c.where) {
        EXPECT_TRUE(problems.empty()) << problems.front().field("problem");
        return;
    }
    // sceneOfNodes puts one animation in the timeline, so an empty list shows that too many nodes
    // cost the file its timeline as well as its tree.
    EXPECT_TRUE(timeline->data().animations.empty());
    // The oversized particle file asks for a rate of 5, which must not get through.
    EXPECT_EQ(particle.emissionRate, ParticleConfig{}.emissionRate);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field("file"), c.file);
    EXPECT_EQ(problems[0].field("where"), c.where);
    EXPECT_EQ(problems[0].field("problem").rfind(c.problem, 0), 0u) << problems[0].field("problem");
}

// Both bounds are inclusive. The size bound is 4 * 1024 * 1024 = 4194304 bytes, so the file one
// byte longer is told as 4194305. The node bound is 10000 with the root counted in.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentBounds,
    ::testing::Values(
        BoundCase{"SceneAtTheSizeBound", "big.csb",
                  [](TestEngine&, const std::string& path) {
                      // The helper takes a folder and a path below it. The path is already a full
                      // one here, so the folder is "/".
                      testing_support::writeFileBelow(
                          "/", path, paddedTo(sceneOfNodes(3), kMaxContentFileBytes));
                  },
                  nullptr, nullptr, 2},
        BoundCase{"SceneOneBytePastTheSizeBound", "big.csb",
                  [](TestEngine&, const std::string& path) {
                      // The scene is the same as in the case before and the padding is one byte
                      // longer, so nothing but the size can be the reason for the refusal.
                      testing_support::writeFileBelow(
                          "/", path, paddedTo(sceneOfNodes(3), kMaxContentFileBytes + 1));
                  },
                  "file", "4194305 bytes (expected at most 4194304 bytes, 4 MiB)", 0},
        // Sparse: a gigabyte that takes no room on the disk, and would take a gigabyte of
        // memory if it were read.
        BoundCase{"GigabyteScene", "huge.csb",
                  [](TestEngine&, const std::string& path) {
                      testing_support::writeFileBelow("/", path, sceneOfNodes(3));
                      // Growing the file fills it with zero bytes after the valid scene. The count
                      // has to be 1 << 30 = 1073741824, as the expected problem has it.
                      fs::resize_file(path, std::uintmax_t{1} << 30);
                  },
                  "file", "1073741824 bytes (expected at most", 0},
        BoundCase{"GigabyteParticleFile", "particles/huge.plist",
                  [](TestEngine&, const std::string& path) {
                      // The same bound holds for particle files, also in a folder below the
                      // content folder.
                      testing_support::writeFileBelow("/", path, R"({"emissionRate": 5})");
                      fs::resize_file(path, std::uintmax_t{1} << 30);
                  },
                  "file", "1073741824 bytes (expected at most", 0},
        BoundCase{"SceneAtTheNodeBound", "crowd.csb",
                  [](TestEngine&, const std::string& path) {
                      // With the root counted in, 10000 nodes leave 9999 children, which is the
                      // number expected below.
                      testing_support::writeFileBelow("/", path, sceneOfNodes(kMaxSceneNodes));
                  },
                  nullptr, nullptr, kMaxSceneNodes - 1},
        BoundCase{"SceneOneNodePastTheBound", "crowd.csb",
                  [](TestEngine&, const std::string& path) {
                      // The root and 10000 children make 10001, one too many. The problem is
                      // placed at "root" and not at "file", since it can be told only from the
                      // document's contents.
                      testing_support::writeFileBelow("/", path, sceneOfNodes(kMaxSceneNodes + 1));
                  },
                  "root", "more than 10000 nodes (expected at most 10000 in a scene)", 0},
        BoundCase{"NodesCountedAtEveryDepth", "deep.csb",
                  [](TestEngine&, const std::string& path) {
                      // Two children at the top, the crowd one level further down: the
                      // root, those two and 9,998 more.
                      testing_support::writeFileBelow(
                          "/", path,
                          R"({"root": {"children": [{}, {"children": [)" +
                              emptyNodes(kMaxSceneNodes - 2) + "]}]}}");
                  },
                  "root", "more than 10000 nodes", 0}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A file whose links lead out of the content folder and the writable folder is refused where
// it is looked up, as a content problem of the name asked for (not as missing), whatever kind
// of content it is; links that stay inside, and the writable folder's pictures by full path,
// are used.
struct LinkCase {
    const char* name;
    // Makes the file the content then asks for, and returns the name it is asked for by.
    std::function<std::string(TestEngine&, const std::string& outside)> make;
    // True when the resolved file lies outside both folders. The test takes from it which of the
    // two outcomes to expect.
    bool refused;
};

// Shows the name of the case in place of its bytes.
void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

// Nothing is shared between the cases, and the links are made anew in each test's own folders.
class ContentLinks : public ::testing::TestWithParam<LinkCase> {};

// The extension of the name asked for picks the way it is loaded, so one test covers scenes,
// pictures and sounds.
TEST_P(ContentLinks, OutOfTheFoldersAreRefusedWithTheName) {
    const LinkCase& c = GetParam();
    TestEngine env;
    // Some cases ask for "scene.csb", "room.csb" or "tap.mp3" while the file or link is in
    // "scenes" or "sounds". They need these search paths to be found at all.
    env.useGameSearchPaths();
    // Beside the content and writable folders, in the test's own folder.
    const std::string outside = env.contentDir() + "../outside/";
    // The scene and the picture outside are valid ones. A link that was followed would give a
    // child or a texture, so a refusal cannot be mistaken for a broken file.
    testing_support::writeFileBelow(outside, "scene.csb",
                                    R"({"root": {"children": [{"name": "a"}]}})");
    testing_support::writePictureBelow(outside, "picture.png", 6, 4, 50);
    testing_support::writeFileBelow(outside, "sound.mp3", "ID3");
    // Comes after the files outside are written, so the links made here have something to point
    // to.
    const std::string asked = c.make(env, outside);
    const std::string extension = fs::path(asked).extension().string();
    if (extension == ".csb") {
        Node* root = env.engine().content().createNode(asked);
        EXPECT_EQ(root->children().size(), c.refused ? 0u : 1u);
    } else if (extension == ".png") {
        // Sprite::create gives a sprite either way, and a refused picture shows as a sprite
        // without a texture.
        EXPECT_EQ(Sprite::create(asked)->texture() != nullptr, !c.refused);
    } else {
        env.engine().audio().playEffect(asked);
        // Playing a sound returns nothing this test looks at, so the lookup is asked directly: a
        // refused name has an empty path. This is a second lookup of the same name, and still one
        // problem is expected below.
        EXPECT_EQ(env.engine().files().fullPathFor(asked).empty(), c.refused);
    }
    env.expectNoMissingContent(); // the file is there
    const auto problems = env.eventsNamed("content-problem");
    if (!c.refused) {
        EXPECT_TRUE(problems.empty()) << problems.front().field("problem");
        return;
    }
    // The lines below index the first problem, so the count has to be settled first.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field("file"), asked);
    EXPECT_EQ(problems[0].field("where"), "file");
    // `outside` contains "..", and the folders above it may be links, while the problem names the
    // resolved path. canonical() brings the expected path to that form. The slash ends the match
    // at the folder's name, so a neighbour whose name merely starts the same does not pass.
    const std::string real = fs::canonical(outside).string() + "/";
    EXPECT_EQ(problems[0].field("problem").rfind("resolves to " + real, 0), 0u)
        << problems[0].field("problem");
    EXPECT_NE(problems[0].field("problem").find("outside the content folder"), std::string::npos);
    // Asked for again, it stays refused and is not reported again.
    Sprite::create(asked);
    // With the cache cleared the name has to be looked up again. The name is also asked for as a
    // picture and as a scene, whatever its kind, so the report must be held back by name and not
    // by the kind of content.
    env.engine().content().clearCache();
    env.engine().content().createNode(asked);
    EXPECT_EQ(env.eventsNamed("content-problem").size(), 1u);
    EXPECT_TRUE(env.eventsNamed("missing").empty());
}

// Eight cases lead out and four stay in. They differ in where the link sits: on the file, on a
// folder above it, on a searched folder, or nowhere, with the path alone leading out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentLinks,
    ::testing::Values(
        LinkCase{"SceneLinkedOut",
                 [](TestEngine& env, const std::string& outside) {
                     // The target comes first and the link second. The link is inside the content
                     // folder under a harmless name, and just its target is outside.
                     fs::create_symlink(outside + "scene.csb", env.contentDir() + "room.csb");
                     return std::string("room.csb");
                 },
                 true},
        LinkCase{"SceneInALinkedOutFolder",
                 [](TestEngine& env, const std::string& outside) {
                     // The scene is an ordinary file here and the folder on the way to it is the
                     // link, so checking the file alone for being a link would miss it.
                     fs::create_directory_symlink(outside, env.contentDir() + "level9");
                     return std::string("level9/scene.csb");
                 },
                 true},
        LinkCase{"SearchedFolderLinkedOut",
                 [](TestEngine& env, const std::string& outside) {
                     // "scenes" is searched: its link out is no way out.
                     fs::create_directory_symlink(outside, env.contentDir() + "scenes");
                     return std::string("scene.csb");
                 },
                 true},
        LinkCase{"PictureInAFolderBelowALinkedOutFolder",
                 [](TestEngine& env, const std::string& outside) {
                     // The folder holding it is no link, one above it is.
                     testing_support::writePictureBelow(outside + "deep/", "picture.png", 6, 4, 50);
                     // "level9" is a real folder and "linked" inside it leads out, with one more
                     // ordinary folder below. The link is thus in the middle of the path, neither
                     // first nor last.
                     fs::create_directories(env.contentDir() + "level9");
                     fs::create_directory_symlink(outside, env.contentDir() + "level9/linked");
                     return std::string("level9/linked/deep/picture.png");
                 },
                 true},
        LinkCase{"FullPathOutsideThroughDotDot",
                 [](TestEngine& env, const std::string&) {
                     // No link is involved. The text of the path begins with the content folder,
                     // so comparing beginnings would accept it. It is refused once the ".." is
                     // resolved.
                     return env.contentDir() + "../outside/picture.png";
                 },
                 true},
        LinkCase{"PictureLinkedOut",
                 [](TestEngine& env, const std::string& outside) {
                     // The same as the linked scene, but through the way pictures are loaded.
                     fs::create_symlink(outside + "picture.png", env.contentDir() + "bg.png");
                     return std::string("bg.png");
                 },
                 true},
        LinkCase{"SoundLinkedOut",
                 [](TestEngine& env, const std::string& outside) {
                     // The folder has to exist before a link can be made in it. The sound is then
                     // asked for by its bare name and found through the search paths.
                     fs::create_directories(env.contentDir() + "sounds");
                     fs::create_symlink(outside + "sound.mp3", env.contentDir() + "sounds/tap.mp3");
                     return std::string("tap.mp3");
                 },
                 true},
        LinkCase{"FullPathOutside",
                 [](TestEngine&, const std::string& outside) {
                     // canonical() takes the ".." out, so this is a plain full path that never
                     // mentions the content folder.
                     return fs::canonical(outside).string() + "/picture.png";
                 },
                 true},
        LinkCase{"FullPathIntoTheContentThroughDotDot",
                 [](TestEngine& env, const std::string&) {
                     // Writing the picture also makes the "misc" folder, which must exist for
                     // "misc/.." to resolve. The path has ".." in it but ends inside the content,
                     // so it is where a path ends that counts, not how it is written.
                     env.writePicture("misc/a.png", 6, 4);
                     return env.contentDir() + "misc/../misc/a.png";
                 },
                 false},
        LinkCase{"LinkWithinThePack",
                 [](TestEngine& env, const std::string&) {
                     env.writeFile("level1/room.csb", R"({"root": {"children": [{"name": "a"}]}})");
                     fs::create_directories(env.contentDir() + "scenes");
                     // A relative target is read from the folder the link is in, so from "scenes"
                     // this leads to "level1/room.csb" inside the content.
                     fs::create_symlink("../level1/room.csb", env.contentDir() + "scenes/room.csb");
                     return std::string("room.csb");
                 },
                 false},
        LinkCase{"FolderLinkWithinThePack",
                 [](TestEngine& env, const std::string&) {
                     env.writePicture("level1/bg.png", 6, 4);
                     // Relative to the content folder, where the link is, so "level5" is another
                     // name for "level1".
                     fs::create_directory_symlink("level1", env.contentDir() + "level5");
                     return std::string("level5/bg.png");
                 },
                 false},
        LinkCase{"DownloadedPictureByFullPath",
                 [](TestEngine& env, const std::string&) {
                     // The writable folder is the other place content may come from. The picture
                     // lies outside the content folder and is used all the same.
                     testing_support::writePictureBelow(env.writableDir(), "moreapps0.png", 6, 4,
                                                        90);
                     return env.writableDir() + "moreapps0.png";
                 },
                 false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
