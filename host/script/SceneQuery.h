#pragma once
// Looking into the running scene as a player sees it: nodes by class, by the picture they show, by
// the text of their label; and touching them through the real touch dispatcher.

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace testsupport {

engine::Scene* runningScene();

// On the stage, and it and every ancestor visible.
bool isShown(const engine::Node* node);

// Every node of the subtree (root included) of class T, in drawing order (null root: the running scene).
template <class T>
void collect(engine::Node* node, bool shownOnly, std::vector<T*>& out) {
    if (!node || (shownOnly && !node->isVisible())) return;
    if (T* t = dynamic_cast<T*>(node)) out.push_back(t);
    for (engine::Node* c : node->getChildren()) collect<T>(c, shownOnly, out);
}
template <class T>
std::vector<T*> findAll(engine::Node* root = nullptr, bool shownOnly = false) {
    std::vector<T*> out;
    collect<T>(root ? root : runningScene(), shownOnly, out);
    return out;
}
template <class T>
T* findFirst(engine::Node* root = nullptr, bool shownOnly = false) {
    std::vector<T*> all = findAll<T>(root, shownOnly);
    return all.empty() ? nullptr : all.front();
}

// The text a label node shows (text labels, character-atlas labels, text fields); false for others.
bool labelTextOf(const engine::Node* node, std::string& text);
// The picture a sprite or nine-slice sprite shows ("" for labels and other nodes).
std::string pictureOf(const engine::Node* node);
// `shown` is the picture `wanted` names: the same name, or a path ending in "/" + wanted.
bool pictureMatches(const std::string& shown, const std::string& wanted);

// The shown node drawn last (on top) with that label text or picture; null when none.
engine::Node* findLabel(const std::string& text, engine::Node* root = nullptr);
engine::Node* findPicture(const std::string& name, engine::Node* root = nullptr);
// Every text shown by a label, in drawing order (for failure messages).
std::vector<std::string> shownLabelTexts(engine::Node* root = nullptr);

// The centre of the node's content in design (world) coordinates.
engine::Vec2 centreOf(const engine::Node* node);

// Queues a touch down and up at the point; the next frame dispatches both.
void injectTap(const engine::Vec2& point);

}  // namespace testsupport
