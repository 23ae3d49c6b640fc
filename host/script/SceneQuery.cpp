/*
 * Searches the running scene's node tree for what a player would see, and queues touches at chosen
 * points. Lookups by label text and by picture name share one helper, which gathers the visible
 * nodes in drawing order and walks them backwards. A caller can find a node, take its centre in
 * world coordinates and tap there, which takes effect only when the next frame runs.
 */
#include "SceneQuery.h"

#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/text/LabelAtlas.h"
#include "engine/text/LabelTTF.h"

namespace testsupport {

engine::Scene* runningScene() { return engine::Director::getInstance()->getRunningScene(); }

bool isShown(const engine::Node* node) {
    if (!node || !node->isRunning()) return false;
    // The flag belongs to one node, so a hidden parent hides a node whose own flag is still set.
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool labelTextOf(const engine::Node* node, std::string& text) {
    if (auto* l = dynamic_cast<const engine::LabelTTF*>(node)) {
        text = l->getString();
        return true;
    }
    if (auto* a = dynamic_cast<const engine::LabelAtlas*>(node)) {
        text = a->getString();
        return true;
    }
    return false;
}

std::string pictureOf(const engine::Node* node) {
    // Tested before the sprite casts, so a text label gives no picture name even if its class is
    // also a sprite.
    if (dynamic_cast<const engine::LabelTTF*>(node)) return {};
    if (auto* s = dynamic_cast<const engine::Sprite*>(node)) return s->getPictureName();
    if (auto* s9 = dynamic_cast<const engine::Scale9Sprite*>(node)) return s9->getPictureName();
    return {};
}

bool pictureMatches(const std::string& shown, const std::string& wanted) {
    if (wanted.empty() || shown.empty()) return false;
    if (shown == wanted) return true;
    // The longer size is checked first so the index before the suffix cannot wrap. "ui/ok.png"
    // matches "ok.png" because index 2 is '/', but "ui/book.png" does not, as index 4 is 'o'.
    return shown.size() > wanted.size() &&
           shown.compare(shown.size() - wanted.size(), wanted.size(), wanted) == 0 &&
           shown[shown.size() - wanted.size() - 1] == '/';
}

namespace {
template <class Match>
engine::Node* lastShown(engine::Node* root, Match match) {
    // The search prunes hidden subtrees from the root down; isShown is still needed for ancestors
    // above a given root and for nodes not running.
    std::vector<engine::Node*> all = findAll<engine::Node>(root, true);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (isShown(*it) && match(*it)) return *it;
    return nullptr;
}
}  // namespace

engine::Node* findLabel(const std::string& text, engine::Node* root) {
    return lastShown(root, [&](engine::Node* n) {
        std::string t;
        return labelTextOf(n, t) && t == text;
    });
}

engine::Node* findPicture(const std::string& name, engine::Node* root) {
    return lastShown(root, [&](engine::Node* n) { return pictureMatches(pictureOf(n), name); });
}

std::vector<std::string> shownLabelTexts(engine::Node* root) {
    std::vector<std::string> out;
    for (engine::Node* n : findAll<engine::Node>(root, true)) {
        std::string t;
        if (isShown(n) && labelTextOf(n, t) && !t.empty()) out.push_back(t);
    }
    return out;
}

engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size& s = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
}

void injectTap(const engine::Vec2& point) {
    // Down and up share one id to form a single touch, while a new id per call keeps taps queued
    // in the same frame apart.
    static int nextId = 1000;
    const int id = nextId++;
    engine::Director* d = engine::Director::getInstance();
    d->injectTouchBegan(id, point);
    d->injectTouchEnded(id, point);
}

}  // namespace testsupport
