// Frame writer and reader: the byte-exact layout, splits of the stream, the body operations and the
// faults that must close the connection.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "NP_Client.pb.h"
#include "protocol/FrameCodec.h"

using nettest::AssertCapture;
using nettest::frameBytes;
using nettest::initServerToClient;

namespace {

struct Got {
    int code;
    std::string body;
};

// Appends `stream` in the given pieces and, after each piece, reads every complete frame.
std::vector<Got> readInPieces(CExternalReader& r, const std::string& stream,
                              const std::vector<std::size_t>& cuts) {
    std::vector<Got> got;
    std::size_t pos = 0;
    // Cuts are ascending offsets inside the stream, and its end is added as the last one: a cut at
    // 4 in 10 bytes gives bytes 0-3 and 4-9. An offset out of order would make `end - pos` wrap.
    std::vector<std::size_t> ends = cuts;
    ends.push_back(stream.size());
    for (std::size_t end : ends) {
        EXPECT_TRUE(r.AppendBuffer(stream.data() + pos, end - pos));
        pos = end;
        // ReadHead returns false both for an incomplete frame and for a broken stream, so a fault
        // shows up here as missing frames or as a refused append on the next piece.
        while (r.GetBufferSize() > 0 && r.ReadHead()) {
            Got g{r.GetMsgCode(), std::string()};
            EXPECT_TRUE(r.ReadBody(g.body));
            got.push_back(g);
        }
    }
    return got;
}

TEST(FrameLayout, KnownBytesForFixedConstants) {
    // The expected bytes hold only for these two constants of the serial sequence, so other
    // deployment values skip the test instead of failing it.
    if (deployment::kSerialMul != 1103515245u || deployment::kSerialAdd != 12345u) GTEST_SKIP();
    CExternalWriter w;
    w.Init(0x3C71A5D2u, 0xFFFFFFFFu, 0x0BADF00Du);
    // 15 header bytes, then the body unchanged.
    const std::vector<std::uint8_t> first = {0xE6, 0xEC, 0xF1, 0xBD, 0x03, 0xA9, 0xBB, 0xC3, 0x9A,
                                             0x0D, 0x96, 0xFC, 0xC3, 0x99, 0x0D, 'a',  'b',  'c'};
    const std::vector<std::uint8_t> second = {0xED, 0x8C, 0xC6, 0xE0, 0x03, 0xB8, 0xB7, 0x93, 0xF6,
                                              0x03, 0x87, 0xF0, 0x93, 0xF5, 0x03, 'a',  'b',  'c'};
    w.Write(6300601, std::string("abc"));
    EXPECT_EQ(std::vector<std::uint8_t>(w.GetBuffer(), w.GetBuffer() + w.GetSize()), first);
    // Same code and body again: the chain and the serial change every header byte.
    w.Write(6300601, std::string("abc"));
    // Still 18 bytes and not 36: Write replaces what the buffer held, so a caller must copy or
    // send a frame before writing the next.
    EXPECT_EQ(std::vector<std::uint8_t>(w.GetBuffer(), w.GetBuffer() + w.GetSize()), second);
}

TEST(FrameLayout, WriterInitIgnoresSecondArgumentAndStartsChainAtSerial) {
    CExternalWriter a, b;
    a.Init(7, 0, 99);
    b.Init(7, 12345, 99);
    EXPECT_EQ(a.GetSerial(), 99u);
    EXPECT_EQ(a.GetChain(), 99u);
    a.Write(5000001, std::string("xy"));
    b.Write(5000001, std::string("xy"));
    EXPECT_EQ(std::string(a.GetBuffer(), a.GetSize()), std::string(b.GetBuffer(), b.GetSize()));
    EXPECT_EQ(a.GetChain(), 4u);  // twice the body length
    a.makeSerial();
    // Write has already moved the serial on once and makeSerial does it again, hence two steps
    // from 99.
    EXPECT_EQ(a.GetSerial(), netframe::nextSerial(netframe::nextSerial(99)));
    a.ClearBuffer();
    EXPECT_EQ(a.GetSize(), 0u);
}

TEST(FrameLayout, MessageBodyIsTheBareEncoding) {
    CExternalWriter w;
    CExternalReader r;
    initServerToClient(w, r);
    net_protocol::G2CBuyAP msg;
    msg.set_result(3);
    msg.set_remain_buy_count(150);
    w.Write(6300101, msg);
    const std::string encoded = msg.SerializeAsString();
    // Guards the subtraction below: sizes are unsigned, so a frame shorter than the body would
    // turn the offset into a huge value.
    ASSERT_GE(w.GetSize(), encoded.size());
    EXPECT_EQ(std::string(w.GetBuffer() + w.GetSize() - encoded.size(), encoded.size()), encoded);
    ASSERT_TRUE(r.AppendBuffer(w.GetBuffer(), w.GetSize()));
    ASSERT_TRUE(r.ReadHead());
    EXPECT_EQ(r.GetBodyLength(), encoded.size());
}

// Every way of cutting a stream of a few frames (empty, small, multi-byte-varint bodies) must give
// the same frames; a cut inside a header consumes nothing.
TEST(FrameSplits, EveryCutOfAStreamYieldsTheSameFrames) {
    CExternalWriter w;
    CExternalReader proto;
    initServerToClient(w, proto);
    const std::vector<std::pair<int, std::string>> frames = {
        {6100005, ""}, {6300601, std::string(300, 'q')}, {5000001, "hello"}, {6300002, ""}};
    std::string stream;
    for (const auto& f : frames) stream += frameBytes(w, f.first, f.second);

    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        // Each cut needs a new reader: serial and chain move on with the frames, and the stream
        // starts from their initial values.
        CExternalReader r;
        r.Init(deployment::kS2CKey, deployment::kS2CSerial, deployment::kS2CChain);
        const auto got = readInPieces(r, stream, {cut});
        ASSERT_EQ(got.size(), frames.size()) << "cut at " << cut;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(got[i].code, frames[i].first) << "cut at " << cut;
            EXPECT_EQ(got[i].body, frames[i].second) << "cut at " << cut;
        }
        EXPECT_EQ(r.GetBufferSize(), 0u);
    }
}

TEST(FrameSplits, HeaderCutInsideAVarintConsumesNothing) {
    CExternalWriter w;
    CExternalReader r;
    initServerToClient(w, r);
    const std::string f = frameBytes(w, 6300601, "body");
    // The code word of a seven-digit code is several bytes long: cut after its first byte.
    ASSERT_TRUE(r.AppendBuffer(f.data(), 1));
    // The failed attempt gives the state back to the start of the header and keeps the byte, so
    // the next ReadHead parses from the first byte again. Serial and chain must stay untouched
    // too, or the complete frame below would be refused.
    EXPECT_FALSE(r.ReadHead());
    EXPECT_EQ(r.GetBufferSize(), 1u);
    EXPECT_EQ(r.GetState(), CExternalReader::kStateHead0);
    ASSERT_TRUE(r.AppendBuffer(f.data() + 1, 6));  // now inside the second word
    EXPECT_FALSE(r.ReadHead());
    EXPECT_EQ(r.GetBufferSize(), 7u);
    ASSERT_TRUE(r.AppendBuffer(f.data() + 7, f.size() - 7));
    ASSERT_TRUE(r.ReadHead());
    EXPECT_EQ(r.GetMsgCode(), 6300601);
    std::string body;
    EXPECT_TRUE(r.ReadBody(body));
    EXPECT_EQ(body, "body");
}

TEST(FrameSplits, BodyInPiecesWaitsInStateThree) {
    CExternalWriter w;
    CExternalReader r;
    initServerToClient(w, r);
    const std::string body(1000, 'b');
    const std::string f = frameBytes(w, 6300200, body);
    const std::size_t header = f.size() - body.size();
    // The header is accepted as soon as it is complete and the state remembers that, yet ReadHead
    // stays false until the last body byte is there: true means a whole frame, not just a header.
    ASSERT_TRUE(r.AppendBuffer(f.data(), header + 10));
    EXPECT_FALSE(r.ReadHead());
    EXPECT_EQ(r.GetState(), CExternalReader::kStateHeadDone);
    // The bound holds the last byte back. With 10 of the 1000 body bytes already in, 989 remain
    // for this loop: four pieces of 200 and one of 189.
    for (std::size_t pos = header + 10; pos < f.size() - 1; pos += 200) {
        const std::size_t n = std::min<std::size_t>(200, f.size() - 1 - pos);
        ASSERT_TRUE(r.AppendBuffer(f.data() + pos, n));
        EXPECT_FALSE(r.ReadHead());
        EXPECT_EQ(r.GetState(), CExternalReader::kStateHeadDone);
    }
    ASSERT_TRUE(r.AppendBuffer(f.data() + f.size() - 1, 1));
    ASSERT_TRUE(r.ReadHead());
    std::string got;
    EXPECT_TRUE(r.ReadBody(got));
    EXPECT_EQ(got, body);
}

TEST(FrameSplits, RandomPiecesOverManyFramesAcrossCompaction) {
    CExternalWriter w;
    CExternalReader r;
    initServerToClient(w, r);
    std::mt19937 rng(1234);
    std::vector<std::pair<int, std::string>> frames;
    std::string stream;
    for (int i = 0; i < 3000; ++i) {
        // Every fiftieth body has 0 to 8999 bytes, the others 0 to 119, so one piece can hold many
        // frames and a long body can be split.
        const int len = static_cast<int>(rng() % (i % 50 == 0 ? 9000 : 120));
        std::string body(static_cast<std::size_t>(len), static_cast<char>('a' + i % 26));
        frames.emplace_back(6300000 + i, body);
        stream += frameBytes(w, 6300000 + i, body);
    }
    std::vector<std::size_t> cuts;
    for (std::size_t pos = 0;;) {
        pos += 1 + rng() % 70000;
        // The end of the stream is not a cut, because readInPieces adds it; an offset beyond it
        // would read past the string.
        if (pos >= stream.size()) break;
        cuts.push_back(pos);
    }
    const auto got = readInPieces(r, stream, cuts);
    ASSERT_EQ(got.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(got[i].code, frames[i].first);
        ASSERT_EQ(got[i].body, frames[i].second);
    }
}

// Body operations on complete frames: what each returns, the error left behind and that the next
// frame is always read from the right place.
struct BodyCase {
    // Becomes part of the generated test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    std::string body;
    int op;  // 0 ReadBody(), 1 ReadBody(G2CBuyAP), 2 SkipBody, 3 nothing (next ReadHead drops it)
    // Expected return value of the read. Ops 2 and 3 return nothing and leave the test's variable
    // at its initial true, so their cases must say true.
    bool result;
    int error;
};

class FrameBodyOps : public ::testing::TestWithParam<BodyCase> {};

// Leaving out the second field makes a required one missing; SerializePartialAsString encodes the
// message regardless.
std::string buyAp(bool complete) {
    net_protocol::G2CBuyAP m;
    m.set_result(1);
    if (complete) m.set_remain_buy_count(2);
    return m.SerializePartialAsString();
}

TEST_P(FrameBodyOps, ResultErrorAndNextFrame) {
    const BodyCase& c = GetParam();
    CExternalWriter w;
    CExternalReader r;
    initServerToClient(w, r);
    std::string stream = frameBytes(w, 6300101, c.body);
    stream += frameBytes(w, 6300002, "");  // follows every case
    ASSERT_TRUE(r.AppendBuffer(stream.data(), stream.size()));
    ASSERT_TRUE(r.ReadHead());
    bool result = true;
    net_protocol::G2CBuyAP msg;
    switch (c.op) {
        case 0:
            result = r.ReadBody();
            break;
        case 1:
            result = r.ReadBody(msg);
            break;
        case 2:
            r.SkipBody();
            break;
        default:
            break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(r.GetError(), c.error);
    // None of these errors breaks the stream. A rejected body must be dropped whole, including the
    // tail after an early stop in decoding, or this ReadHead would take body bytes for a header.
    ASSERT_TRUE(r.ReadHead());
    EXPECT_EQ(r.GetMsgCode(), 6300002);
    EXPECT_TRUE(r.ReadBody());
    EXPECT_EQ(r.GetBufferSize(), 0u);
}

// The body with a zero byte needs its explicit length: built from the bare literal, the string
// would end at that zero, the added tail would be empty and StopsBeforeEnd would decode without an
// error.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameBodyOps,
    ::testing::Values(BodyCase{"EmptyBodyNoneExpected", "", 0, true, 0},
                      BodyCase{"BodyWhereNoneExpected", "xyz", 0, false, CExternalReader::kErrUnexpectedBody},
                      BodyCase{"MessageDecodes", buyAp(true), 1, true, 0},
                      BodyCase{"MissingRequiredField", buyAp(false), 1, false, CExternalReader::kErrBadBody},
                      BodyCase{"Garbage", std::string("\xff\xff\xff", 3), 1, false,
                               CExternalReader::kErrBadBody},
                      // A zero tag ends decoding before the end of the body.
                      BodyCase{"StopsBeforeEnd", buyAp(true) + std::string("\0\x08\x01", 3), 1, false,
                               CExternalReader::kErrBodyNotConsumed},
                      BodyCase{"SkipBody", "skipped", 2, true, 0},
                      BodyCase{"UnreadBody", "nobody reads this", 3, true, 0}),
    [](const ::testing::TestParamInfo<BodyCase>& i) { return std::string(i.param.name); });

TEST(FrameBodyOps, EmptyBodyFrameIsCompleteWithHeaderAlone) {
    CExternalWriter w;
    CExternalReader r;
    initServerToClient(w, r);
    w.Write(6300002);
    ASSERT_TRUE(r.AppendBuffer(w.GetBuffer(), w.GetSize()));
    ASSERT_TRUE(r.ReadHead());
    // No bytes are left, yet a frame is waiting: a receive loop that checked the size between
    // ReadHead and the body read would miss it.
    EXPECT_EQ(r.GetBufferSize(), 0u);
    EXPECT_EQ(r.GetBodyLength(), 0u);
    EXPECT_TRUE(r.ReadBody());
}

TEST(FrameBodyOps, OutsideStateFourOnlyLogsAndConsumesNothing) {
    AssertCapture capture;
    CExternalWriter w;
    CExternalReader r;
    initServerToClient(w, r);
    const std::string f = frameBytes(w, 6300101, buyAp(true));
    ASSERT_TRUE(r.AppendBuffer(f.data(), f.size()));
    net_protocol::G2CBuyAP msg;
    std::string text;
    // All four calls come before ReadHead, so there is no current frame to act on. Each logs one
    // entry, in call order; those of the three ReadBody overloads differ only in their final
    // number.
    r.SkipBody();
    EXPECT_FALSE(r.ReadBody());
    EXPECT_FALSE(r.ReadBody(msg));
    EXPECT_FALSE(r.ReadBody(text));
    const std::vector<std::string> expected = {
        "Classes/Net/ExternalReader function:SkipBody line:100",
        "Classes/Net/ExternalReader function:ReadBody line:111",
        "Classes/Net/ExternalReader function:ReadBody line:125",
        "Classes/Net/ExternalReader function:ReadBody line:148",
    };
    EXPECT_EQ(AssertCapture::lines(), expected);
    EXPECT_EQ(r.GetBufferSize(), f.size());
    ASSERT_TRUE(r.ReadHead());
    EXPECT_TRUE(r.ReadBody(msg));
    EXPECT_EQ(msg.remain_buy_count(), 2);
}

TEST(FrameLimits, LargestBodyIsAcceptedOneMoreIsRefusedForGood) {
    // One pass exactly on the limit and one a single byte above it, each with its own reader
    // because the second pass leaves its reader broken.
    for (std::uint32_t len : {CExternalReader::kMaxBodyLength, CExternalReader::kMaxBodyLength + 1}) {
        CExternalWriter w;
        CExternalReader r;
        initServerToClient(w, r);
        std::string stream = frameBytes(w, 6300601, std::string(len, 'z'));
        stream += frameBytes(w, 6300002, "");
        // This must succeed for the oversized frame too: the body limit is applied when the header
        // is read, not when bytes arrive. The buffer limit therefore has to leave room for both
        // frames.
        ASSERT_TRUE(r.AppendBuffer(stream.data(), stream.size()));
        if (len == CExternalReader::kMaxBodyLength) {
            ASSERT_TRUE(r.ReadHead());
            EXPECT_EQ(r.GetBodyLength(), len);
            r.SkipBody();
            ASSERT_TRUE(r.ReadHead());
            EXPECT_EQ(r.GetMsgCode(), 6300002);
        } else {
            EXPECT_FALSE(r.ReadHead());
            EXPECT_EQ(r.GetError(), CExternalReader::kErrBodyTooLong);
            EXPECT_TRUE(r.IsBroken());
            // The body is in the buffer by now, yet it is never delivered, nor anything after it.
            EXPECT_FALSE(r.ReadHead());
            EXPECT_FALSE(r.AppendBuffer("x", 1));
        }
    }
}

TEST(FrameLimits, HeaderVarintLongerThanFiveBytesBreaksTheStream) {
    CExternalReader r;
    r.Init(1, 2, 3);
    // 0x80 has the continuation bit set, so a run of them never ends a varint. A 32-bit value
    // needs at most five bytes (5 x 7 = 35 bits), so a fifth byte that asks for another one
    // settles it.
    const std::string endless(5, '\x80');
    ASSERT_TRUE(r.AppendBuffer(endless.data(), 4));
    EXPECT_FALSE(r.ReadHead());  // four bytes: still possibly a valid varint
    EXPECT_FALSE(r.IsBroken());
    ASSERT_TRUE(r.AppendBuffer(endless.data(), 1));
    EXPECT_FALSE(r.ReadHead());
    EXPECT_TRUE(r.IsBroken());
    EXPECT_EQ(r.GetError(), CExternalReader::kErrHeaderTooLong);
}

TEST(FrameLimits, SerialMismatchBreaksTheStream) {
    CExternalWriter w;
    CExternalReader r;
    initServerToClient(w, r);
    // Kept apart because it is used again after the reset: it carries the initial serial and
    // chain, which is what a reader fresh from Init expects.
    std::string first = frameBytes(w, 6300001, "a");
    w.makeSerial();  // the sender skips a serial: the next frame is out of sequence
    std::string stream = first + frameBytes(w, 6300003, "b") + frameBytes(w, 6300004, "c");
    ASSERT_TRUE(r.AppendBuffer(stream.data(), stream.size()));
    ASSERT_TRUE(r.ReadHead());
    r.SkipBody();
    // The third frame follows the second in correct sequence, but it is lost as well, since the
    // reader does not look for a later point to resume from.
    EXPECT_FALSE(r.ReadHead());
    EXPECT_EQ(r.GetError(), CExternalReader::kErrSerialMismatch);
    EXPECT_TRUE(r.IsBroken());
    EXPECT_FALSE(r.ReadHead());
    // A reset (new connection) makes the reader usable again.
    r.ClearBuffer();
    r.Init(deployment::kS2CKey, deployment::kS2CSerial, deployment::kS2CChain);
    EXPECT_FALSE(r.IsBroken());
    EXPECT_EQ(r.GetError(), 0);
    ASSERT_TRUE(r.AppendBuffer(first.data(), first.size()));
    EXPECT_TRUE(r.ReadHead());
}

TEST(FrameLimits, ReaderKeyedForTheOtherDirectionRefusesFrames) {
    CExternalWriter w;
    w.Init(deployment::kC2SKey, 0, deployment::kC2SSerial);
    CExternalReader r;
    r.Init(deployment::kS2CKey, deployment::kS2CSerial, deployment::kS2CChain);
    const std::string f = frameBytes(w, 6200001, "");
    ASSERT_TRUE(r.AppendBuffer(f.data(), f.size()));
    EXPECT_FALSE(r.ReadHead());
    // No particular error is required, because which header check trips first depends on the key
    // values.
    EXPECT_TRUE(r.IsBroken());
}

TEST(FrameLimits, ReceiveBufferIsBounded) {
    CExternalReader r;
    r.Init(1, 2, 3);
    const std::string chunk(65536, '\x01');
    std::size_t appended = 0;
    while (r.AppendBuffer(chunk.data(), chunk.size())) appended += chunk.size();
    // Together the two bounds place the refusal at the right chunk: what was accepted fits, and
    // one more would not. With a limit of 100000, for example, 65536 bytes would be accepted and
    // the next chunk, reaching 131072, refused.
    EXPECT_LE(appended, CExternalReader::kMaxBufferedBytes);
    EXPECT_GT(appended + chunk.size(), CExternalReader::kMaxBufferedBytes);
    EXPECT_EQ(r.GetError(), CExternalReader::kErrBufferFull);
    EXPECT_TRUE(r.IsBroken());
    // A chunk is taken whole or not at all, so the refused one leaves no bytes behind.
    EXPECT_EQ(r.GetBufferSize(), appended);
}

TEST(FrameWriter, MissingRequiredFieldsAreLoggedAndTheFrameIsBuilt) {
    AssertCapture capture;
    CExternalWriter w;
    CExternalReader r;
    initServerToClient(w, r);
    net_protocol::C2PLoginVostrik msg;
    msg.set_member_id(42);
    w.Write(6000100, msg);
    ASSERT_EQ(AssertCapture::lines().size(), 1u);
    EXPECT_EQ(AssertCapture::lines()[0],
              "Assert failed: Can't serialize message of type \"net_protocol.C2PLoginVostrik\" because it is "
              "missing required fields: token");
    ASSERT_TRUE(r.AppendBuffer(w.GetBuffer(), w.GetSize()));
    ASSERT_TRUE(r.ReadHead());
    // The length covers just the fields that are set: the incomplete message is sent as it is,
    // with nothing in place of the missing one.
    EXPECT_EQ(r.GetBodyLength(), msg.ByteSizeLong());
    // The receiving side refuses it in turn.
    net_protocol::C2PLoginVostrik back;
    EXPECT_FALSE(r.ReadBody(back));
    EXPECT_EQ(r.GetError(), CExternalReader::kErrBadBody);
}

}  // namespace
