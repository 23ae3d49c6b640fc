#pragma once
// Accounts on a running devserver made the way a second player's client would make them: channel login
// with a development token, role creation. For tests and benches that need an account with a role, or a
// second session of the same account.

#include <cstdint>
#include <string>

#include "NP_Client.pb.h"
#include "ProtoClient.h"

namespace e2e {

// Connects `c` to the game port and logs `member` in; false when no login answer came.
bool loginAs(ProtoClient& c, int gamePort, std::int64_t member, net_protocol::P2CLogin* answer = nullptr);

// Gives `member` a role named `name` (kept when it has one already); its id in `roleId` when given.
bool giveRole(int gamePort, std::int64_t member, const std::string& name, std::uint64_t* roleId = nullptr);

}  // namespace e2e
