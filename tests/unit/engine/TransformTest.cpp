/*
 * Checks how points move between a node's own space and world space, and between the window frame
 * and the design area. Chains of nodes are built from a table, and a point goes through them both
 * ways against worked numbers. Separate tests cover layers, bounding boxes, a scale of zero and
 * the letterboxed view. World space has y pointing up, while frame points are measured from the
 * top left.
 */
#include "EngineFixture.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

using namespace engine;
using enginetest::EngineTest;

namespace {
// The tables fill the fields by position, so reordering them changes the cases. Rotations are in
// degrees, clockwise when positive.
struct NodeSetup {
    Vec2 position;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    float rotationX = 0, rotationY = 0;
    Vec2 anchor;
    Size size;
};

void apply(Node* n, const NodeSetup& s) {
    n->setPosition(s.position);
    n->setRotation(s.rotation);
    n->setScaleX(s.scaleX);
    n->setScaleY(s.scaleY);
    n->setRotationX(s.rotationX);
    n->setRotationY(s.rotationY);
    n->setAnchorPoint(s.anchor);
    n->setContentSize(s.size);
}

struct ChainCase {
    const char* name;
    std::vector<NodeSetup> chain;  // outermost first; the last node is the one converted from
    Vec2 local;
    Vec2 world;
};

const float kEps = 1e-3f;
}  // namespace

using TransformTest = EngineTest;

TEST_F(TransformTest, ConversionsThroughNestedTransforms) {
    // Scale applies first, then rotation, then position, from the innermost node outwards. In the
    // non-uniform case (2,1) is scaled to (2,3) and turned by -90 to (-3,2). With three levels,
    // (1,0) becomes 2 * 1 + 10 = 12 along x, and 90 clockwise turns that into (0,-12).
    const ChainCase cases[] = {
        {"translation", {{{100, 50}}, {{10, 20}}}, {0, 0}, {110, 70}},
        {"parent rotated 90 clockwise", {{{0, 0}, 90}, {{10, 0}}}, {0, 0}, {0, -10}},
        {"scales multiply", {{{100, 100}, 0, 2, 2}, {{10, 10}, 0, 0.5f, 0.5f}}, {4, 4}, {124, 124}},
        {"mirrored about y", {{{480, 0}, 0, 1, 1, 0, 180}, {{100, 50}}}, {0, 0}, {380, 50}},
        {"flipped about x", {{{0, 300}, 0, 1, 1, 180, 0}, {{10, 100}}}, {0, 0}, {10, 200}},
        {"anchor in the middle",
         {{{480, 320}, 0, 1, 1, 0, 0, {0.5f, 0.5f}, {200, 100}}, {{0, 0}}},
         {0, 0},
         {380, 270}},
        {"rotation about the anchor",
         {{{480, 320}, 180, 1, 1, 0, 0, {0.5f, 0.5f}, {200, 100}}, {{0, 0}}},
         {0, 0},
         {580, 370}},
        {"three levels", {{{0, 0}, 90}, {{10, 0}, 0, 2, 2}, {{1, 0}}}, {0, 0}, {0, -12}},
        {"non-uniform scale then rotation", {{{0, 0}, -90, 1, 3}, {{2, 1}}}, {0, 0}, {-3, 2}},
        {"mirror inside mirror", {{{100, 0}, 0, 1, 1, 0, 180}, {{10, 0}, 0, 1, 1, 0, 180}}, {5, 0}, {95, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        Node* parent = root;
        Node* leaf = nullptr;
        for (const auto& s : c.chain) {
            Node* n = Node::create();
            apply(n, s);
            parent->addChild(n);
            parent = leaf = n;
        }
        // The root sits at the origin, so world space is the root's space.
        Vec2 w = leaf->convertToWorldSpace(c.local);
        EXPECT_NEAR(w.x, c.world.x, kEps);
        EXPECT_NEAR(w.y, c.world.y, kEps);
        // Starts from the expected point, not from w, so the inverse is checked on its own.
        Vec2 back = leaf->convertToNodeSpace(c.world);
        EXPECT_NEAR(back.x, c.local.x, kEps);
        EXPECT_NEAR(back.y, c.local.y, kEps);
    }
}

TEST_F(TransformTest, LayersArePlacedByTheirBottomLeftButScaleAboutTheirCentre) {
    Layer* layer = Layer::create();
    Node* child = Node::create();
    child->setPosition(5, 5);
    layer->addChild(child);
    Vec2 w = child->convertToWorldSpace(Vec2());
    EXPECT_NEAR(w.x, 5, kEps);
    EXPECT_NEAR(w.y, 5, kEps);
    // The centre is (480,320), so x is 480 + 2 * (5 - 480) = -470 and y is 320 + 2 * (5 - 320) =
    // -310.
    layer->setScale(2);
    w = child->convertToWorldSpace(Vec2());
    EXPECT_NEAR(w.x, -470, kEps);
    EXPECT_NEAR(w.y, -310, kEps);
}

TEST_F(TransformTest, BoundingBoxAndAnchorRelativeConversions) {
    Node* n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 200);
    Rect r = n->boundingBox();
    EXPECT_NEAR(r.origin.x, 150, kEps);
    EXPECT_NEAR(r.origin.y, 175, kEps);
    // A quarter turn about the centre swaps the sides: a box of 50 by 100 around (200,200) starts
    // at (175,150).
    n->setRotation(90);
    r = n->boundingBox();
    EXPECT_NEAR(r.origin.x, 175, kEps);
    EXPECT_NEAR(r.origin.y, 150, kEps);
    EXPECT_NEAR(r.size.width, 50, kEps);
    EXPECT_NEAR(r.size.height, 100, kEps);
    n->setRotation(0);
    // Measured from the anchor point at (200,200) and not from the corner, hence (10,0).
    Vec2 ar = n->convertToNodeSpaceAR(Vec2(210, 200));
    EXPECT_NEAR(ar.x, 10, kEps);
    EXPECT_NEAR(ar.y, 0, kEps);
    Vec2 w = n->convertToWorldSpaceAR(Vec2(0, 0));
    EXPECT_NEAR(w.x, 200, kEps);
    EXPECT_NEAR(w.y, 200, kEps);
}

TEST_F(TransformTest, ZeroScaleDoesNotProduceNonsense) {
    Node* n = Node::create();
    // A zero scale has no inverse, and dividing by it would give infinity or NaN. Any finite
    // answer passes.
    n->setScale(0);
    n->setPosition(10, 10);
    Vec2 p = n->convertToNodeSpace(Vec2(50, 50));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

struct ViewCase {
    Size frame;
    float scale;
    Vec2 offset;
};

TEST_F(TransformTest, DesignResolutionIsShownWholeWithLetterbox) {
    // The smaller of the two ratios wins: 1920 / 960 = 2 but 1080 / 640 = 1.6875, so the picture
    // is 1620 wide and (1920 - 1620) / 2 = 150 is left on either side. The square frame is limited
    // by its width and gets its bars above and below.
    const ViewCase cases[] = {
        {{960, 640}, 1, {0, 0}},
        {{1920, 1080}, 1.6875f, {150, 0}},
        {{800, 800}, 800.f / 960.f, {0, (800 - 640 * 800.f / 960.f) / 2}},
        {{480, 320}, 0.5f, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame.width);
        director()->setFrameSize(c.frame.width, c.frame.height);
        director()->setDesignResolutionSize(960, 640, ResolutionPolicy::ShowAll);
        EXPECT_NEAR(director()->getViewScale(), c.scale, 1e-4);
        EXPECT_NEAR(director()->getViewOffset().x, c.offset.x, 1e-2);
        EXPECT_NEAR(director()->getViewOffset().y, c.offset.y, 1e-2);
        EXPECT_EQ(director()->getWinSize(), Size(960, 640));
        EXPECT_EQ(director()->getVisibleSize(), Size(960, 640));
        // Frame corners of the design area (top-left origin) map to the design corners.
        Vec2 bl = director()->convertFramePointToDesign(Vec2(c.offset.x, c.frame.height - c.offset.y));
        // Frame y grows downwards and design y upwards: at 1920 by 1080, (150,1080) becomes (0,0)
        // and (1770,0) becomes (960,640).
        Vec2 tr = director()->convertFramePointToDesign(Vec2(c.frame.width - c.offset.x, c.offset.y));
        EXPECT_NEAR(bl.x, 0, 1e-2);
        EXPECT_NEAR(bl.y, 0, 1e-2);
        EXPECT_NEAR(tr.x, 960, 1e-2);
        EXPECT_NEAR(tr.y, 640, 1e-2);
    }
}
