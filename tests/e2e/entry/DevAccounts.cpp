/*
 * Logs an account in on the game port and can make sure that it has a role. The caller's client
 * stays connected after a login, while the client used to give a role lives only for that call.
 */
#include "DevAccounts.h"

#include "protocol/MsgCodes.h"
#include "host/desktop/PaymentNotice.h"

namespace e2e {

bool loginAs(ProtoClient& c, int gamePort, std::int64_t member, net_protocol::P2CLogin* answer) {
    if (!c.connect(gamePort)) return false;
    net_protocol::C2PLoginVostrik login;
    login.set_member_id(member);
    login.set_token(host::desktop::makeDevLoginToken(std::to_string(member)).value_or(""));
    if (!c.send(kMsgC2PLoginVostrik, login)) return false;
    net_protocol::P2CLogin reply;
    if (!c.expect(kMsgP2CLogin, &reply)) return false;
    // Written only after a reply, so a failed login leaves the caller's object untouched.
    if (answer != nullptr) *answer = reply;
    return true;
}

bool giveRole(int gamePort, std::int64_t member, const std::string& name, std::uint64_t* roleId) {
    ProtoClient c;
    net_protocol::P2CLogin login;
    if (!loginAs(c, gamePort, member, &login)) return false;
    // An existing role keeps its own name; the one passed in is ignored.
    if (login.has_role()) {
        if (roleId != nullptr) *roleId = login.role().role_id();
        return true;
    }
    net_protocol::C2PCreateRole create;
    create.set_name(name);
    create.set_type(net_protocol::kRoleTypeDefFemale);
    c.send(kMsgC2PCreateRole, create);
    net_protocol::P2CCreateRole created;
    if (!c.expect(kMsgP2CCreateRole, &created) || created.result() != 0 || !created.has_role()) return false;
    if (roleId != nullptr) *roleId = created.role().role_id();
    return true;
}

}  // namespace e2e
