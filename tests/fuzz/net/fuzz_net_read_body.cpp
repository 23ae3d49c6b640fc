// ReadBody into every server-to-client message type. The input is a run of (type, body) records, each
// framed by the writer and read back from one stream. The reader must accept exactly what the protobuf
// library parses whole with every required field, and an accepted message must survive a round trip.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "NP_Client.pb.h"
#include "NP_Common.pb.h"
#include "protocol/ExternalReader.h"
#include "protocol/ExternalWriter.h"
#include "protocol/FrameLog.h"
#include "protocol/MsgCodes.h"
#include "deployment/Deployment.h"

namespace {
void quietLine(const char*, const char*, int) {}
void quietText(const char*) {}

std::vector<const google::protobuf::Message*>& prototypes() {
    static std::vector<const google::protobuf::Message*> list;
    return list;
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    netframe::setAssertLog(&quietLine, &quietText);
    net_protocol::G2CQuest::descriptor();  // makes sure the generated pool is linked
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    auto* factory = google::protobuf::MessageFactory::generated_factory();
    std::vector<std::string> seen;
    for (const SMsgCodeBody& entry : kMsgS2CBodies) {
        if (entry.bodyType == nullptr) continue;
        bool dup = false;
        for (const auto& s : seen) dup = dup || s == entry.bodyType;
        if (dup) continue;
        seen.emplace_back(entry.bodyType);
        const auto* desc = pool->FindMessageTypeByName(entry.bodyType);
        check(desc != nullptr);
        prototypes().push_back(factory->GetPrototype(desc));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& protos = prototypes();
    CExternalWriter writer;
    writer.Init(deployment::kS2CKey, 0, deployment::kS2CSerial);
    CExternalReader reader;
    reader.Init(deployment::kS2CKey, deployment::kS2CSerial, deployment::kS2CChain);

    // Records: type byte, body length (2 bytes, little-endian), body; the last one may be cut short.
    // Records compose, so inputs can be concatenated into one.
    std::size_t pos = 0;
    for (int frames = 0; frames < 64 && pos < size; ++frames) {
        const google::protobuf::Message* proto = protos[data[pos++] % protos.size()];
        std::size_t len = 0;
        if (pos < size) len = data[pos++];
        if (pos < size) len |= static_cast<std::size_t>(data[pos++]) << 8;
        if (len > size - pos) len = size - pos;
        const std::string body(reinterpret_cast<const char*>(data + pos), len);
        pos += len;
        writer.Write(kMsgG2CQuest, body);
        check(reader.AppendBuffer(writer.GetBuffer(), writer.GetSize()));
        check(reader.ReadHead());

        std::unique_ptr<google::protobuf::Message> msg(proto->New());
        const bool ok = reader.ReadBody(*msg);
        check(reader.GetBufferSize() == 0);
        check(reader.GetState() == CExternalReader::kStateHead0);

        std::unique_ptr<google::protobuf::Message> ref(proto->New());
        const bool refOk =
            ref->ParsePartialFromArray(body.data(), static_cast<int>(body.size())) && ref->IsInitialized();
        check(ok == refOk);
        if (!ok) {
            check(reader.GetError() == CExternalReader::kErrBadBody ||
                  reader.GetError() == CExternalReader::kErrBodyNotConsumed);
            continue;
        }
        check(msg->IsInitialized());
        std::string again;
        check(msg->SerializeToString(&again));
        std::unique_ptr<google::protobuf::Message> back(proto->New());
        check(back->ParseFromString(again));
        std::string twice;
        check(back->SerializeToString(&twice));
        check(twice == again);
    }
    return 0;
}
