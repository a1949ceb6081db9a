// SPDX-License-Identifier: MIT
#include "TestEngine.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

using namespace engine;
using testing_support::TestEngine;
namespace fs = std::filesystem;

namespace {

// Compares corner and size with a tolerance of 1e-3, because rotated and scaled boxes come out of
// float arithmetic and need not be exact.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.minX(), x, 1e-3);
    EXPECT_NEAR(r.minY(), y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

struct BoxCase {
    // Becomes part of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    Vec2 anchor;
    float scaleX, scaleY, rotation;
    Rect expected; // of a 100 x 50 node at (200, 300)
};

class BoundingBoxes : public ::testing::TestWithParam<BoxCase> {
protected:
    TestEngine env;
};

TEST_P(BoundingBoxes, FollowAnchorScaleAndRotation) {
    const BoxCase& c = GetParam();
    Node* n = Node::create();
    n->setContentSize({100, 50});
    n->setPosition(200, 300);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotation(c.rotation);
    expectRect(n->boundingBox(), c.expected.minX(), c.expected.minY(), c.expected.size.width,
               c.expected.size.height);
}

// The anchor is the point of the node that lands on its position. Centred, the 100 x 50 box starts
// at (200 - 50, 300 - 25) = (150, 275); scaled by (2, 0.5) it is 200 x 25 and starts at (100,
// 287.5). A negative scale flips the box to the other side of the anchor, yet its width stays
// positive.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundingBoxes,
    ::testing::Values(
        BoxCase{"LowerLeftAnchor", {0, 0}, 1, 1, 0, {200, 300, 100, 50}},
        BoxCase{"CentreAnchor", {0.5f, 0.5f}, 1, 1, 0, {150, 275, 100, 50}},
        BoxCase{"ScaledAroundTheAnchor", {0.5f, 0.5f}, 2, 0.5f, 0, {100, 287.5f, 200, 25}},
        BoxCase{"MirroredByNegativeScale", {0, 0}, -1, 1, 0, {100, 300, 100, 50}},
        // Clockwise quarter turn about the centre: the box stands upright.
        BoxCase{"QuarterTurn", {0.5f, 0.5f}, 1, 1, 90, {175, 250, 50, 100}},
        // Clockwise about the lower-left corner: the box hangs below the position.
        BoxCase{"QuarterTurnAboutTheCorner", {0, 0}, 1, 1, 90, {200, 200, 50, 100}},
        BoxCase{"ScaledToNothing", {0.5f, 0.5f}, 0, 0, 0, {200, 300, 0, 0}}),
    [](const auto& boxInfo) { return std::string(boxInfo.param.name); });

// World boxes to the last bit: each product and sum rounded on its own, as on x86-64. A build
// that fuses a * b + c into one multiply-add (GCC's default on ARM64; the top CMakeLists.txt
// turns it off) misses every one of these by a bit or so, and the runner's tree dumps differ
// from x86-64's.
struct ExactBoxCase {
    float parentRotation, rotation;
    Rect expected; // of a 131 x 95 child turned in a turned and scaled parent
};

void PrintTo(const ExactBoxCase& c, std::ostream* out) {
    *out << "a child turned " << c.rotation << " in a parent turned " << c.parentRotation;
}

class ExactWorldBoxes : public ::testing::TestWithParam<ExactBoxCase> {
protected:
    TestEngine env;
};

TEST_P(ExactWorldBoxes, AreTheSameFloatsOnEveryProcessor) {
    const ExactBoxCase& c = GetParam();
    Node* parent = Node::create();
    parent->setPosition(480, 320);
    parent->setScale(0.8f, 1.25f);
    parent->setRotation(c.parentRotation);
    Node* child = Node::create();
    child->setContentSize({131, 95});
    child->setAnchorPoint({0.3f, 0.7f});
    child->setPosition(112.5f, -40.25f);
    child->setScale(0.9f, 1.1f);
    child->setRotation(c.rotation);
    parent->addChild(child);
    const Rect r = child->worldBoundingBox();
    EXPECT_EQ(r.origin.x, c.expected.origin.x);
    EXPECT_EQ(r.origin.y, c.expected.origin.y);
    EXPECT_EQ(r.size.width, c.expected.size.width);
    EXPECT_EQ(r.size.height, c.expected.size.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExactWorldBoxes,
    ::testing::Values(
        ExactBoxCase{0, 300, {534.13208f, 185.679596f, 119.559692f, 192.942993f}},
        ExactBoxCase{15, 37, {486.051392f, 113.069786f, 125.403137f, 192.911957f}},
        ExactBoxCase{15, -70.25f, {514.532593f, 166.288483f, 131.262878f, 188.731171f}},
        ExactBoxCase{200, 145, {379.642578f, 300.293518f, 109.976624f, 169.956635f}},
        ExactBoxCase{200, -70.25f, {317.274078f, 293.935425f, 136.230652f, 187.829163f}}));

TEST(Spaces, PointsConvertThroughEveryAncestor) {
    TestEngine env;
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    Node* child = Node::create();
    child->setPosition(10, 20);
    child->setRotation(90);
    parent->addChild(child);
    // (1, 0) in the child: turned clockwise to (0, -1), then into the parent at (10, 19),
    // then scaled and moved into the world.
    const Vec2 world = child->convertToWorldSpace({1, 0});
    // The parent doubles (10, 19) to (20, 38) and then adds its own position (100, 100).
    EXPECT_NEAR(world.x, 120, 1e-3);
    EXPECT_NEAR(world.y, 138, 1e-3);
    const Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 1, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
    child->setContentSize({10, 10});
    child->setAnchorPoint({0, 0});
    // Turned clockwise, the 10 x 10 square covers (10, 10) to (20, 20) in the parent. Doubled and
    // moved by 100 that is (120, 120) to (140, 140).
    expectRect(child->worldBoundingBox(), 120, 120, 20, 20);
}

TEST(Spaces, LayersIgnoreTheirAnchor) {
    TestEngine env;
    Layer* layer = Layer::create();
    layer->setPosition(10, 10);
    // Had a centre anchor counted, the 960 x 640 box would start at (-470, -310) instead of at the
    // position.
    expectRect(layer->boundingBox(), 10, 10, 960, 640);
}

TEST(Tree, ChildrenLookedUpByNameReportWhatIsMissing) {
    TestEngine env;
    Node* root = Node::create();
    root->setName("root");
    root->addChild(Node::create(), 0, std::string("a"));
    EXPECT_NE(root->getChildByName("a"), nullptr);
    EXPECT_EQ(root->getChildByName("b"), nullptr);
    // Only the failed lookup of "b" is reported; finding "a" adds no event, hence exactly one.
    const auto missing = env.eventsNamed("missing");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].field("what"), "node");
    EXPECT_EQ(missing[0].field("name"), "root/b");
}

TEST(Tree, AChildWithAParentIsNotAddedTwice) {
    TestEngine env;
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(c);
    // The second addChild is refused: c keeps its first parent and b stays empty.
    b->addChild(c);
    EXPECT_EQ(c->parent(), a);
    EXPECT_TRUE(b->children().empty());
}

TEST(Sprites, AMissingOrBrokenPictureKeepsTheOldOne) {
    TestEngine env;
    env.writePicture("good.png", 30, 20);
    env.writeFile("broken.png", "not a picture");
    Sprite* s = Sprite::create("good.png");
    EXPECT_EQ(s->contentSize(), (Size{30, 20}));
    EXPECT_FALSE(s->setTexture("absent.png"));
    EXPECT_FALSE(s->setTexture("broken.png"));
    EXPECT_EQ(s->fileName(), "good.png");
    EXPECT_EQ(s->contentSize(), (Size{30, 20}));
    // The absent one is missing; the broken one is there, and refused as a content problem.
    const auto missing = env.eventsNamed("missing");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].field("name"), "absent.png");
    const auto problems = env.eventsNamed("content-problem");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].field("file"), "broken.png");
    EXPECT_EQ(problems[0].field("where"), "picture header");
    EXPECT_EQ(problems[0].field("problem").rfind("not a PNG file (expected a PNG picture", 0), 0u)
        << problems[0].field("problem");
}

// A refused picture is reported once however often screens ask for it, the texture cache
// emptied between them as each screen does.
TEST(Sprites, ARefusedPictureIsReportedOnce) {
    TestEngine env;
    env.writeFile("broken.png", "not a picture");
    for (int screen = 0; screen < 3; ++screen) {
        EXPECT_FALSE(Sprite::create("broken.png")->texture());
        EXPECT_FALSE(Sprite::create("broken.png")->texture());
        env.engine().textures().removeAllTextures();
    }
    EXPECT_EQ(env.eventsNamed("content-problem").size(), 1u);
    EXPECT_TRUE(env.eventsNamed("missing").empty());
    // Replaced on disk and forgotten (as a download is), it is read and reported again.
    const std::string path = env.contentDir() + "broken.png";
    env.writeFile("broken.png", "still not a picture");
    env.engine().textures().forget(path);
    EXPECT_FALSE(Sprite::create("broken.png")->texture());
    EXPECT_EQ(env.eventsNamed("content-problem").size(), 2u);
}

// Loading reads a picture's header only; its pixels are decoded when first asked for, once.
TEST(Sprites, PixelsAreDecodedWhenFirstAskedFor) {
    struct Case {
        const char* name;
        bool beforeLoading; // the change happens before the sprite loads the file, else after
        std::function<void(TestEngine&, const std::string& path)> change;
        const char* complaint; // nullptr when the pixels decode
    };
    // Cutting the file to 40 bytes leaves the PNG signature and header chunk whole, as they take
    // 33 bytes, so loading still works and only decoding fails. The other changes come after
    // loading, since they would otherwise alter the load itself.
    const Case cases[] = {
        {"as written", false, [](TestEngine&, const std::string&) {}, nullptr},
        {"pixels cut off", true,
         [](TestEngine&, const std::string& path) { fs::resize_file(path, 40); },
         "truncated PNG file"},
        {"replaced by another size", false,
         [](TestEngine& env, const std::string&) { env.writePicture("p.png", 40, 10); },
         "now 40 x 10, was 30 x 20 when loaded"},
        {"removed", false, [](TestEngine&, const std::string& path) { fs::remove(path); },
         "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine env;
        env.writePicture("p.png", 30, 20);
        const std::string path = env.contentDir() + "p.png";
        if (c.beforeLoading)
            c.change(env, path);
        Sprite* sprite = Sprite::create("p.png");
        ASSERT_TRUE(sprite->texture()) << "the header alone gives the sprite its size";
        EXPECT_EQ(sprite->contentSize(), (Size{30, 20}));
        if (!c.beforeLoading)
            c.change(env, path);
        // Drops what loading logged, so the line counts below concern decoding alone.
        env.clearEvents();

        const Texture& texture = *sprite->texture();
        const Image* first = texture.pixels();
        // When decoding fails both pointers are null and prove nothing; there the single log line
        // shows that the attempt was not repeated.
        EXPECT_EQ(texture.pixels(), first) << "decoded once";
        const std::vector<std::string> lines = env.logLines();
        if (!c.complaint) {
            ASSERT_TRUE(first);
            EXPECT_EQ(first->width, 30);
            EXPECT_EQ(first->height, 20);
            EXPECT_EQ(first->rgba, std::vector<std::uint8_t>(30 * 20 * 4, 200));
            EXPECT_TRUE(lines.empty());
        } else {
            EXPECT_FALSE(first);
            ASSERT_EQ(lines.size(), 1u) << "one line however often it is asked for";
            EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(c.complaint), std::string::npos) << lines[0];
        }
    }
}

// A picture larger than the screen can show keeps its size in points, so the layout stays, and
// is drawn from at most kMaxTexturePixels, the sides past it reduced once when decoded. The
// header alone still sizes the sprite: nothing is decoded until a backend asks.
TEST(Sprites, PicturesPastTheScreenAreDrawnFromFewerPixels) {
    struct Case {
        int width, height;             // of the file
        int pixelsWidth, pixelsHeight; // drawn from
    };
    const Case cases[] = {
        {2400, 1600, 1920, 1280},
        {3000, 200, 1920, 200},
        {200, 1500, 200, 1280},
        {1920, 1280, 1920, 1280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TestEngine env;
        // Red on the left half, blue on the right: the reduction keeps where each is.
        Image picture{c.width, c.height, {}};
        picture.rgba.reserve(std::size_t(c.width) * c.height * 4);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                picture.rgba.insert(picture.rgba.end(),
                                    {std::uint8_t(x < c.width / 2 ? 220 : 0), 0,
                                     std::uint8_t(x < c.width / 2 ? 0 : 220), 255});
        ASSERT_TRUE(writePngFile(env.contentDir() + "bg.png", picture));
        Sprite* sprite = Sprite::create("bg.png");
        ASSERT_TRUE(sprite->texture());
        EXPECT_EQ(sprite->contentSize(), (Size{float(c.width), float(c.height)}));
        const Texture& texture = *sprite->texture();
        EXPECT_EQ(texture.pixelSize.width, c.pixelsWidth);
        EXPECT_EQ(texture.pixelSize.height, c.pixelsHeight);
        const Image* pixels = texture.pixels();
        ASSERT_TRUE(pixels);
        ASSERT_EQ(pixels->width, c.pixelsWidth);
        ASSERT_EQ(pixels->height, c.pixelsHeight);
        auto at = [&](int x, int y) {
            const std::uint8_t* p = pixels->rgba.data() + (std::size_t(y) * pixels->width + x) * 4;
            return std::vector<std::uint8_t>(p, p + 4);
        };
        const int lastRow = pixels->height - 1, lastColumn = pixels->width - 1;
        EXPECT_EQ(at(0, 0), (std::vector<std::uint8_t>{220, 0, 0, 255}));
        EXPECT_EQ(at(pixels->width / 2 - 1, lastRow), (std::vector<std::uint8_t>{220, 0, 0, 255}));
        EXPECT_EQ(at(pixels->width / 2, 0), (std::vector<std::uint8_t>{0, 0, 220, 255}));
        EXPECT_EQ(at(lastColumn, lastRow), (std::vector<std::uint8_t>{0, 0, 220, 255}));
        EXPECT_TRUE(env.eventsNamed("content-problem").empty());
    }
}

// Screens empty the texture cache as they go; a picture loaded again after that is not read
// again (its header is known), until it is forgotten.
TEST(Sprites, APictureLoadedAgainIsNotReadAgain) {
    TestEngine env;
    env.writePicture("a.png", 5, 5);
    EXPECT_EQ(Sprite::create("a.png")->contentSize(), (Size{5, 5}));
    env.engine().textures().removeAllTextures();
    env.writePicture("a.png", 9, 4);
    EXPECT_EQ(Sprite::create("a.png")->contentSize(), (Size{5, 5}));
    env.engine().textures().forget(env.contentDir() + "a.png");
    EXPECT_EQ(Sprite::create("a.png")->contentSize(), (Size{9, 4}));
}

TEST(Sprites, SearchPathsAreTriedInOrderAndTheCacheCanBeEmptied) {
    TestEngine env;
    env.writePicture("misc/a.png", 5, 5);
    env.writePicture("scenes/a.png", 7, 7);
    env.engine().files().addSearchPath("scenes");
    env.engine().files().addSearchPath("misc");
    // Both folders hold an a.png; "scenes" was added first, so its 7 x 7 picture wins.
    EXPECT_EQ(Sprite::create("a.png")->contentSize(), (Size{7, 7}));
    EXPECT_EQ(env.engine().textures().size(), 1u);
    Sprite* full = Sprite::create(env.contentDir() + "misc/a.png");
    EXPECT_EQ(full->contentSize(), (Size{5, 5}));
    env.engine().textures().removeAllTextures();
    EXPECT_EQ(env.engine().textures().size(), 0u);
    // The sprite created earlier keeps its size although the cache no longer lists its texture.
    EXPECT_EQ(full->contentSize(), (Size{5, 5}));
}

// Emptying the cache as a screen is left must not make the next screen decode again what both
// show: a picture still shown comes back as the same picture (its backend copy kept); one no
// longer shown is freed and read afresh.
TEST(Sprites, APictureStillShownAfterTheCacheIsEmptiedIsTheSamePictureAgain) {
    TestEngine env;
    env.writePicture("misc/shared.png", 4, 4);
    env.writePicture("misc/gone.png", 3, 3);
    env.engine().files().addSearchPath("misc");
    RefPtr<Sprite> leaving(Sprite::create("shared.png"));
    const Texture* shared = leaving->texture().get();
    std::weak_ptr<const Texture> gone = Sprite::create("gone.png")->texture();
    env.frames(1); // the autoreleased sprite showing gone.png is freed
    env.engine().textures().removeAllTextures();
    EXPECT_TRUE(gone.expired()) << "a picture no sprite shows is freed with the cache";
    EXPECT_EQ(env.engine().textures().size(), 0u);
    Sprite* arriving = Sprite::create("shared.png");
    EXPECT_EQ(arriving->texture().get(), shared);
    EXPECT_EQ(env.engine().textures().size(), 1u);
    // Forgotten on purpose (a file replaced on disk): read again, even while shown.
    env.engine().textures().removeAllTextures();
    env.engine().textures().forget(env.contentDir() + "misc/shared.png");
    EXPECT_NE(Sprite::create("shared.png")->texture().get(), shared);
}

} // namespace

namespace {

TEST(WeakRefs, TurnNullWhenTheirObjectIsFreed) {
    TestEngine env;
    WeakRef<Node> weak;
    {
        // The inner block ends the only strong reference left after the frame, which is what frees
        // the node.
        RefPtr<Node> node(Node::create());
        weak = node.get();
        env.frames(1); // the autorelease pool lets go; the RefPtr still holds it
        EXPECT_EQ(weak.get(), node.get());
    }
    EXPECT_EQ(weak.get(), nullptr);
}

} // namespace
