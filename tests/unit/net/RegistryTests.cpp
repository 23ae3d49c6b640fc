// The handler registry: which owner gets a frame, what happens to bodies nobody can use, and owners
// that go away.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "GameLog.h"
#include "NP_Client.pb.h"
#include "NetFixture.h"

namespace {

// Sends server frames through the handler registry and checks which owner, if any, gets each one.
// The fixture encodes frames with its own writer, appends the bytes to the reader and drains
// complete frames through NetServer::dispatch(). Owners register with the CGameMsgHandlerManager
// singleton and record the calls they receive, so an owner has to exist before its frames are
// delivered. The registry is shared by the tests, so registrations must disappear together with
// their owner.
class Registry : public nettest::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        m_logFile = std::tmpfile();
        // The lambda reads m_logFile through `this` at each call, so the provider must not outlive
        // the fixture.
        setGameLogFileProvider([this] { return m_logFile; });
        m_writer.Init(deployment::kS2CKey, 0, deployment::kS2CSerial);
    }
    void TearDown() override {
        // Cleared before the file is closed: the provider would otherwise hand out a closed FILE
        // to whatever is logged during NetFixture::TearDown().
        setGameLogFileProvider(nullptr);
        std::fclose(m_logFile);
        NetFixture::TearDown();
    }

    // Leaving out the body sends an empty one. A failed append is fatal only for this helper:
    // ASSERT_TRUE returns from queue() and the calling test runs on.
    void queue(int code, const std::string& body = std::string()) {
        m_writer.Write(code, body);
        ASSERT_TRUE(GetReader()->AppendBuffer(m_writer.GetBuffer(), m_writer.GetSize()));
    }
    // Partial serialization skips the check for required fields, which lets a test send a message
    // that the receiving side cannot accept.
    template <class Msg>
    void queueMsg(int code, const Msg& m) {
        queue(code, m.SerializePartialAsString());
    }
    // What the dispatch pass does with every complete frame.
    void deliverAll() {
        while (GetReader()->GetBufferSize() > 0 && GetReader()->ReadHead()) NetServer::dispatch();
    }

    FILE* m_logFile = nullptr;
    CExternalWriter m_writer;
};

// Sets both fields, as `received` is required. It follows the parity of the count: bonus(4) has it
// true, bonus(3) false.
net_protocol::G2CLoginBonus bonus(int count) {
    net_protocol::G2CLoginBonus b;
    b.set_count(count);
    b.set_received(count % 2 == 0);
    return b;
}

// Registers two codes with the same body type and one code without a body. Each call appends a
// tagged entry to `got`, which therefore shows the method, the count and the order of delivery.
struct BonusOwner {
    BonusOwner() {
        auto* reg = CGameMsgHandlerManager::getHinstance();
        reg->Register<BonusOwner, kMsgG2CLoginBonus, net_protocol::G2CLoginBonus>(this, &BonusOwner::onBonus);
        reg->Register<BonusOwner, kMsgG2CLoginBonusReceived, net_protocol::G2CLoginBonus>(
            this, &BonusOwner::onTaken);
        // With no message type in the template arguments the handler takes no body, and a frame of
        // this code that carries one counts as a bad body.
        reg->Register<BonusOwner, kMsgG2CEnterWorld>(this, &BonusOwner::onEnterWorld);
    }
    // The registry works with the raw `this` given to Register, so the registrations have to go
    // before the object does.
    ~BonusOwner() { CGameMsgHandlerManager::getHinstance()->UnregisterOwner(this); }
    void onBonus(net_protocol::G2CLoginBonus& b) { got.push_back("bonus:" + std::to_string(b.count())); }
    void onTaken(net_protocol::G2CLoginBonus& b) { got.push_back("taken:" + std::to_string(b.count())); }
    void onEnterWorld() { got.push_back("world"); }
    std::vector<std::string> got;
};

// Competes with BonusOwner for kMsgG2CLoginBonus. Register gives no result that is looked at here;
// `calls` shows whether the registration took effect.
struct OtherOwner {
    OtherOwner() {
        CGameMsgHandlerManager::getHinstance()
            ->Register<OtherOwner, kMsgG2CLoginBonus, net_protocol::G2CLoginBonus>(this,
                                                                                   &OtherOwner::onBonus);
    }
    ~OtherOwner() { CGameMsgHandlerManager::getHinstance()->UnregisterOwner(this); }
    void onBonus(net_protocol::G2CLoginBonus&) { ++calls; }
    int calls = 0;
};

TEST_F(Registry, SameBodyTypeOnTwoCodesReachesTwoMethods) {
    BonusOwner owner;
    queueMsg(kMsgG2CLoginBonus, bonus(3));
    queueMsg(kMsgG2CLoginBonusReceived, bonus(4));
    deliverAll();
    // Comparing the whole vector also checks the order and that neither frame reached both
    // methods.
    EXPECT_EQ(owner.got, (std::vector<std::string>{"bonus:3", "taken:4"}));
    EXPECT_EQ(countLogged(" -> recv code : 6301100"), 1);
    EXPECT_EQ(countLogged(" -> recv code : 6301101"), 1);
}

TEST_F(Registry, FirstRegistrationOfACodeStays) {
    BonusOwner first;
    // The order of construction decides the outcome: `second` asks for a code that `first` already
    // holds.
    OtherOwner second;
    queueMsg(kMsgG2CLoginBonus, bonus(1));
    deliverAll();
    EXPECT_EQ(first.got, std::vector<std::string>{"bonus:1"});
    EXPECT_EQ(second.calls, 0);
}

TEST_F(Registry, UnregisteredCodeDoesNotDisturbTheNextFrame) {
    BonusOwner owner;
    // The body has to be consumed although nobody wants it. Bytes left in the reader would be
    // taken for the head of the bonus frame that follows.
    queue(kMsgG2CGetBuddyList, "body nobody reads");
    queueMsg(kMsgG2CLoginBonus, bonus(9));
    deliverAll();
    EXPECT_EQ(owner.got, std::vector<std::string>{"bonus:9"});
    EXPECT_FALSE(CGameMsgHandlerManager::getHinstance()->Call(kMsgG2CGetBuddyList));
}

// Bodies the handler cannot use: the owner is not called, the failure is logged and told apart from a
// handled frame, and the registry goes on with the next frame (the connection closes on such a peer:
// ConnectionTests).
TEST_F(Registry, UnusableBodiesAreLoggedAndSkipped) {
    BonusOwner owner;
    net_protocol::G2CLoginBonus incomplete;
    incomplete.set_count(2);  // `received` is required
    queueMsg(kMsgG2CLoginBonus, incomplete);
    queue(kMsgG2CEnterWorld, "unexpected");
    queueMsg(kMsgG2CLoginBonusReceived, bonus(6));
    using msghandler_detail::EDelivery;
    // Calls Deliver() directly instead of going through deliverAll(), because the test needs the
    // result for each frame. The loop condition is the same.
    std::vector<EDelivery> results;
    while (GetReader()->GetBufferSize() > 0 && GetReader()->ReadHead())
        results.push_back(CGameMsgHandlerManager::getHinstance()->Deliver(
            static_cast<EMsgS2CCode>(GetReader()->GetMsgCode())));
    // In queue order: a required field is missing, a body arrives for a handler that takes none,
    // and a complete message is handled.
    EXPECT_EQ(results,
              (std::vector<EDelivery>{EDelivery::kBadBody, EDelivery::kBadBody, EDelivery::kHandled}));
    EXPECT_EQ(owner.got, std::vector<std::string>{"taken:6"});
    EXPECT_TRUE(logged(" -> ReadBody MsgCode = 6301100"));
    // The two kinds of handler report different positions: 89 where a body is parsed, 55 where
    // none is expected.
    EXPECT_TRUE(logged("Classes/Net/MsgHandlerManager function:Call line:89"));
    EXPECT_TRUE(logged(" -> ReadBody MsgCode = 6300002"));
    EXPECT_TRUE(logged("Classes/Net/MsgHandlerManager function:Call line:55"));
    // The same lines went to the log file.
    std::fflush(m_logFile);
    // The stream was last written to, so it needs the flush or a reposition before it may be read;
    // rewinding also starts the search at the first line.
    std::rewind(m_logFile);
    std::string file;
    // fgets splits lines longer than 511 characters, but appending the pieces joins them again
    // before the search.
    char buf[512];
    while (std::fgets(buf, sizeof(buf), m_logFile)) file += buf;
    EXPECT_NE(file.find(" -> ReadBody MsgCode = 6301100\n"), std::string::npos);
}

TEST_F(Registry, DestroyedOwnerIsNeverCalledAndANewInstanceRegistersAgain) {
    auto* owner = new BonusOwner;
    delete owner;
    queueMsg(kMsgG2CLoginBonus, bonus(1));
    deliverAll();  // would call into freed memory if the registration had stayed
    EXPECT_FALSE(CGameMsgHandlerManager::getHinstance()->IsRegistered(kMsgG2CLoginBonus));

    // As the first registration of a code stays, this instance can only receive frames if the
    // deleted one gave its codes back.
    BonusOwner again;
    queueMsg(kMsgG2CLoginBonus, bonus(2));
    queue(kMsgG2CEnterWorld);
    deliverAll();
    EXPECT_EQ(again.got, (std::vector<std::string>{"bonus:2", "world"}));
}

// A singleton owner whose CSingleton part is not its first base, and that never unregisters itself.
struct FirstBase {
    virtual ~FirstBase() = default;
    // Together with the virtual destructor this puts data ahead of the CSingleton part, so the
    // address of that part differs from the `this` passed to Register. Cleanup that starts from
    // the base has to allow for the difference.
    int padding[4] = {};
};
// Has no destructor of its own, so dropping its registrations is left to the destruction of its
// CSingleton base.
struct SingletonOwner : FirstBase, CSingleton<SingletonOwner> {
    SingletonOwner() {
        CGameMsgHandlerManager::getHinstance()
            ->Register<SingletonOwner, kMsgG2CLoginBonus, net_protocol::G2CLoginBonus>(
                this, &SingletonOwner::onBonus);
    }
    void onBonus(net_protocol::G2CLoginBonus& b) { got.push_back(b.count()); }
    std::vector<int> got;
};

TEST_F(Registry, DestroyedSingletonOwnerLosesItsRegistrationsWithoutAsking) {
    // getHinstance() constructs the owner, which registers itself, and the delete follows at once.
    delete SingletonOwner::getHinstance();
    EXPECT_FALSE(CGameMsgHandlerManager::getHinstance()->IsRegistered(kMsgG2CLoginBonus));
    queueMsg(kMsgG2CLoginBonus, bonus(1));
    deliverAll();  // would call into freed memory if the registration had stayed

    SingletonOwner* again = SingletonOwner::getHinstance();
    queueMsg(kMsgG2CLoginBonus, bonus(2));
    deliverAll();
    EXPECT_EQ(again->got, std::vector<int>{2});
    // The instance lives on the heap and its code would otherwise stay taken for the tests that
    // run later.
    delete again;
}

// Neither registers nor unregisters itself. It can live on the stack because the test expects each
// of its registrations to be refused.
struct OutOfRangeOwner {
    void on(net_protocol::Empty&) { ++calls; }
    void onNone() { ++calls; }
    int calls = 0;
};

TEST_F(Registry, CodesOutsideTheRangeAndNullOwnersAreRefused) {
    // A registration instance builds its handler (and logs the handler's checks) on its first call
    // in the process only.
    static bool firstRun = true;
    // Read before the flag is cleared: true on the first run, false when the test is repeated in
    // the same process, where the constructor checks must not be logged again.
    const bool handlersBuilt = firstRun;
    firstRun = false;
    auto* reg = CGameMsgHandlerManager::getHinstance();
    OutOfRangeOwner owner;
    // Both ends of the range are exclusive: the begin and end markers themselves are refused, one
    // tried with each kind of handler.
    reg->Register<OutOfRangeOwner, kMsgS2CCodeBegin, net_protocol::Empty>(&owner, &OutOfRangeOwner::on);
    reg->Register<OutOfRangeOwner, kMsgS2CCodeEnd>(&owner, &OutOfRangeOwner::onNone);
    EXPECT_EQ(logged("Classes/Net/MsgHandlerManager function:CMsgHandler1 line:76"), handlersBuilt);
    EXPECT_EQ(logged("Classes/Net/MsgHandlerManager function:CMsgHandler0 line:43"), handlersBuilt);
    EXPECT_FALSE(reg->IsRegistered(kMsgS2CCodeBegin));
    EXPECT_FALSE(reg->IsRegistered(kMsgS2CCodeEnd));
    EXPECT_FALSE(reg->Call(kMsgS2CCodeBegin));
    EXPECT_TRUE(logged("Classes/Net/MsgHandlerManager function:Call line:126"));

    // A valid code, so only the null owner can be the reason for the refusal; the next
    // registration does the same with a null method.
    reg->Register<OutOfRangeOwner, kMsgG2CGetGuide, net_protocol::Empty>(nullptr, &OutOfRangeOwner::on);
    EXPECT_TRUE(logged("Classes/Net/MsgHandlerManager function:Register line:118"));
    EXPECT_EQ(logged("Classes/Net/MsgHandlerManager function:CMsgHandler1 line:77"), handlersBuilt);
    reg->Register<OutOfRangeOwner, kMsgG2CGetGuide>(&owner, nullptr);
    EXPECT_TRUE(logged("Classes/Net/MsgHandlerManager function:Register line:110"));
    EXPECT_EQ(logged("Classes/Net/MsgHandlerManager function:CMsgHandler0 line:45"), handlersBuilt);
    EXPECT_FALSE(reg->IsRegistered(kMsgG2CGetGuide));  // calling either would crash
    EXPECT_EQ(owner.calls, 0);
}

TEST_F(Registry, DestroyingTheRegistryEmptiesIt) {
    BonusOwner owner;
    EXPECT_TRUE(CGameMsgHandlerManager::getHinstance()->IsRegistered(kMsgG2CLoginBonus));
    delete CGameMsgHandlerManager::getHinstance();
    // Checked before the next getHinstance(), which creates a fresh registry. That new one is also
    // what the destructor of `owner` calls UnregisterOwner on.
    EXPECT_EQ(CGameMsgHandlerManager::m_this, nullptr);
    EXPECT_FALSE(CGameMsgHandlerManager::getHinstance()->IsRegistered(kMsgG2CLoginBonus));
}

}  // namespace
