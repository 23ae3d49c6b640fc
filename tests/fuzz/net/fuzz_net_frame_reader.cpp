// The frame reader fed arbitrary streams in arbitrary splits.
// Raw mode: any bytes; the reader must stay bounded and never deliver after a fault.
// Framed mode: frames built by the writer, optionally with one byte flipped; when nothing was flipped
// the reader must deliver exactly the frames written, in order.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "protocol/ExternalReader.h"
#include "protocol/ExternalWriter.h"
#include "protocol/FrameLog.h"
#include "deployment/Deployment.h"

namespace {
void quietLine(const char*, const char*, int) {}
void quietText(const char*) {}

struct Frame {
    std::int32_t code;
    std::string body;
};

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Feeds `stream` in the given pieces and reads frames as a dispatch pass would after every piece.
std::vector<Frame> feed(CExternalReader& reader, const std::string& stream, fuzzinput::FuzzInput& fdp) {
    std::vector<Frame> out;
    std::size_t pos = 0;
    while (pos < stream.size()) {
        std::size_t piece = fdp.integralInRange<std::size_t>(1, 70000);
        if (piece > stream.size() - pos) piece = stream.size() - pos;
        if (!reader.AppendBuffer(stream.data() + pos, piece)) check(reader.IsBroken());
        pos += piece;
        check(reader.GetBufferSize() <= CExternalReader::kMaxBufferedBytes);
        // Each successful ReadHead consumes at least a header, so this ends.
        while (reader.GetBufferSize() > 0 && reader.ReadHead()) {
            check(!reader.IsBroken());
            check(reader.GetBodyLength() <= CExternalReader::kMaxBodyLength);
            check(reader.GetBufferSize() >= reader.GetBodyLength());
            Frame f{reader.GetMsgCode(), std::string()};
            switch (fdp.integralInRange<int>(0, 3)) {
                case 0:
                    reader.ReadBody(f.body);
                    break;
                case 1:
                    reader.SkipBody();
                    f.body = "<skipped>";
                    break;
                case 2:
                    f.body = reader.ReadBody() ? "" : "<unexpected>";
                    break;
                default:
                    f.body = "<unread>";
                    break;  // the next ReadHead drops it
            }
            out.push_back(f);
        }
        if (reader.IsBroken()) check(!reader.ReadHead());
    }
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    netframe::setAssertLog(&quietLine, &quietText);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzinput::FuzzInput fdp(data, size);
    CExternalReader reader;
    reader.Init(deployment::kS2CKey, deployment::kS2CSerial, deployment::kS2CChain);

    if (fdp.boolean()) {
        const std::string stream = fdp.randomLengthString(1 << 20);
        feed(reader, stream, fdp);
        return 0;
    }

    CExternalWriter writer;
    writer.Init(deployment::kS2CKey, 0, deployment::kS2CSerial);
    std::vector<Frame> sent;
    std::string stream;
    const int count = fdp.integralInRange<int>(0, 40);
    for (int i = 0; i < count; ++i) {
        Frame f{fdp.integral<std::int32_t>(), std::string()};
        const bool large = fdp.integralInRange<int>(0, 63) == 0;
        const std::size_t len =
            large ? fdp.integralInRange<std::size_t>(0, 205000) : fdp.integralInRange<std::size_t>(0, 300);
        f.body = fdp.bytesAsString(fdp.integralInRange<std::size_t>(0, len));
        f.body.resize(len, 'x');
        writer.Write(f.code, f.body);
        stream.append(writer.GetBuffer(), writer.GetSize());
        sent.push_back(f);
    }
    const bool flip = fdp.boolean() && !stream.empty();
    if (flip) {
        const std::size_t at = fdp.integralInRange<std::size_t>(0, stream.size() - 1);
        stream[at] = static_cast<char>(stream[at] ^ fdp.integralInRange<int>(1, 255));
    }

    const std::vector<Frame> got = feed(reader, stream, fdp);
    if (flip) return 0;

    // Intact stream: every frame up to the first oversized one arrives, in order, with its bytes.
    std::size_t expected = 0;
    while (expected < sent.size() && sent[expected].body.size() <= CExternalReader::kMaxBodyLength)
        ++expected;
    check(got.size() == expected);
    check(reader.IsBroken() == (expected < sent.size()));
    for (std::size_t i = 0; i < got.size(); ++i) {
        check(got[i].code == sent[i].code);
        const std::string& b = got[i].body;
        if (b == "<skipped>" || b == "<unread>") continue;
        if (b == "<unexpected>") {
            check(!sent[i].body.empty());
            continue;
        }
        check(b == sent[i].body);
    }
    return 0;
}
