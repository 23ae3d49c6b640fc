/*
 * Keeps a scrollable picture whose children are the point sprites and the player's icon, so they
 * move and scale together. Points are first collected by id in m_points; updateShow then turns
 * them into sprites, and setPlayerPos needs them to place the icon. A touch arrives in
 * onMapPointClick, which reports entering, starts a walk that _onWalkEnd finishes, or jumps and
 * reports the arrival at once. During a walk m_ready is false and m_walkTarget holds a reference
 * to the point; hiding the layer ends the walk without a report.
 */
#include "view/map/MapLayer.h"

#include <algorithm>

#include "GameLog.h"
#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/TouchableSprite.h"
#include "view/main/PlayerHeadInfo.h"

MapLayer* MapLayer::create() {
    auto* layer = new MapLayer();
    layer->initLayer();
    layer->autorelease();
    return layer;
}

MapLayer::~MapLayer() {
    // A walk cut off by the layer's end never reaches _onWalkEnd, so the reference taken in
    // onMapPointClick is given back here.
    if (m_walkTarget != nullptr) m_walkTarget->release();
    uictl::replaceCallback(m_enterCallback, nullptr);
    uictl::replaceCallback(m_moveEndCallback, nullptr);
}

bool MapLayer::initLayer() {
    init();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    m_mapImage = CTools::createSprite("ui/map/worldmap.jpg");
    // The picture itself is the scrolled container. Points and icon are added to it, not to the
    // layer, so their positions are picture coordinates.
    m_scroll = engine::ScrollView::create(win, m_mapImage);
    m_scroll->setDirection(engine::ScrollView::Direction::BOTH);
    m_scroll->setTouchEnabled(true);
    m_scroll->setTouchPriority(kScrollPriority);
    m_scroll->setDelegate(this);
    m_scroll->setContentSize(m_mapImage->getContentSize());
    addChild(m_scroll);

    m_playerIcon = TouchableSprite::create("head/00000_5_80x80.png");
    // The icon is drawn over the point it stands on and takes no touches itself: entering is a
    // touch on the point's sprite.
    m_playerIcon->setTouchable(false);
    m_mapImage->addChild(m_playerIcon, kPlayerZOrder);
    return true;
}

void MapLayer::setPlayerEnterCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_enterCallback, callback);
}
void MapLayer::setPlayerMoveEndCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_moveEndCallback, callback);
}

// An id that is already there is overwritten. The point gets its sprite at the next updateShow.
void MapLayer::addPointInfo(int id, float x, float y, const std::string& image) {
    sPointAttribute point;
    point.id = id;
    point.x = x;
    point.y = y;
    point.image = image;
    m_points[id] = point;
}

// The icon, m_playerPos and the open index stay as they are, so the caller sets them again after
// adding new points.
void MapLayer::clear() {
    for (TouchableSprite* sprite : m_pointSprites) sprite->removeFromParent();
    m_pointSprites.clear();
    m_points.clear();
}

void MapLayer::updateShow() {
    // m_pointSprites holds plain pointers to children of the picture, so it is emptied together
    // with their removal. This also lets updateShow run repeatedly without doubling sprites.
    for (TouchableSprite* sprite : m_pointSprites) sprite->removeFromParent();
    m_pointSprites.clear();
    for (const auto& [id, point] : m_points) {
        TouchableSprite* sprite = TouchableSprite::create(point.image);
        sprite->setPosition(point.x, point.y);
        sprite->setTouchPriority(kPointPriority);
        sprite->setTouchRect(engine::Rect(10, 10, 10, 10));
        sprite->setTag(id);
        sprite->setTouchEndCallback(
            engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(MapLayer::onMapPointClick)));
        m_mapImage->addChild(sprite, kPointZOrder);
        m_pointSprites.push_back(sprite);
        applyOpenIndex(sprite);
    }
}

void MapLayer::applyOpenIndex(TouchableSprite* point) {
    // Both sides are compared as long long; compared as unsigned, a negative tag would turn into a
    // huge number and count as locked.
    const bool locked = point->getTag() > static_cast<long long>(m_openIndex);
    point->setEnableGray(locked);
    point->setEnabled(!locked);
}

void MapLayer::setOpenIndex(unsigned int index) {
    m_openIndex = index;
    for (TouchableSprite* sprite : m_pointSprites) applyOpenIndex(sprite);
}

TouchableSprite* MapLayer::getPointSprite(int id) const {
    for (TouchableSprite* sprite : m_pointSprites)
        if (sprite->getTag() == id) return sprite;
    return nullptr;
}

void MapLayer::placeIcon(const sPointAttribute& point) {
    m_playerIcon->stopAllActions();
    m_playerIcon->setPosition(point.x, point.y);
}

void MapLayer::setPlayerPos(int id) {
    // The id is remembered even when no point has it; only the icon falls back to the lowest
    // point.
    m_playerPos = id;
    // Without points the icon has nowhere to stand: it stays where it is.
    if (m_points.empty()) return;
    auto it = m_points.find(id);
    placeIcon(it != m_points.end() ? it->second : m_points.begin()->second);
}

engine::Vec2 MapLayer::getPlayerPosition() const { return m_playerIcon->getPosition(); }

void MapLayer::onMapPointClick(engine::Node* node) {
    if (node == nullptr) return;
    const int id = node->getTag();
    CGameLog("touch:%d,cur:%d", id, m_playerPos);
    // The sign is tested before the cast, because -1 as unsigned would be 4294967295. The open
    // index is checked here too, independently of the disabled sprite.
    if (!m_ready || id < 0 || static_cast<unsigned int>(id) > m_openIndex) return;
    auto it = m_points.find(id);
    if (it == m_points.end()) return;
    auto* sprite = static_cast<TouchableSprite*>(node);
    if (id == m_playerPos) {
        uictl::runCallback(m_enterCallback, sprite, this);
        return;
    }
    // The old position is needed to recognise a neighbour, which means an id one higher or lower,
    // not a point close by on the picture.
    const int from = m_playerPos;
    m_playerPos = id;
    if (id == from + 1 || id == from - 1) {
        // A neighbour: the icon walks there, and nothing is touched until it arrives.
        m_ready = false;
        // The reference keeps the sprite alive if the points are cleared or rebuilt during the
        // walk. It is taken before the old target is released, since both can be the same sprite.
        sprite->retain();
        if (m_walkTarget != nullptr) m_walkTarget->release();
        m_walkTarget = sprite;
        // The time follows the larger coordinate of the target, not the distance walked: a point
        // at (600, 300) takes 0.6 seconds from anywhere.
        const float seconds = std::max(it->second.x, it->second.y) / kWalkUnitsPerSecond;
        m_playerIcon->stopAllActions();
        m_playerIcon->runAction(engine::Sequence::create(
            {engine::MoveTo::create(seconds, engine::Vec2(it->second.x, it->second.y)),
             engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(MapLayer::_onWalkEnd))}));
        return;
    }
    placeIcon(it->second);
    uictl::runCallback(m_moveEndCallback, sprite, this);
}

void MapLayer::_onWalkEnd(engine::Node*) {
    m_ready = true;
    TouchableSprite* target = m_walkTarget;
    // The member is emptied before the callback runs. The callback may hide this layer, as
    // CMapView does on entering a city, and setVisible would otherwise treat the walk as
    // unfinished and release the target a second time.
    m_walkTarget = nullptr;
    if (target == nullptr) return;
    uictl::runCallback(m_moveEndCallback, target, this);
    target->release();
}

void MapLayer::setMapImage(const std::string& frameName, bool stretch) {
    if (engine::SpriteFrame* frame = CTools::getSpriteFrame(frameName, CTools::kMissingPicture))
        m_mapImage->setDisplayFrame(frame);
    const engine::Size picture = m_mapImage->getContentSize();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Without stretching the scale goes back to 1, which undoes an earlier stretch. The size test
    // avoids dividing by zero; a picture 800 wide in a window of 960 gets 1.2.
    m_mapImage->setScaleX(stretch && picture.width > 0 ? win.width / picture.width : 1.f);
    m_mapImage->setScaleY(stretch && picture.height > 0 ? win.height / picture.height : 1.f);
    m_scroll->setContentSize(picture);
    m_scroll->setContentOffset(engine::Vec2(0, 0), false);
}

engine::Vec2 MapLayer::clampOffset(float x, float y) const {
    const engine::Size win = m_scroll->getViewSize();
    const engine::Size picture = m_mapImage->getContentSize();
    const float width = picture.width * m_mapImage->getScaleX();
    const float height = picture.height * m_mapImage->getScaleY();
    // A map narrower than the screen stays at its left edge, a lower one at the top (as the view
    // itself keeps it): the interval [screen - content, 0] would be inverted there.
    const float xLow = win.width - width, yLow = win.height - height;
    // With a window of 960 and a map of 1500 the range is -540 to 0, so -700 becomes -540. In a
    // window 640 high, a map 400 high gives yLow = 240, and that is the result for every y.
    const float cx = xLow > 0 ? 0.f : std::clamp(x, xLow, 0.f);
    const float cy = yLow > 0 ? yLow : std::clamp(y, yLow, 0.f);
    return engine::Vec2(cx, cy);
}

void MapLayer::setMapOffset(int x, int y) {
    m_scroll->setContentOffset(clampOffset(static_cast<float>(x), static_cast<float>(y)), true);
}

void MapLayer::setDragEnable(bool enabled) { m_scroll->setDragEnabled(enabled); }
bool MapLayer::isDragEnabled() const { return m_scroll->isDragEnabled(); }

void MapLayer::setUpdatePlayerIcon() {
    const int roleType = static_cast<int>(CPlayerDataManager::getHinstance()->getRoleProfile().type());
    m_playerIcon->setNormalSprite(CPlayerHeadInfo::portraitPicture(roleType));
}

void MapLayer::setVisible(bool visible) {
    // A hidden map ends a walk where it was going, without arriving: the point's screen (its task
    // list) must not open over whatever is shown instead.
    if (!visible && m_walkTarget != nullptr) {
        TouchableSprite* target = m_walkTarget;
        m_walkTarget = nullptr;
        // m_playerPos has named the walk's target since the touch, so the icon is put at its end.
        // Stopping the icon's actions also keeps _onWalkEnd from running later.
        auto it = m_points.find(m_playerPos);
        if (it != m_points.end())
            placeIcon(it->second);
        else
            m_playerIcon->stopAllActions();
        target->release();
    }
    engine::Layer::setVisible(visible);
    m_mapImage->setVisible(visible);
    m_playerIcon->setVisible(visible);
    // A walk ended above never reaches _onWalkEnd, which would otherwise be the one to accept
    // touches again.
    m_ready = true;
}
