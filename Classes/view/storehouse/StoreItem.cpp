/*
 * Builds a slot once in initItem from child nodes; after that the setters just change the text,
 * picture or visibility of those children. They use the children without a null check, so a slot
 * has to come from create(). The stars are not kept in members but looked up again by tag. A click
 * travels from the icon to _onIconClicked and from there to the stored callback.
 */
#include "view/storehouse/StoreItem.h"

#include "Tools.h"
#include "engine/render/Sprite.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/NodeCallback.h"
#include "view/characters/IconContainer.h"

// The result is autoreleased, so the caller has to add it to a parent or retain it to keep it.
CStoreItem* CStoreItem::create() {
    auto* item = new CStoreItem();
    if (!item->initItem()) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool CStoreItem::initItem() {
    if (!init()) return false;
    m_icon = CIconContainer::create();
    const engine::Size size = m_icon->getContentSize();
    setContentSize(size);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_icon->setPosition(size.width / 2, size.height / 2);
    m_icon->setCountVisible(false);
    addChild(m_icon, 0);

    m_name = GUILabelFont::create("X", "", 23);
    m_name->setColor(engine::Color3B(255, 255, 255));
    m_name->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_name->setPosition(size.width / 2, -12);
    m_name->setVisible(false);
    addChild(m_name, 1);

    // Stars along the lower edge of the border, left to right.
    for (int tag = kFirstStarTag; tag < kFirstStarTag + kStarCount; ++tag) {
        engine::Sprite* star = CTools::createSprite("xingxing.png");
        // The tag doubles as the star's index: tag 100 gives x = 1100 - 1090 = 10 and tag 104
        // gives 54, a step of 11 per star. Changing kFirstStarTag moves the row.
        star->setPosition(static_cast<float>(11 * tag - 1090), 10);
        star->setVisible(false);
        addChild(star, 2, tag);
    }
    m_marker = CTools::createSprite("bianduizhong.png");
    m_marker->setPosition(size.width / 2, size.height - 12);
    m_marker->setVisible(false);
    addChild(m_marker, 3, kTeamMarkerTag);
    return true;
}

CStoreItem::~CStoreItem() { uictl::replaceCallback(m_callback, nullptr); }

void CStoreItem::setTouchCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_callback, callback);
    m_icon->setTouchCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CStoreItem::_onIconClicked)),
                             false);
}

// Passes the slot instead of the icon, so the receiver can read m_templateId, m_position and
// m_objectId from its node.
void CStoreItem::_onIconClicked(engine::Node*) { uictl::runCallback(m_callback, this, this); }

void CStoreItem::setShowImage(const std::string& file) { m_icon->setIcon(file, false); }

void CStoreItem::setName(const std::string& text) { m_name->updateData(text); }

void CStoreItem::setNameVisible(bool visible) { m_name->setVisible(visible); }

void CStoreItem::enableGray(bool grey) { m_icon->setEnableGray(grey); }

void CStoreItem::setCount(int count) { m_icon->setCount(count); }

void CStoreItem::setCountVisible(bool visible) { m_icon->setCountVisible(visible); }

// The argument is the index of the last star shown, not a count: 2 shows stars 0, 1 and 2, so
// visibleStars() then returns 3. Values of 4 and above show all five.
void CStoreItem::setStar(int star) {
    for (int k = 0; k < kStarCount; ++k)
        if (engine::Node* sprite = getChildByTag(kFirstStarTag + k)) sprite->setVisible(k <= star);
}

int CStoreItem::visibleStars() const {
    int shown = 0;
    for (int k = 0; k < kStarCount; ++k)
        if (engine::Node* sprite = getChildByTag(kFirstStarTag + k)) shown += sprite->isVisible() ? 1 : 0;
    return shown;
}

void CStoreItem::setTeamMarkerVisible(bool visible) { m_marker->setVisible(visible); }

bool CStoreItem::isTeamMarkerVisible() const { return m_marker->isVisible(); }
