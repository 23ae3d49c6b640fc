// Texture containers, sprite sheets and armature files: what is read, and that bad input fails
// softly (null or false, one log line).
#include <cstring>
#include <functional>

#include "RenderFixture.h"
#include "engine/armature/ArmatureData.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/SheetParser.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

using namespace engine;
using namespace rendertest;

namespace {

// A 4 by 2 picture, opaque red except for its second pixel. Pixels are four bytes each in row
// order, so bytes 4 to 7 are that pixel and the tests can address it as rgba[5] for green and
// rgba[7] for alpha.
RawImage sample() {
    RawImage img = solid(4, 2, Rgba{255, 0, 0, 255});
    // One half-transparent green pixel to see premultiplication undone.
    img.rgba[4] = 0;
    img.rgba[5] = 255;
    img.rgba[6] = 0;
    img.rgba[7] = 128;
    return img;
}

// A round trip: the sample is encoded, optionally wrapped, and decoded again through the same
// function. The decoder has to tell a wrapped file from a bare one by itself.
TEST(PvrCczTest, ReadsWhatThePackerWrites) {
    struct Case {
        const char* what;
        bool rgba4444;
        bool wrap;
        // Largest difference allowed per channel. Four bits give 16 levels, 255 / 15 = 17 apart,
        // so an alpha of 128 can come back as 119 or 136. Eight bits need room for rounding alone.
        int tolerance;
    } cases[] = {
        {"CCZ RGBA8888", false, true, 1}, {"CCZ RGBA4444", true, true, 17}, {"bare PVR", false, false, 1}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> pvr = encodePvr(sample(), c.rgba4444);
        const std::vector<std::uint8_t> file = c.wrap ? wrapCcz(pvr) : pvr;
        RawImage out;
        std::string why;
        ASSERT_TRUE(decodePvrCcz(file.data(), file.size(), out, &why)) << c.what << ": " << why;
        EXPECT_EQ(out.width, 4) << c.what;
        EXPECT_EQ(out.height, 2) << c.what;
        EXPECT_NEAR(out.rgba[0], 255, c.tolerance) << c.what;
        // Premultiplied, this green is stored as 255 * 128 / 255 = 128, and dividing by the alpha
        // gives 255 again. The division enlarges rounding errors, hence the extra 2.
        EXPECT_NEAR(out.rgba[5], 255, c.tolerance + 2) << c.what << ": straight alpha again";
        EXPECT_NEAR(out.rgba[7], 128, c.tolerance) << c.what;
    }
}

// Each case starts from a file that decodes and damages one thing, so the refusal can be put down
// to that change. Damage inside the PVR is done before wrapping, which leaves the outer container
// valid and makes the inner checks do the work.
TEST(PvrCczTest, RefusesBrokenFiles) {
    const std::vector<std::uint8_t> good = wrapCcz(encodePvr(sample(), false));
    // Returns a changed copy; good itself stays intact for the other cases.
    auto with = [&](std::size_t at, std::uint8_t v) {
        std::vector<std::uint8_t> b = good;
        b[at] = v;
        return b;
    };
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<std::uint8_t> pvrShort = encodePvr(sample(), false);
    // Three bytes of the last pixel are missing, but the wrapper is made from the shortened data
    // and its length agrees. The shortage shows when the size in the PVR header is compared with
    // the bytes present.
    pvrShort.resize(pvrShort.size() - 3);
    std::vector<std::uint8_t> hugeClaim = good;
    // Byte 12 is the highest byte of a big-endian length, so the claim becomes at least
    // 0x7f000000, over two billion bytes. It has to be refused and not used as a buffer size.
    hugeClaim[12] = 0x7f;  // uncompressed length far beyond any texture
    std::vector<std::uint8_t> shortClaim = good;
    // Byte 15 is the lowest byte of the same length. A decoder that stopped when its buffer was
    // full would take this file as good.
    shortClaim[15] = static_cast<std::uint8_t>(shortClaim[15] - 1);  // the stream holds one byte more
    std::vector<std::uint8_t> hugePvr = encodePvr(sample(), false);
    // The PVR header is little-endian, so byte 27 is the highest byte of the height, the reverse
    // of the wrapper's order.
    hugePvr[27] = 0x7f;  // height of billions
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"bad magic", with(0, 'X')},
        {"unknown compression", with(5, 1)},
        {"truncated zlib", truncated},
        {"length claim too big", hugeClaim},
        {"length claim one short of the stream", shortClaim},
        {"pixels truncated", wrapCcz(pvrShort)},
        {"size beyond limits", wrapCcz(hugePvr)},
        {"unknown pixel format", wrapCcz([] {
             auto p = encodePvr(sample(), false);
             // Byte 12 of the unwrapped data lies in the pixel format field, not in the length
             // that the same offset means in the wrapper.
             p[12] = 5;
             return p;
         }())},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so the check for an empty picture shows that this failure left
        // nothing half filled.
        RawImage out;
        // For the empty case data() may be a null pointer with a size of 0, which the decoder must
        // accept. The reason string is left out here, so that argument is optional.
        EXPECT_FALSE(decodePvrCcz(c.bytes.data(), c.bytes.size(), out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(PvrCczTest, GreyCopyUsesTheLuminanceWeights) {
    const std::uint8_t in[8] = {255, 0, 0, 200, 10, 200, 30, 255};
    std::uint8_t out[8];
    // The count is in pixels, not bytes: 2 pixels are 8 bytes in and 8 bytes out.
    makeGrey(in, 2, out);
    EXPECT_EQ(out[0], 76);  // 0.299 * 255
    EXPECT_EQ(out[1], 76);
    EXPECT_EQ(out[3], 200);  // alpha kept
    // 2.99 + 117.4 + 3.42 + 0.5 = 124.31, so 124. The added half turns the cut of the cast into
    // rounding.
    EXPECT_EQ(out[4], static_cast<std::uint8_t>(0.299 * 10 + 0.587 * 200 + 0.114 * 30 + 0.5));
}

// Three layouts of the same information: the helper's usual one, one with separate number keys for
// each value, and one with renamed keys and rectangles written as strings. They must all end up in
// the same SheetDesc fields.
TEST(SheetParserTest, ReadsFramesOfEveryFormat) {
    const std::string v2 =
        sheetPlist({{"a.png", 2, 4, 10, 20, false}, {"b.png", 20, 0, 8, 6, true}}, "t.png", 64, 64);
    const std::string v0 =
        "<plist><dict><key>frames</key><dict><key>c.png</key><dict><key>x</key><integer>1</integer>"
        "<key>y</key><integer>2</integer><key>width</key><integer>3</integer><key>height</key><integer>4</"
        "integer>"
        "<key>offsetX</key><real>0.5</real><key>offsetY</key><real>-1</real>"
        "<key>originalWidth</key><integer>5</integer><key>originalHeight</key><integer>6</integer>"
        "</dict></dict><key>metadata</key><dict><key>format</key><integer>0</integer></dict></dict></plist>";
    const std::string v3 =
        "<plist><dict><key>frames</key><dict><key>d.png</key><dict>"
        "<key>textureRect</key><string>{{7,8},{9,10}}</string><key>spriteOffset</key><string>{1,2}</string>"
        "<key>spriteSourceSize</key><string>{11,12}</string><key>textureRotated</key><true/>"
        "</dict></dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
        "<key>textureFileName</key><string>x.pvr.ccz</string></dict></dict></plist>";
    // Reused for the three sheets on purpose: after the two frames of the first, a count of 1
    // shows that parsing replaces the old frames instead of adding to them.
    SheetDesc d;
    ASSERT_TRUE(parseSpriteSheet(v2.data(), v2.size(), d));
    ASSERT_EQ(d.frames.size(), 2u);
    EXPECT_EQ(d.textureFileName, "t.png");
    EXPECT_EQ(d.frames[1].name, "b.png");
    EXPECT_TRUE(d.frames[1].rotated);
    // A rotated frame keeps the width and height as written, 8 by 6; they are not swapped.
    EXPECT_FLOAT_EQ(d.frames[1].w, 8);
    ASSERT_TRUE(parseSpriteSheet(v0.data(), v0.size(), d));
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_FLOAT_EQ(d.frames[0].offsetX, 0.5f);
    EXPECT_FLOAT_EQ(d.frames[0].originalH, 6);
    ASSERT_TRUE(parseSpriteSheet(v3.data(), v3.size(), d));
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_TRUE(d.frames[0].rotated);
    // From the first pair of {{7,8},{9,10}}; the 11 below comes from the source size, not from the
    // rectangle's width of 9.
    EXPECT_FLOAT_EQ(d.frames[0].x, 7);
    EXPECT_FLOAT_EQ(d.frames[0].originalW, 11);
    EXPECT_EQ(d.textureFileName, "x.pvr.ccz");
}

TEST(SheetParserTest, RefusesWhatIsNotASheetAndSkipsUnusableFrames) {
    // The inputs go wrong at different depths: no XML, a root that is not a dictionary, frames
    // that are not a dictionary, and a well-formed sheet with a format number that is not
    // supported.
    for (const char* bad :
         {"", "not xml", "<plist><array/></plist>", "<plist><dict><key>frames</key><string/></dict></plist>",
          "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key>"
          "<integer>9</integer></dict></dict></plist>"}) {
        SheetDesc d;
        EXPECT_FALSE(parseSpriteSheet(bad, std::strlen(bad), d)) << bad;
    }
    // One bad frame must not cost the whole sheet. A negative origin, a width of zero and a
    // coordinate that is not a number are dropped one by one. There is no metadata either, so a
    // sheet without a format number is still read.
    const std::string odd =
        "<plist><dict><key>frames</key><dict>"
        "<key>neg.png</key><dict><key>frame</key><string>{{-1,0},{4,4}}</string></dict>"
        "<key>zero.png</key><dict><key>frame</key><string>{{0,0},{0,4}}</string></dict>"
        "<key>nan.png</key><dict><key>frame</key><string>{{nan,0},{4,4}}</string></dict>"
        "<key>ok.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>"
        "</dict></dict></plist>";
    SheetDesc d;
    ASSERT_TRUE(parseSpriteSheet(odd.data(), odd.size(), d));
    ASSERT_EQ(d.frames.size(), 1u);
    EXPECT_EQ(d.frames[0].name, "ok.png");
    EXPECT_FLOAT_EQ(d.frames[0].originalW, 4);  // no source size: the frame's own
}

using FrameCacheTest = RenderTest;

TEST_F(FrameCacheTest, SheetsLoadWithTheirTextureAndMissingThingsFailSoftly) {
    ASSERT_TRUE(writePng(dir() + "tex.png", solid(32, 32, Rgba{1, 2, 3, 255})));
    // The second frame starts at 20 and is 16 wide, so it would end at 36 in a texture of 32. The
    // sheet still counts as loaded, without that frame.
    ASSERT_TRUE(writeFile(dir() + "s.plist",
                          sheetPlist({{"f.png", 0, 0, 16, 16, false}, {"outside.png", 20, 20, 16, 16, false}},
                                     "tex.png", 32, 32)));
    ASSERT_TRUE(writeFile(dir() + "broken.plist", std::string("<plist>")));
    ASSERT_TRUE(writeFile(dir() + "notapicture.png", std::string("hello")));
    SpriteFrameCache* c = SpriteFrameCache::getInstance();
    // No texture is named in the call, so the name inside the sheet, "tex.png", is used.
    EXPECT_TRUE(c->addSpriteFramesWithFile("s.plist"));
    ASSERT_NE(c->getSpriteFrameByName("f.png"), nullptr);
    EXPECT_EQ(c->getSpriteFrameByName("f.png")->getTexture()->getPixelsWide(), 32);
    EXPECT_EQ(c->getSpriteFrameByName("outside.png"), nullptr) << "a frame outside its texture is skipped";
    EXPECT_EQ(c->getSpriteFrameByName("nothing.png"), nullptr);

    struct Case {
        const char* what;
        // Gives true if something was loaded, so false is the expected result for each case.
        std::function<bool()> load;
    } cases[] = {
        {"missing sheet", [&] { return c->addSpriteFramesWithFile("none.plist"); }},
        {"broken sheet", [&] { return c->addSpriteFramesWithFile("broken.plist", "tex.png"); }},
        {"missing texture", [&] { return c->addSpriteFramesWithFile("s2.plist", "none.png"); }},
        {"undecodable texture", [&] { return c->addSpriteFramesWithFile("s3.plist", "notapicture.png"); }},
        {"missing picture", [&] { return Sprite::create("none.png") != nullptr; }},
        {"undecodable picture", [&] { return Sprite::create("notapicture.png") != nullptr; }},
        {"missing frame", [&] { return Sprite::createWithSpriteFrameName("none.png") != nullptr; }},
        {"missing armature",
         [&] { return ArmatureDataManager::getInstance()->addArmatureFileInfo("", "", "a.json"); }},
        {"unknown armature", [&] { return Armature::create("nobody") != nullptr; }},
    };
    for (const Case& k : cases) {
        // Cleared per case, because the count below must be exactly 1: a failure with no line
        // would go unseen, and several lines for one failure would flood the log.
        logs.clear();
        EXPECT_FALSE(k.load()) << k.what;
        EXPECT_EQ(logs.size(), 1u) << k.what;
    }
}

TEST(ArmatureDataTest, RequiredKeysAndInterpolation) {
    // Valid text that already holds two oddities: an unknown key, "extra", which is ignored, and a
    // track whose keys are out of order, frame 10 before frame 0. The broken variants below are
    // made from it by one replacement each.
    const std::string good = R"({"armature":"a","fps":30,"extra":1,
      "bones":[{"name":"1","parent":"","x":0,"y":0,"rotation":0,"scaleX":1,"scaleY":1,"z":0,"display":""},
               {"name":"2","parent":"1","x":5,"y":0,"rotation":10,"scaleX":1,"scaleY":2,"z":3,"display":"x.png"}],
      "movements":[{"name":"m","duration":10,"loop":false,"tracks":{"2":[
         {"frame":10,"x":10,"y":0,"rotation":90,"scaleX":1,"scaleY":1},
         {"frame":0,"x":0,"y":0,"rotation":0,"scaleX":1,"scaleY":1}]}}]})";
    ArmatureData a;
    std::string why;
    ASSERT_TRUE(parseArmatureJson(good.data(), good.size(), a, &why)) << why;
    // Parents are given by name in the file and resolved to positions in the bone list; bone "1"
    // is at index 0.
    EXPECT_EQ(a.bones[1].parentIndex, 0);
    EXPECT_EQ(a.bones[1].z, 3);
    BonePose p;
    // Arguments are bone index and frame. Frame 5 is halfway between the keys at 0 and 10, so x is
    // 5 and the rotation 45. Unsorted keys would not bracket the frame.
    ASSERT_TRUE(a.movements[0].sample(1, 5, p));  // keys were sorted
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.rotation, 45);
    EXPECT_FALSE(a.movements[0].sample(0, 5, p)) << "no track: rest pose";

    struct Case {
        const char* what;
        // Text to look for in the valid JSON and what to put in its place; an empty replacement
        // removes the key.
        std::string from, to;
    } broken[] = {
        {"no name", "\"armature\":\"a\",", ""},
        {"no fps", "\"fps\":30,", ""},
        {"fps zero", "\"fps\":30", "\"fps\":0"},
        {"bone without z", ",\"z\":3", ""},
        {"parent after child", "\"parent\":\"1\"", "\"parent\":\"3\""},
        {"repeated bone", "\"name\":\"2\"", "\"name\":\"1\""},
        {"no loop flag", "\"loop\":false,", ""},
        {"key without rotation", "\"rotation\":90,", ""},
        {"unknown bone track", "\"tracks\":{\"2\"", "\"tracks\":{\"9\""},
        {"not json", "{", "["},
    };
    for (const Case& c : broken) {
        std::string text = good;
        // Finds the first occurrence and changes just that one, so a pattern has to be long enough
        // to hit the intended place.
        const auto at = text.find(c.from);
        // Without this check a pattern that no longer matches, say after an edit to the valid
        // text, would stop the test with an exception from replace instead of naming the case.
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        ArmatureData out;
        EXPECT_FALSE(parseArmatureJson(text.data(), text.size(), out)) << c.what;
    }
}

}  // namespace
