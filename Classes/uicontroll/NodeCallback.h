#pragma once
// Node callbacks: a retained call object that calls one member of a target with one node. The
// widget puts the node to report into the call object's target slot, then executes it.

#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"

namespace uictl {

// Keeps `next` (retained) in `slot` and drops the one it held. The same object twice is a no-op.
inline void replaceCallback(engine::CallFuncN*& slot, engine::CallFuncN* next) {
    if (slot == next) return;
    if (next != nullptr) next->retain();
    if (slot != nullptr) slot->release();
    slot = next;
}

// Runs `callback` with `node` as its node argument. The callback and `keepAlive` (the widget doing the
// call) stay alive for the call even when the receiver removes the widget or replaces the callback.
inline void runCallback(engine::CallFuncN* callback, engine::Node* node, engine::Ref* keepAlive = nullptr) {
    if (callback == nullptr) return;
    callback->retain();
    if (keepAlive != nullptr) keepAlive->retain();
    callback->setTarget(node);
    callback->execute();
    callback->setTarget(nullptr);
    if (keepAlive != nullptr) keepAlive->release();
    callback->release();
}

}  // namespace uictl
