/*
 * Holds one current view in a scene and routes the back key. runWithView() and switchToView() both
 * move a view in from wherever it was, and the second also removes the previous one. The scene
 * registers for keys after its entering transition and leaves when its exit begins, while the
 * shared hooks decide what the back key does.
 */
#include "view/SceneBase.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"

namespace {
// A function-local static is built on first use, so hooks can be set at any point of start-up.
CSceneBase::BackKeyHooks& hooks() {
    static CSceneBase::BackKeyHooks h;
    return h;
}

// The assertion the scene framework reports a null view with.
void reportNullView(const char* function, int line) {
    engine::assertLog("Classes/view/SceneBase", function, line);
    engine::assertFailed("view==NULL");
}

// Takes the view from its parent without stopping its actions or timers, keeping it alive meanwhile.
void detachKeepingAlive(engine::Node* view) {
    if (view->getParent() != nullptr) view->removeFromParentAndCleanup(false);
}
}  // namespace

CSceneBase::CSceneBase() { init(); }

CSceneBase::~CSceneBase() {
    // Covers a scene destroyed without an exit transition.
    if (engine::KeypadDispatcher* keypad = engine::Director::getInstance()->getKeypadDispatcher())
        keypad->removeDelegate(this);
}

void CSceneBase::setBackKeyHooks(BackKeyHooks h) { hooks() = std::move(h); }
const CSceneBase::BackKeyHooks& CSceneBase::backKeyHooks() { return hooks(); }

// Compares addresses without dereferencing `node`, so it can be asked about a view that may
// already be gone.
bool CSceneBase::isOwnChild(const engine::Node* node) const {
    const auto& children = getChildren();
    return std::find(children.begin(), children.end(), node) != children.end();
}

void CSceneBase::runWithView(engine::Node* view) {
    if (view == nullptr) {
        reportNullView(__func__, 18);
        return;
    }
    // The old parent may hold the last reference; without this retain, detaching could destroy the
    // view before addChild().
    view->retain();
    detachKeepingAlive(view);
    addChild(view);
    view->release();
    m_currentView = view;
}

void CSceneBase::switchToView(engine::Node* view) {
    if (view == nullptr) {
        reportNullView(__func__, 26);
        return;
    }
    if (view == m_currentView) return;
    // Taken before the old view is removed, because the new one may be its child and would
    // otherwise go with it.
    view->retain();
    // The current view may have been taken away by someone else; only a view still ours is removed.
    if (m_currentView != nullptr && isOwnChild(m_currentView)) removeChild(m_currentView, true);
    detachKeepingAlive(view);
    m_currentView = view;
    addChild(view);
    view->release();
}

void CSceneBase::keyBackClicked() {
    const BackKeyHooks& h = hooks();
    // Calling an empty std::function throws, so each hook is tested first. An open web view uses
    // up the key press, and no exit prompt follows.
    if (h.isWebViewOpen && h.isWebViewOpen()) {
        if (h.closeWebView) h.closeWebView();
        return;
    }
    if (h.showExitPrompt) h.showExitPrompt();
}

void CSceneBase::onEnterTransitionDidFinish() {
    engine::Scene::onEnterTransitionDidFinish();
    engine::Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
}

void CSceneBase::onExitTransitionDidStart() {
    engine::Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
    engine::Scene::onExitTransitionDidStart();
}
