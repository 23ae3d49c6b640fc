#pragma once
// Routes each server message to the member function that registered for its code. Each registration
// is a template instance that knows the owner class, the code and the body type, so the body is
// decoded into the right message before the owner sees it.
//
//   mgr->Register<CPlayerDataManager, kMsgG2CInitData, net_protocol::G2CInitData>(this,
//   &CPlayerDataManager::_onInitData); mgr->Register<CPlayerDataManager, kMsgP2CEnterGame>(this,
//   &CPlayerDataManager::_onEnterGame);
//
// An owner derived from CSingleton<Owner> loses its registrations when it is destroyed; any other owner
// that can be destroyed calls UnregisterOwner(this) in its destructor. A later instance then registers
// again and receives the messages.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "GameLog.h"
#include "protocol/ExternalReader.h"
#include "protocol/MsgCodes.h"
#include "Singleton.h"
#include "engine/base/Log.h"

CExternalReader* GetReader();

namespace msghandler_detail {
constexpr const char* kSourceName = "Classes/Net/MsgHandlerManager";

// What became of a received frame.
enum class EDelivery {
    kNoHandler,  // nobody registered its code
    kHandled,    // the owner was called
    kBadBody,    // the body did not decode (or came where none was expected): the owner was not called
};

// The address the singleton's destruction reports: its CSingleton<Owner> part (not always at the
// owner's own address when Owner has several bases). Other owners are known by their address.
template <class Owner>
const void* ownerKey(Owner* owner) {
    if constexpr (std::is_base_of_v<CSingleton<Owner>, Owner>) {
        return owner == nullptr ? nullptr : static_cast<const void*>(static_cast<CSingleton<Owner>*>(owner));
    } else {
        return owner;
    }
}

// Whether `handlerType` (a message's full type name, or null for a handler without body) is what the code
// table says the code carries. A mismatch, or a code the table does not know, is an assertion line
// naming both types: the registration is refused instead of failing every frame later in ReadBody.
inline bool bodyMatches(std::int32_t code, const char* handlerType) {
    const char* tableType = nullptr;
    bool known = false;
    for (const SMsgCodeBody& entry : kMsgS2CBodies) {
        if (entry.code == code) {
            tableType = entry.bodyType;
            known = true;
            break;
        }
    }
    const bool same = known && ((tableType == nullptr && handlerType == nullptr) ||
                                (tableType != nullptr && handlerType != nullptr &&
                                 std::string_view(tableType) == std::string_view(handlerType)));
    if (!same) {
        const std::string text = "handler for code " + std::to_string(code) + " takes " +
                                 (handlerType ? handlerType : "no body") + ", the code carries " +
                                 (!known      ? "nothing known"
                                  : tableType ? tableType
                                              : "no body");
        engine::assertFailed(text.c_str());
    }
    return same;
}
}  // namespace msghandler_detail

template <class Owner>
struct SFunctionHolder0 {
    typedef void (Owner::*HandlerFunction0)();
};

template <class Owner, class Msg>
struct SFunctionHolder1 {
    typedef void (Owner::*HandlerFunction1)(Msg&);
};

class IMsgHandler {
public:
    virtual bool Call() const = 0;
    virtual ~IMsgHandler() {}
    // The registering object, compared when its registrations are removed.
    virtual const void* GetOwner() const = 0;
    // Its CSingleton part when it has one, else the same as GetOwner().
    virtual const void* GetOwnerKey() const = 0;
};

// A message without body.
template <class Owner, typename CodeT, CodeT Min, CodeT Max>
class CMsgHandler0 : public IMsgHandler {
public:
    typedef typename SFunctionHolder0<Owner>::HandlerFunction0 Function;

    CMsgHandler0(CodeT code, Owner* owner, Function function)
        : m_code(code), m_owner(owner), m_function(function) {
        if (!(code > Min && code < Max))
            engine::assertLog(msghandler_detail::kSourceName, "CMsgHandler0", 43);
        if (owner == nullptr) engine::assertLog(msghandler_detail::kSourceName, "CMsgHandler0", 44);
        if (function == nullptr) engine::assertLog(msghandler_detail::kSourceName, "CMsgHandler0", 45);
    }

    void Rebind(Owner* owner, Function function) {
        m_owner = owner;
        m_ownerKey = msghandler_detail::ownerKey(owner);
        m_function = function;
    }

    bool Call() const override {
        CExternalReader* reader = GetReader();
        if (reader == nullptr || !reader->ReadBody()) {
            CGameLog("ReadBody MsgCode = %d", static_cast<int>(m_code));
            engine::assertLog(msghandler_detail::kSourceName, "Call", 55);
            return false;
        }
        (m_owner->*m_function)();
        return true;
    }

    const void* GetOwner() const override { return m_owner; }
    const void* GetOwnerKey() const override { return m_ownerKey; }

private:
    CodeT m_code;
    Owner* m_owner;
    const void* m_ownerKey = nullptr;  // taken while the owner is alive
    Function m_function;
};

// A message with a body of type Msg.
template <class Owner, typename CodeT, CodeT Min, CodeT Max, class Msg>
class CMsgHandler1 : public IMsgHandler {
public:
    typedef typename SFunctionHolder1<Owner, Msg>::HandlerFunction1 Function;

    CMsgHandler1(CodeT code, Owner* owner, Function function)
        : m_code(code), m_owner(owner), m_function(function) {
        if (!(code > Min && code < Max))
            engine::assertLog(msghandler_detail::kSourceName, "CMsgHandler1", 76);
        if (owner == nullptr) engine::assertLog(msghandler_detail::kSourceName, "CMsgHandler1", 77);
        if (function == nullptr) engine::assertLog(msghandler_detail::kSourceName, "CMsgHandler1", 78);
    }

    void Rebind(Owner* owner, Function function) {
        m_owner = owner;
        m_ownerKey = msghandler_detail::ownerKey(owner);
        m_function = function;
    }

    bool Call() const override {
        Msg message;  // lives only for this call
        CExternalReader* reader = GetReader();
        if (reader == nullptr || !reader->ReadBody(message)) {
            CGameLog("ReadBody MsgCode = %d", static_cast<int>(m_code));
            engine::assertLog(msghandler_detail::kSourceName, "Call", 89);
            return false;
        }
        (m_owner->*m_function)(message);
        return true;
    }

    const void* GetOwner() const override { return m_owner; }
    const void* GetOwnerKey() const override { return m_ownerKey; }

private:
    CodeT m_code;
    Owner* m_owner;
    const void* m_ownerKey = nullptr;  // taken while the owner is alive
    Function m_function;
};

template <typename CodeT, CodeT Min, CodeT Max>
class CMsgHandlerManager : public CSingleton<CMsgHandlerManager<CodeT, Min, Max>> {
public:
    CMsgHandlerManager() { singleton_detail::destroyedHook() = &CMsgHandlerManager::OnSingletonDestroyed; }
    // The handler objects live on (one per registration instance); only the map goes.
    ~CMsgHandlerManager() { m_handlers.clear(); }

    template <class Owner, CodeT Code, class Msg>
    void Register(Owner* owner, void (Owner::*function)(Msg&)) {
        if (owner == nullptr) engine::assertLog(msghandler_detail::kSourceName, "Register", 118);
        if (function == nullptr) engine::assertLog(msghandler_detail::kSourceName, "Register", 119);
        static CMsgHandler1<Owner, CodeT, Min, Max, Msg> handler(Code, owner, function);
        Insert(Code, owner, function, handler, Msg::default_instance().GetTypeName().c_str());
    }

    template <class Owner, CodeT Code>
    void Register(Owner* owner, void (Owner::*function)()) {
        if (owner == nullptr) engine::assertLog(msghandler_detail::kSourceName, "Register", 109);
        if (function == nullptr) engine::assertLog(msghandler_detail::kSourceName, "Register", 110);
        static CMsgHandler0<Owner, CodeT, Min, Max> handler(Code, owner, function);
        Insert(Code, owner, function, handler, nullptr);
    }

    // Runs the handler of `code`; false when there is none (the frame's body then stays unread).
    bool Call(CodeT code) { return Deliver(code) != msghandler_detail::EDelivery::kNoHandler; }

    // The same, telling a body that did not decode (the owner was not called) from a handled frame.
    msghandler_detail::EDelivery Deliver(CodeT code) {
        if (!InRange(code)) engine::assertLog(msghandler_detail::kSourceName, "Call", 126);
        auto it = m_handlers.find(code);
        if (it == m_handlers.end() || it->second == nullptr) return msghandler_detail::EDelivery::kNoHandler;
        return it->second->Call() ? msghandler_detail::EDelivery::kHandled
                                  : msghandler_detail::EDelivery::kBadBody;
    }

    // Removes every registration of `owner` (its destructor calls this); returns how many went.
    int UnregisterOwner(const void* owner) {
        int removed = 0;
        for (auto it = m_handlers.begin(); it != m_handlers.end();) {
            if (it->second != nullptr &&
                (it->second->GetOwner() == owner || it->second->GetOwnerKey() == owner)) {
                it = m_handlers.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
        return removed;
    }

    bool IsRegistered(CodeT code) const { return m_handlers.count(code) != 0; }

    // Any singleton's destruction: its registrations go (nothing while no registry exists).
    static void OnSingletonDestroyed(const void* singletonPart) {
        if (CMsgHandlerManager* self = CSingleton<CMsgHandlerManager>::m_this)
            self->UnregisterOwner(singletonPart);
    }

    static bool InRange(CodeT code) { return code > Min && code < Max; }

private:
    // The first registration of a code stays. A code that cannot have a handler, a null owner or a
    // null function is never entered: calling it could only crash. Nor is a handler whose body type is
    // not the one the code carries: every frame would fail to decode.
    template <class Owner, class Function, class Handler>
    void Insert(CodeT code, Owner* owner, Function function, Handler& handler, const char* bodyType) {
        if (owner == nullptr || function == nullptr || !InRange(code)) return;
        if (!msghandler_detail::bodyMatches(code, bodyType)) return;
        if (m_handlers.count(code) != 0) return;
        // The instance's handler object is shared by every owner that ever registers it: bind it to
        // the one entering the map now (a new instance after the old one unregistered).
        handler.Rebind(owner, function);
        m_handlers[code] = &handler;
    }

    std::map<CodeT, IMsgHandler*> m_handlers;
};

// The registry the client uses.
typedef CMsgHandlerManager<EMsgS2CCode, kMsgS2CCodeBegin, kMsgS2CCodeEnd> CGameMsgHandlerManager;
