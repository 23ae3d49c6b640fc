#pragma once
// The native callbacks the host calls into the core with (login, payment, location, scan, errors), as
// exported C functions named "Java_com_varnok_qdz_TestGame_" + the callback's name; each takes the
// environment and the calling object first.
//
// Who defines them: the game core. Until the core's bridge exists, host/bridge/NativeCallbacks.cpp
// defines every one as a weak function that forwards to a handler table (`nativeHandlers()`); a callback
// without a handler does nothing. The core takes them over in one of two ways:
//  - preferred: install its handlers with `setNativeHandlers(...)` (or set single members of
//    `nativeHandlers()`) at start-up, before the host can call back;
//  - or define the functions itself with exactly these signatures. A strong definition overrides the weak
//    one only if its object file is part of the link (a static archive member is pulled in only for a
//    symbol that is still undefined), so keep such definitions in a file that is linked for other reasons.
//
// Threads: the desktop host calls onLoginSuccess, onLoginError, onSwitchAccount, onPaymentSuccess,
// onPaymentError and onError on the engine thread (through the main-thread post queue); onGetLocationSuccess,
// onGetLocationFaild and onScanEnd come from another thread and must not touch engine objects directly.

#include <functional>

#include "host/bridge/JniTypes.h"

extern "C" {
// memberId and token are kept by the core; the two values between them are the channel's and unused.
void Java_com_varnok_qdz_TestGame_onLoginSuccess(host::JniEnv* env, host::jobject self,
                                                 host::jstring memberId, host::jint channelValue1,
                                                 host::jint channelValue2, host::jstring token);
void Java_com_varnok_qdz_TestGame_onLoginError(host::JniEnv* env, host::jobject self);
void Java_com_varnok_qdz_TestGame_onSwitchAccount(host::JniEnv* env, host::jobject self);
void Java_com_varnok_qdz_TestGame_onPaymentSuccess(host::JniEnv* env, host::jobject self,
                                                   host::jstring result);
void Java_com_varnok_qdz_TestGame_onPaymentError(host::JniEnv* env, host::jobject self);
void Java_com_varnok_qdz_TestGame_onError(host::JniEnv* env, host::jobject self, host::jstring message);
void Java_com_varnok_qdz_TestGame_onGetLocationSuccess(host::JniEnv* env, host::jobject self,
                                                       host::jdouble latitude, host::jdouble longitude);
void Java_com_varnok_qdz_TestGame_onGetLocationFaild(host::JniEnv* env, host::jobject self,
                                                     host::jstring message);
void Java_com_varnok_qdz_TestGame_onScanEnd(host::JniEnv* env, host::jobject self, host::jstring result);
}

namespace host {

// The handlers the weak callbacks forward to. An empty member means "the core does nothing".
struct NativeHandlers {
    std::function<void(JniEnv*, jobject, const jstring& memberId, jint, jint, const jstring& token)>
        onLoginSuccess;
    std::function<void(JniEnv*, jobject)> onLoginError;
    std::function<void(JniEnv*, jobject)> onSwitchAccount;
    std::function<void(JniEnv*, jobject, const jstring& result)> onPaymentSuccess;
    std::function<void(JniEnv*, jobject)> onPaymentError;
    std::function<void(JniEnv*, jobject, const jstring& message)> onError;
    std::function<void(JniEnv*, jobject, jdouble latitude, jdouble longitude)> onGetLocationSuccess;
    std::function<void(JniEnv*, jobject, const jstring& message)> onGetLocationFaild;
    std::function<void(JniEnv*, jobject, const jstring& result)> onScanEnd;
};

// Replaces the whole table. Thread-safe against callbacks running on other threads: a callback uses the
// table as it was when the callback started.
void setNativeHandlers(NativeHandlers handlers);
// A copy of the current table (to change one member and set it back).
NativeHandlers nativeHandlers();
void clearNativeHandlers();

}  // namespace host
