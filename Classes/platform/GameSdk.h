#pragma once
// The channel's login and payment service of the Java host. The host answers through the native
// callbacks (platform/NativeBridge.h), which bring every answer onto the main thread through the engine's
// post queue before anything here runs; so the callbacks below always run on the main thread, in a frame.
//
//   CGameSdk* sdk = CGameSdk::getHinstance();
//   sdk->setLoginSuccessCallback(engine::CallFuncN::create(this,
//   ENGINE_CALLFUNC_N(CLoginView::_onSdkLoginSuccess))); sdk->doLogin();
//   ...                                      // later, in _onSdkLoginSuccess:
//   std::int64_t member = 0;
//   if (!sdk->getMemberIdValue(member)) return;   // refused: logged, nothing sent
//   msg.set_member_id(member); msg.set_token(sdk->getToken());

#include <cstdint>
#include <string>

#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "engine/base/Ref.h"

class CGameSdk : public engine::Ref, public CSingleton<CGameSdk> {
public:
    CGameSdk();
    ~CGameSdk() override;

    // Node callbacks, each retained; setting one releases the one it replaces (null clears). Their virtual
    // slots follow the engine object's in this order: keep it.
    virtual engine::CallFuncN* getLoginSuccessCallback() const { return m_loginSuccess; }
    virtual void setLoginSuccessCallback(engine::CallFuncN* callback);
    virtual engine::CallFuncN* getLoginFaildCallback() const { return m_loginFaild; }
    virtual void setLoginFaildCallback(engine::CallFuncN* callback);
    virtual engine::CallFuncN* getSwitchAccountCallback() const { return m_switchAccount; }
    virtual void setSwitchAccountCallback(engine::CallFuncN* callback);
    virtual engine::CallFuncN* getPaySuccessCallback() const { return m_paySuccess; }
    virtual void setPaySuccessCallback(engine::CallFuncN* callback);
    virtual engine::CallFuncN* getPayErrorCallback() const { return m_payError; }
    virtual void setPayErrorCallback(engine::CallFuncN* callback);

    // Host calls: "showLoginDialog", "showUserCenter", "paymentForItem" (the price goes as a float). Each
    // returns false when the host has no such method (nothing else happens then).
    bool doLogin();
    bool showUserCenter();
    bool payment(const std::string& name, float price, const std::string& extra);

    // What the host's callbacks do once on the main thread. A failed channel login runs nothing.
    void _onLoginSuccess();                       // the login-success callback with a new empty node
    void _onSwitchAccount();                      // the switch-account callback with a new empty node
    void _onPaySuccess(const std::string& text);  // stores the text, then the pay-success callback
    void _onPayError();                           // the pay-error callback

    // As the host delivered them (the token is never logged).
    const std::string& getMemberId() const { return m_memberId; }
    const std::string& getToken() const { return m_token; }
    const std::string& getPayResult() const { return m_payResult; }
    void setMemberId(const std::string& id) { m_memberId = id; }
    void setToken(const std::string& token) { m_token = token; }

    // The member id as the 64-bit number C2PLoginVostrik carries. Only a text of 1 to 19 ASCII digits whose
    // value fits a signed 64-bit integer (at most 9223372036854775807) is accepted; anything else (empty,
    // a sign, blanks, letters, too large) is refused with the log line
    // "CGameSdk: member id \"...\" refused: not a decimal 64-bit number" and `out` is left unchanged.
    bool getMemberIdValue(std::int64_t& out) const;
    // The rule above for any text, without logging (tests, the login view).
    static bool parseMemberId(const std::string& text, std::int64_t& out);

private:
    void run(engine::CallFuncN* callback);

    engine::CallFuncN* m_loginSuccess = nullptr;
    engine::CallFuncN* m_loginFaild = nullptr;
    engine::CallFuncN* m_switchAccount = nullptr;
    engine::CallFuncN* m_paySuccess = nullptr;
    engine::CallFuncN* m_payError = nullptr;
    std::string m_memberId;
    std::string m_token;
    std::string m_payResult;
};
