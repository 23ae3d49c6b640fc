/*
 * Clears those of the shared list's three callbacks whose target is the given owner. The instance
 * pointer is read directly and may be null; then, as with a null owner, nothing happens.
 */
#include "view/team/SelectDialogHooks.h"

#include "view/characters/ItemSelectListView.h"

namespace {
bool calls(engine::CallFuncN* callback, engine::Ref* owner) {
    return callback != nullptr && callback->getTargetCallback() == owner;
}
}  // namespace

void releaseSelectCallbacks(engine::Ref* owner) {
    CItemSelectListView* list = CSingleton<CItemSelectListView>::m_this;
    if (list == nullptr || owner == nullptr) return;
    if (calls(list->getCloseCallback(), owner)) list->setCloseCallback(nullptr);
    if (calls(list->getHideCallback(), owner)) list->setHideCallback(nullptr);
    if (calls(list->getUnselCallback(), owner)) list->setUnselCallback(nullptr);
}
