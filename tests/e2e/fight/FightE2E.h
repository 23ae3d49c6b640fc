#pragma once
// What the battle's end-to-end tests share: a new role made through the protocol, so that the game
// (or a protocol client) finds it ready.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "NP_Client.pb.h"
#include "protocol/MsgCodes.h"
#include "ProtoClient.h"
#include "host/desktop/PaymentNotice.h"

namespace fighte2e {

// Logs `member` in on the game port and creates its role; the client stays logged in.
inline net_protocol::P2CCreateRole createRole(e2e::ProtoClient& c, std::uint16_t gamePort,
                                              std::int64_t member, const std::string& name) {
    using namespace net_protocol;
    P2CCreateRole made;
    EXPECT_TRUE(c.connect(gamePort));
    C2PLoginVostrik login;
    login.set_member_id(member);
    login.set_token(host::desktop::makeDevLoginToken(std::to_string(member)).value_or(""));
    c.send(kMsgC2PLoginVostrik, login);
    P2CLogin answer;
    EXPECT_TRUE(c.expect(kMsgP2CLogin, &answer));
    C2PCreateRole create;
    create.set_name(name);
    create.set_type(kRoleTypeDefMale);
    c.send(kMsgC2PCreateRole, create);
    EXPECT_TRUE(c.expect(kMsgP2CCreateRole, &made));
    EXPECT_EQ(made.result(), 0);
    return made;
}

}  // namespace fighte2e
