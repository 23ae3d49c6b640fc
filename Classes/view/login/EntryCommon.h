#pragma once
// What the entry screens (login, server list, role creation) share.

#include <string>

#include "NP_Client.pb.h"
#include "Singleton.h"

namespace engine {
class Node;
}

namespace entry {

// The one-button result box ("dakuangkuangbeijing.png", 550 x 350) titled with the table text of `key`.
void showResultBox(const std::string& key);

// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool isValidUtf8(const std::string& text);

// Lets go of the singleton's own reference to an engine object, so that it is destroyed by its own
// destructor once nobody else holds it (a scene the director has replaced, a dialog off the stage).
template <class T>
void releaseSingleton() {
    T* instance = CSingleton<T>::m_this;
    if (instance == nullptr) return;
    CSingleton<T>::m_this = nullptr;
    instance->release();
}

// The role profile becomes the player's and the game is entered with its role id.
void enterGameAs(const net_protocol::P2CRoleProfile& role);

}  // namespace entry
