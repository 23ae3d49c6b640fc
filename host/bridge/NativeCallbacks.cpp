/*
 * Forwards each host callback to a handler held in one shared table that is replaced whole and not
 * edited in place. An exported function takes its own snapshot of the table through current() and
 * calls the matching member if one is set, so the lock covers only the copying of a pointer and no
 * handler runs under it. The definitions are weak, so a strong one in the link takes the place of
 * the forwarding one.
 */
#include "host/bridge/NativeCallbacks.h"

#include <memory>
#include <mutex>

namespace host {
namespace {
std::mutex gHandlersMutex;
// Shared, so a callback running on another thread keeps the table it started with alive.
std::shared_ptr<const NativeHandlers> gHandlers = std::make_shared<NativeHandlers>();

// The returned shared pointer, not the lock, keeps the table alive for the caller, so a handler
// may itself call setNativeHandlers() without deadlock.
std::shared_ptr<const NativeHandlers> current() {
    std::lock_guard<std::mutex> lock(gHandlersMutex);
    return gHandlers;
}
}  // namespace

void setNativeHandlers(NativeHandlers handlers) {
    // The new table is built before the lock is taken, so callbacks wait only for the pointer
    // swap.
    auto next = std::make_shared<const NativeHandlers>(std::move(handlers));
    std::lock_guard<std::mutex> lock(gHandlersMutex);
    gHandlers = std::move(next);
}

// Returns by value: editing the result changes nothing until it is passed to setNativeHandlers().
NativeHandlers nativeHandlers() { return *current(); }

void clearNativeHandlers() { setNativeHandlers(NativeHandlers{}); }

}  // namespace host

#define HOST_WEAK __attribute__((weak))

extern "C" {

HOST_WEAK void Java_com_varnok_qdz_TestGame_onLoginSuccess(host::JniEnv* env, host::jobject self,
                                                           host::jstring memberId, host::jint v1,
                                                           host::jint v2, host::jstring token) {
    // Calling an empty std::function throws std::bad_function_call, so this callback and those
    // below test the member first.
    auto h = host::current();
    if (h->onLoginSuccess) h->onLoginSuccess(env, self, memberId, v1, v2, token);
}

HOST_WEAK void Java_com_varnok_qdz_TestGame_onLoginError(host::JniEnv* env, host::jobject self) {
    auto h = host::current();
    if (h->onLoginError) h->onLoginError(env, self);
}

HOST_WEAK void Java_com_varnok_qdz_TestGame_onSwitchAccount(host::JniEnv* env, host::jobject self) {
    auto h = host::current();
    if (h->onSwitchAccount) h->onSwitchAccount(env, self);
}

HOST_WEAK void Java_com_varnok_qdz_TestGame_onPaymentSuccess(host::JniEnv* env, host::jobject self,
                                                             host::jstring result) {
    auto h = host::current();
    if (h->onPaymentSuccess) h->onPaymentSuccess(env, self, result);
}

HOST_WEAK void Java_com_varnok_qdz_TestGame_onPaymentError(host::JniEnv* env, host::jobject self) {
    auto h = host::current();
    if (h->onPaymentError) h->onPaymentError(env, self);
}

HOST_WEAK void Java_com_varnok_qdz_TestGame_onError(host::JniEnv* env, host::jobject self,
                                                    host::jstring message) {
    auto h = host::current();
    if (h->onError) h->onError(env, self, message);
}

HOST_WEAK void Java_com_varnok_qdz_TestGame_onGetLocationSuccess(host::JniEnv* env, host::jobject self,
                                                                 host::jdouble latitude,
                                                                 host::jdouble longitude) {
    auto h = host::current();
    if (h->onGetLocationSuccess) h->onGetLocationSuccess(env, self, latitude, longitude);
}

HOST_WEAK void Java_com_varnok_qdz_TestGame_onGetLocationFaild(host::JniEnv* env, host::jobject self,
                                                               host::jstring message) {
    auto h = host::current();
    if (h->onGetLocationFaild) h->onGetLocationFaild(env, self, message);
}

HOST_WEAK void Java_com_varnok_qdz_TestGame_onScanEnd(host::JniEnv* env, host::jobject self,
                                                      host::jstring result) {
    auto h = host::current();
    if (h->onScanEnd) h->onScanEnd(env, self, result);
}

}  // extern "C"
