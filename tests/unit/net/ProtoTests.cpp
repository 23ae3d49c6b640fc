// Every message of both schema files through the frame writer and reader, and the required-field
// contract in both directions.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/message_differencer.h>

#include "FrameTestSupport.h"
#include "MessageFill.h"
#include "NP_Client.pb.h"
#include "NP_Common.pb.h"
#include "protocol/MsgCodes.h"

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using nettest::AssertCapture;

namespace {

// A type comes before the types nested in it, in declaration order, so a type's position in the
// list is stable for a given schema.
void collect(const Descriptor* d, std::vector<const Descriptor*>& out) {
    out.push_back(d);
    for (int i = 0; i < d->nested_type_count(); ++i) collect(d->nested_type(i), out);
}

std::vector<const Descriptor*> allMessageTypes() {
    std::vector<const Descriptor*> out;
    // Any type leads to the file that declares it, so one type from each schema file is enough to
    // reach all the others.
    for (const auto* file :
         {net_protocol::RoleID::descriptor()->file(), net_protocol::G2CQuest::descriptor()->file()})
        for (int i = 0; i < file->message_type_count(); ++i) collect(file->message_type(i), out);
    return out;
}

// The prototype belongs to the factory and is shared; New makes an empty message from it that the
// caller owns.
std::unique_ptr<Message> newMessage(const Descriptor* d) {
    return std::unique_ptr<Message>(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(d)->New());
}

TEST(Schema, FilesAreProto2InOnePackageWithoutOptions) {
    for (const auto* file :
         {net_protocol::RoleID::descriptor()->file(), net_protocol::G2CQuest::descriptor()->file()}) {
        EXPECT_EQ(file->package(), "net_protocol");
        EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO2);
        EXPECT_EQ(file->options().ByteSizeLong(), 0u) << file->name();
        // No field carries a declared default.
        for (const auto* d : allMessageTypes())
            for (int i = 0; i < d->field_count(); ++i)
                EXPECT_FALSE(d->field(i)->has_default_value()) << d->full_name();
    }
    EXPECT_EQ(net_protocol::G2CQuest::descriptor()->file()->dependency(0)->name(), "NP_Common.proto");
}

TEST(Schema, EveryCodeNamesAnExistingBodyType) {
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    // One set serves both tables, so a code used in both directions fails just like a duplicate
    // within one table.
    std::set<int> codes;
    for (const auto& e : kMsgS2CBodies) {
        EXPECT_TRUE(codes.insert(e.code).second) << e.code;
        EXPECT_GT(e.code, kMsgS2CCodeBegin);
        EXPECT_LT(e.code, kMsgS2CCodeEnd);
        // A null name marks an entry without a body type, so there is nothing to look up.
        if (e.bodyType) EXPECT_NE(pool->FindMessageTypeByName(e.bodyType), nullptr) << e.bodyType;
    }
    for (const auto& e : kMsgC2SBodies) {
        EXPECT_TRUE(codes.insert(e.code).second) << e.code;
        if (e.bodyType) EXPECT_NE(pool->FindMessageTypeByName(e.bodyType), nullptr) << e.bodyType;
    }
    EXPECT_STREQ(msgBodyType(kMsgS2CBodies, std::size(kMsgS2CBodies), kMsgG2CLoginBonusReceived),
                 "net_protocol.G2CLoginBonus");
    EXPECT_EQ(msgBodyType(kMsgC2SBodies, std::size(kMsgC2SBodies), kMsgC2GGetQuest), nullptr);
}

TEST(Schema, ClosedEnumsDropUnknownValues) {
    EXPECT_EQ(net_protocol::kDropTypeItem24, 26);
    EXPECT_EQ(net_protocol::EDropType_MAX, 26);
    // A received enum value outside the list is not taken into the field.
    net_protocol::G2CQuest::PickedDrop drop;
    drop.set_type(net_protocol::kDropTypeGold);
    drop.set_count(5);
    std::string bytes = drop.SerializeAsString();
    // Byte 0 is the field's tag. 27 is one above the largest declared value, 26, and still fits in
    // a one-byte varint, so the rest of the encoding stays valid.
    bytes[1] = 27;  // field 1 varint value
    net_protocol::G2CQuest::PickedDrop back;
    EXPECT_FALSE(back.ParseFromString(bytes));  // required type now missing
    EXPECT_FALSE(back.has_type());
}

// Each message type, fully filled, written as a frame body and read back by the other end.
TEST(RoundTrip, EveryMessageTypeThroughWriterAndReader) {
    AssertCapture capture;
    CExternalWriter w;
    CExternalReader r;
    nettest::initServerToClient(w, r);
    const auto types = allMessageTypes();
    // Must be updated when a message is added or removed; the fixed number reveals a walk that
    // misses some.
    EXPECT_EQ(types.size(), 119u);  // every message and nested message of both files
    std::string stream;
    std::vector<std::unique_ptr<Message>> sent;
    for (std::size_t i = 0; i < types.size(); ++i) {
        auto m = newMessage(types[i]);
        nettest::fillMessage(*m, static_cast<std::uint32_t>(i + 1));
        // The writer sends incomplete messages too, so without this check a gap in the filling
        // would only surface later.
        ASSERT_TRUE(m->IsInitialized()) << types[i]->full_name();
        w.Write(6300000 + static_cast<int>(i), *m);
        // The next Write replaces the buffer's content, so the frame is copied out now.
        stream.append(w.GetBuffer(), w.GetSize());
        sent.push_back(std::move(m));
    }
    EXPECT_TRUE(AssertCapture::lines().empty());
    ASSERT_TRUE(r.AppendBuffer(stream.data(), stream.size()));
    // Reading follows the order of writing because serial and chain depend on it, and each body is
    // read before the next ReadHead, which would drop it.
    for (std::size_t i = 0; i < types.size(); ++i) {
        ASSERT_TRUE(r.ReadHead()) << types[i]->full_name();
        EXPECT_EQ(r.GetMsgCode(), 6300000 + static_cast<int>(i));
        auto back = newMessage(types[i]);
        ASSERT_TRUE(r.ReadBody(*back)) << types[i]->full_name() << " error " << r.GetError();
        // Compares field by field, including whether a field is set, so a value lost on the way is
        // noticed as well as a changed one.
        EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*back, *sent[i]))
            << types[i]->full_name();
    }
    EXPECT_EQ(r.GetBufferSize(), 0u);
}

// For every required field of every type: without it the writer logs the missing field by name and
// still sends, and the reader refuses the body without calling anyone.
TEST(RequiredFields, MissingFieldIsLoggedBySenderAndRefusedByReceiver) {
    int checked = 0;
    for (const Descriptor* d : allMessageTypes()) {
        for (int f = 0; f < d->field_count(); ++f) {
            const FieldDescriptor* field = d->field(f);
            if (!field->is_required()) continue;
            // Made anew for each field: its constructor empties the shared list, without which the
            // count of one below would not hold.
            AssertCapture capture;
            CExternalWriter w;
            CExternalReader r;
            nettest::initServerToClient(w, r);
            auto m = newMessage(d);
            nettest::fillMessage(*m, 7);
            // With everything else filled, this is the only missing field, so its name stands
            // directly after the fixed text in the log entry.
            m->GetReflection()->ClearField(m.get(), field);
            w.Write(6300601, *m);
            ASSERT_EQ(AssertCapture::lines().size(), 1u) << d->full_name();
            // The quotes keep a type's name from matching as a part of a longer one.
            EXPECT_NE(AssertCapture::lines()[0].find("\"" + d->full_name() + "\""), std::string::npos);
            EXPECT_NE(AssertCapture::lines()[0].find("missing required fields: " + field->name()),
                      std::string::npos)
                << AssertCapture::lines()[0];
            ASSERT_TRUE(r.AppendBuffer(w.GetBuffer(), w.GetSize()));
            ASSERT_TRUE(r.ReadHead());
            auto back = newMessage(d);
            EXPECT_FALSE(r.ReadBody(*back)) << d->full_name() << "." << field->name();
            EXPECT_EQ(r.GetError(), CExternalReader::kErrBadBody);
            // An ASSERT that fails leaves the test before this point. The total below also catches
            // a loop that passed without finding the required fields.
            ++checked;
        }
    }
    EXPECT_EQ(checked, 239);  // every required field of both files
}

TEST(RequiredFields, NestedRequiredFieldIsCheckedToo) {
    net_protocol::G2CQuest q;
    // In proto2 an explicit zero counts as set, so this field is not reported as missing.
    q.set_result(0);
    auto* battle = q.mutable_battle();
    battle->set_quest_id(1);
    battle->set_battle_id(2);
    battle->set_result(net_protocol::kBattleResultWin);
    battle->add_turn();  // turn_id missing
    CExternalWriter w;
    CExternalReader r;
    nettest::initServerToClient(w, r);
    AssertCapture capture;
    w.Write(6300601, q);
    ASSERT_EQ(AssertCapture::lines().size(), 1u);
    // The entry gives the path from the outermost message, with the index of the repeated element.
    // The fields of q itself are complete, so only a check that descends into submessages can find
    // this.
    EXPECT_NE(AssertCapture::lines()[0].find("battle.turn[0].turn_id"), std::string::npos)
        << AssertCapture::lines()[0];
    ASSERT_TRUE(r.AppendBuffer(w.GetBuffer(), w.GetSize()));
    ASSERT_TRUE(r.ReadHead());
    net_protocol::G2CQuest back;
    EXPECT_FALSE(r.ReadBody(back));
}

TEST(RoundTrip, OptionalFieldsMayBeAbsent) {
    CExternalWriter w;
    CExternalReader r;
    nettest::initServerToClient(w, r);
    net_protocol::P2CLogin login;  // no role: an account without a role yet
    net_protocol::C2CServerList list;
    auto* info = list.add_info();
    info->set_id(1);
    info->set_name("s1");
    info->set_host("127.0.0.1");
    info->set_port(9100);
    info->set_conn_count(0);  // conn_max absent
    // No field is set, so the encoding is empty: the body length is zero and the frame must still
    // decode through the message overload.
    w.Write(kMsgP2CLogin, login);
    std::string stream(w.GetBuffer(), w.GetSize());
    w.Write(kMsgC2CServerList, list);
    stream.append(w.GetBuffer(), w.GetSize());
    ASSERT_TRUE(r.AppendBuffer(stream.data(), stream.size()));
    ASSERT_TRUE(r.ReadHead());
    net_protocol::P2CLogin loginBack;
    EXPECT_TRUE(r.ReadBody(loginBack));
    // Only the has_ call reveals the absence; reading the field would return a default message.
    EXPECT_FALSE(loginBack.has_role());
    ASSERT_TRUE(r.ReadHead());
    net_protocol::C2CServerList listBack;
    ASSERT_TRUE(r.ReadBody(listBack));
    EXPECT_FALSE(listBack.info(0).has_conn_max());
}

}  // namespace
