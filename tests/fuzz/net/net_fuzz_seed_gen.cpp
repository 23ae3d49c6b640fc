// Writes starting corpora for the two network fuzz targets: one filled body of every server-to-client
// type (read-body target) and a few framed streams (frame-reader target). Run by hand:
//   net_fuzz_seed_gen <corpus root>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "../../unit/net/MessageFill.h"
#include "NP_Client.pb.h"
#include "protocol/MsgCodes.h"

namespace {
void writeFile(const std::string& path, const std::string& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string root = argv[1];
    net_protocol::G2CQuest::descriptor();
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    auto* factory = google::protobuf::MessageFactory::generated_factory();
    // The read-body target picks its type by the first byte modulo the number of distinct types, in
    // table order without repeats.
    std::vector<std::string> seen;
    for (const SMsgCodeBody& e : kMsgS2CBodies) {
        if (!e.bodyType) continue;
        bool dup = false;
        for (const auto& s : seen) dup = dup || s == e.bodyType;
        if (dup) continue;
        seen.emplace_back(e.bodyType);
    }
    // One seed per group of eight types, in the read-body target's record layout: type byte, body
    // length (2 bytes, little-endian), body.
    std::string records;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const auto* desc = pool->FindMessageTypeByName(seen[i]);
        std::unique_ptr<google::protobuf::Message> m(factory->GetPrototype(desc)->New());
        nettest::fillMessage(*m, static_cast<std::uint32_t>(i + 1));
        const std::string body = m->SerializeAsString();
        records.push_back(static_cast<char>(i));
        records.push_back(static_cast<char>(body.size() & 0xFF));
        records.push_back(static_cast<char>(body.size() >> 8));
        records += body;
        if (i % 8 == 7 || i + 1 == seen.size()) {
            writeFile(root + "/fuzz_net_read_body/seed_" + std::to_string(i / 8), records);
            records.clear();
        }
    }
    // Frame-reader seeds: a few varied byte strings; the target builds framed streams from them itself.
    for (int i = 0; i < 8; ++i) {
        std::string bytes;
        for (int j = 0; j < 64 * (i + 1); ++j) bytes.push_back(static_cast<char>((j * 37 + i * 11) & 0xFF));
        writeFile(root + "/fuzz_net_frame_reader/seed_" + std::to_string(i), bytes);
    }
    return 0;
}
