/*
 * Builds an autoreleased node sized to the director's window, placed by its bottom-left corner but
 * pivoting on its centre.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace engine {

Scene::Scene() = default;

Scene* Scene::create() {
    Scene* s = new Scene();
    s->init();
    s->autorelease();
    return s;
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
    return true;
}

}  // namespace engine
