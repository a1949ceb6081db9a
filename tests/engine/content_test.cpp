#include "TestEngine.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"
#include "engine/Trace.h"
#include "engine/Widgets.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace engine;
using testing_support::TestEngine;

namespace {

bool anyLineContains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const auto& l) { return l.find(text) != std::string::npos; });
}

TEST(SceneFiles, BuildTheTreeTheyDescribe) {
    TestEngine env;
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
    auto* water = dynamic_cast<Sprite*>(root->getChildByName("water"));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->fileName(), "pic.png");
    EXPECT_EQ(water->contentSize(), (Size{40, 20}));
    EXPECT_EQ(water->opacity(), 200);
    EXPECT_EQ(water->localZOrder(), 3);
    EXPECT_EQ(water->tag(), 7);
    EXPECT_EQ(water->color(), (Color3B{255, 0, 0}));
    EXPECT_EQ(water->boundingBox(), (Rect{60, 40, 80, 20}));
    auto* bubbles = dynamic_cast<ParticleSystem*>(root->getChildByName("bubbles"));
    ASSERT_NE(bubbles, nullptr);
    EXPECT_DOUBLE_EQ(bubbles->config().emissionRate, 40);
    EXPECT_FALSE(bubbles->isVisible());
    EXPECT_NE(root->getChildByName("btns")->getChildByName("btn1"), nullptr);
    EXPECT_TRUE(env.eventsNamed("missing").empty());
}

TEST(SceneFiles, EachLoadGivesANewTree) {
    TestEngine env;
    env.writeFile("a.csb", R"({"root": {"children": [{"name": "x"}]}})");
    Node* first = env.engine().content().createNode("a.csb");
    Node* second = env.engine().content().createNode("a.csb");
    EXPECT_NE(first, second);
    EXPECT_NE(first->getChildByName("x"), second->getChildByName("x"));
}

struct BadContent {
    const char* name;
    const char* text;
    const char* expectedLog; // a part of the log line that says what is wrong and where
};

class BrokenSceneFiles : public ::testing::TestWithParam<BadContent> {};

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
    const char* name;
    const char* file;
    const char* text;
    const char* where;
    const char* problem; // the start of it
    // What the default looks like on the loaded root's first child ("a"), when there is one.
    std::function<void(Node*)> defaultKept;
};

void PrintTo(const ContentProblemCase& c, std::ostream* out) {
    *out << c.name;
}

class ContentProblems : public ::testing::TestWithParam<ContentProblemCase> {};

TEST_P(ContentProblems, AreReportedOnceWithThePlaceAndWhatWasExpected) {
    const ContentProblemCase& c = GetParam();
    TestEngine env;
    env.writeFile(c.file, c.text);
    ContentLoader& content = env.engine().content();
    for (int load = 0; load < 3; ++load) {
        Node* root = content.createNode(c.file);
        content.createTimeline(c.file);
        content.particleConfig(c.file);
        if (c.defaultKept && load == 0) {
            ASSERT_FALSE(root->children().empty());
            c.defaultKept(root->children().front().get());
        }
    }
    const auto problems = env.eventsNamed("content-problem");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field("file"), c.file);
    EXPECT_EQ(problems[0].field("where"), c.where);
    EXPECT_EQ(problems[0].field("problem").rfind(c.problem, 0), 0u) << problems[0].field("problem");
    EXPECT_TRUE(env.eventsNamed("missing").empty()) << "the file is there";
    const std::string line = contentProblemText(c.file, c.where, problems[0].field("problem"));
    const auto lines = env.logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
}

const auto kZeroSize = [](Node* a) {
    EXPECT_EQ(a->contentSize(), (Size{0, 0}));
};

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
                               EXPECT_EQ(a->localZOrder(), 0);
                           }},
        ContentProblemCase{"TagBelowTheIntRange", "a.csb",
                           R"({"root": {"children": [{"name": "a", "tag": -2147483649}]}})",
                           "root > \"a\"", "\"tag\" must be an integer from",
                           [](Node* a) {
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
    TestEngine env;
    env.writeFile("twice.csb", R"({"root": {"children": [
        {"name": "a", "positon": [1, 2]}, {"name": "a", "positon": [3, 4]},
        {"name": "b", "positon": [1, 2], "opacity": -1}]}})");
    env.engine().content().createNode("twice.csb");
    std::vector<std::string> reported;
    for (const auto& e : env.eventsNamed("content-problem"))
        reported.push_back(e.field("where") + ": " + e.field("problem"));
    EXPECT_EQ(reported,
              (std::vector<std::string>{
                  "root > \"a\": unknown key \"positon\"", "root > \"b\": unknown key \"positon\"",
                  "root > \"b\": \"opacity\" must be an integer from 0 to 255"}));
}

TEST(SceneFiles, AMissingFileIsReportedAndGivesAnEmptyTree) {
    TestEngine env;
    Node* root = env.engine().content().createNode("nowhere.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->children().empty());
    ASSERT_EQ(env.eventsNamed("missing").size(), 1u);
    EXPECT_EQ(env.eventsNamed("missing")[0].field("name"), "nowhere.csb");
}

TEST(SceneFiles, TimelineTracksNamingAbsentNodesAreReported) {
    TestEngine env;
    env.writeFile("t.csb", R"({"root": {}, "timeline": {"tracks": [
        {"node": "ghost", "property": "opacity", "keys": [{"frame": 0, "value": 1}]}]}})");
    Node* root = env.engine().content().createNode("t.csb");
    root->runAction(env.engine().content().createTimeline("t.csb"));
    ASSERT_EQ(env.eventsNamed("missing").size(), 1u);
    EXPECT_EQ(env.eventsNamed("missing")[0].field("what"), "timeline node");
}

TEST(Particles, ABurstStopsAfterItsDurationAndRestarts) {
    TestEngine env;
    env.writeFile("burst.plist", R"({"duration": 0.2, "emissionRate": 100, "life": 0.5})");
    Scene* scene = Scene::create();
    auto* burst = ParticleSystem::create("burst.plist");
    scene->addChild(burst);
    env.runScene(scene);
    env.frames(3);
    EXPECT_TRUE(burst->isActive());
    EXPECT_FALSE(burst->particles().empty());
    env.frames(5);
    EXPECT_FALSE(burst->isActive());
    env.advance(1);
    EXPECT_TRUE(burst->particles().empty()) << "particles in the air live out their life";
    burst->resetSystem();
    EXPECT_TRUE(burst->isActive());
    burst->stopSystem();
    EXPECT_FALSE(burst->isActive());
}

struct AbsurdParticleValue {
    const char* name;
    const char* text;
    const char* expectedLog;
    double ParticleConfig::*field; // keeps its default
};

class AbsurdParticleFiles : public ::testing::TestWithParam<AbsurdParticleValue> {};

TEST_P(AbsurdParticleFiles, AreRefusedWithTheFileAndTheFieldNamed) {
    TestEngine env;
    env.writeFile("p.plist", GetParam().text);
    const ParticleConfig config = env.engine().content().particleConfig("p.plist");
    EXPECT_TRUE(anyLineContains(env.logLines(), GetParam().expectedLog))
        << "no log line containing: " << GetParam().expectedLog;
    if (GetParam().field) {
        EXPECT_EQ(config.*(GetParam().field), ParticleConfig{}.*(GetParam().field));
    }
    EXPECT_EQ(config.maxParticles, ParticleConfig{}.maxParticles);
    EXPECT_EQ(config.gravity, ParticleConfig{}.gravity);
}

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

struct EmissionCase {
    const char* name;
    double rate;
    int maxParticles;
    int frames; // of a 30th of a second
    std::size_t expected;
};

class Emission : public ::testing::TestWithParam<EmissionCase> {};

// The emitter is given settings the loader would refuse: whatever the rate, a frame emits at
// most what fits.
TEST_P(Emission, NeverExceedsTheFreeCapacity) {
    TestEngine env;
    ParticleConfig config;
    config.emissionRate = GetParam().rate;
    config.maxParticles = GetParam().maxParticles;
    config.life = 60;
    Scene* scene = Scene::create();
    auto* system = ParticleSystem::createWithConfig(config);
    scene->addChild(system);
    env.runScene(scene);
    env.frames(GetParam().frames);
    EXPECT_EQ(system->particles().size(), GetParam().expected);
}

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

} // namespace
