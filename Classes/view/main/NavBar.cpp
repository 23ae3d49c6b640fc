/*
 * Shows the hub's entries as a scrolling list whose rows are drawn on demand from the hub table.
 * The list calls _onCellUpdate for a row, which compares the row's index with m_curSelect to
 * choose its frame. Touches and setSelected both go through select, which redraws the row that
 * loses the highlight and the one that gains it; only a touch goes on to run the item-touched
 * callback. Each frame update also decides whether the sign for further entries is shown.
 */
#include "view/main/NavBar.h"

#include "Tools.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "res/ResConfig.h"
#include "uicontroll/GUITableView.h"
#include "uicontroll/NodeCallback.h"
#include "view/main/HubTable.h"

namespace {
const engine::Size kRowSize(110, 120);

const char* framePicture(int index, bool selected) {
    if (CNavBar::isHighlightedEntry(index)) return selected ? "lan2.png" : "lan1.png";
    return selected ? "cheng2.png" : "cheng1.png";
}
}  // namespace

CNavBar::CNavBar() {
    init();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Created with no rows; setNumOfCells adds them once the touch settings and callbacks are in
    // place.
    m_list = GUITableView::create(0, kRowSize, engine::Size(kRowSize.width, win.height),
                                  engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CNavBar::_onCellUpdate)));
    m_list->setTouchMode(engine::TouchMode::OneByOne);
    m_list->setTouchPriority(kTouchPriority);
    m_list->setScrollCall(engine::CallFuncN::create([](engine::Node*) {}));
    m_list->SetTouchedCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CNavBar::_onCellTouched)));
    addChild(m_list);
    m_list->setNumOfCells(kItemCount, true);
    // The first entries at the top.
    m_list->setViewOffset(engine::Vec2(0, m_list->getTableView()->minContainerOffset().y), false);
    // A sign at the bottom edge that more entries lie below, while they do.
    m_moreBelow = CTools::createSprite(kMoreBelowPicture);
    // The y is counted from the bar's vertical middle. With a window 640 high and a picture 40
    // high it is -320 + 20 + 2 = -298. The endless action then moves the sign 4 down and 4 back
    // up.
    m_moreBelow->setPosition(0, -win.height / 2 + m_moreBelow->getContentSize().height / 2 + 2);
    addChild(m_moreBelow, 5);
    m_moreBelow->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(0.5f, engine::Vec2(0, -4)),
                                 engine::MoveBy::create(0.5f, engine::Vec2(0, 4)))));
    updateMoreBelow();
    scheduleUpdate();
}

// The offset grows as the list scrolls towards its last entries. If it runs from -800 to 0, then
// -800 gives true and -0.5 gives false: the margin of 1 hides the sign when the list rests almost
// at its end.
bool CNavBar::hasMoreBelow() const {
    return m_list->getViewOffset().y < m_list->getTableView()->maxContainerOffset().y - 1;
}

void CNavBar::updateMoreBelow() {
    if (m_moreBelow != nullptr) m_moreBelow->setVisible(hasMoreBelow());
}

void CNavBar::update(float) { updateMoreBelow(); }

CNavBar::~CNavBar() { uictl::replaceCallback(m_itemTouched, nullptr); }

void CNavBar::setItemTouchedCall(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_itemTouched, callback);
}

// A null current cell means there is none to reuse, so one is built with its three sprites. A
// reused cell may still show another row, which is why everything that depends on the index is set
// again below, for new and reused cells alike.
void CNavBar::_onCellUpdate(engine::Node*) {
    const int index = static_cast<int>(m_list->getCurrentIndex());
    engine::TableViewCell* cell = m_list->getCurrentCell();
    if (cell == nullptr) {
        cell = m_list->createCell();
        CTools::setFontInfo(20, engine::Color3B(0, 0, 0), "");
        const engine::Vec2 centre(kRowSize.width / 2, kRowSize.height / 2);
        // The tag is also the z order: frame 1, picture 2, sparkle 3. The frame and picture given
        // here are placeholders that the code below replaces at once.
        for (int tag : {kFrameTag, kPictureTag, kSparkleTag}) {
            engine::Sprite* sprite = CTools::createSprite(tag == kFrameTag ? "cheng1.png" : "wufachakan.png");
            sprite->setPosition(centre);
            cell->addChild(sprite, tag, tag);
        }
    }
    const bool selected = index == m_curSelect;
    if (auto* frame = static_cast<engine::Sprite*>(cell->getChildByTag(kFrameTag)))
        frame->setDisplayFrame(CTools::getSpriteFrame(framePicture(index, selected)));
    if (auto* picture = static_cast<engine::Sprite*>(cell->getChildByTag(kPictureTag)))
        picture->setDisplayFrame(
            CTools::getSpriteFrame(hubEntry(index) != nullptr ? hubEntry(index)->navPicture : ""));
    if (auto* sparkle = static_cast<engine::Sprite*>(cell->getChildByTag(kSparkleTag))) {
        // A reused cell may still be running the sparkle of its former row, so that is stopped
        // before the sprite is hidden or given a new animation.
        sparkle->stopAllActions();
        sparkle->setVisible(isHighlightedEntry(index));
        if (isHighlightedEntry(index)) {
            const sEffectInfo* effect = CEffectConfig::getHinstance()->getEffectById(kSparkleEffectId);
            if (engine::ActionInterval* anim = CTools::GetAniByConfig(effect, nullptr))
                sparkle->runAction(anim);
        }
    }
}

// m_curSelect must change before the rows are redrawn, as drawing reads it. Going from 2 to 5
// redraws row 2 with lan1.png and row 5 with cheng2.png. An index outside the list, such as the
// initial -1, is stored but redraws nothing.
void CNavBar::select(int index) {
    m_prevSelect = m_curSelect;
    m_curSelect = index;
    if (m_prevSelect >= 0 && m_prevSelect < kItemCount)
        m_list->updateCellAtIndex(static_cast<unsigned>(m_prevSelect));
    if (m_curSelect >= 0 && m_curSelect < kItemCount)
        m_list->updateCellAtIndex(static_cast<unsigned>(m_curSelect));
}

void CNavBar::_onCellTouched(engine::Node*) {
    if (!isVisible()) return;
    engine::TableViewCell* cell = m_list->getTouchedCell();
    if (cell == nullptr) return;
    // The selection comes before the callback because the receiver gets only the bar and asks it
    // for getCurrentSelect().
    select(static_cast<int>(cell->getIdx()));
    uictl::runCallback(m_itemTouched, this, this);
}

void CNavBar::setSelected(int index) { select(index); }

void CNavBar::setDragEnable(bool enabled) {
    m_dragEnabled = enabled;
    m_list->setDragEnable(enabled);
}

void CNavBar::moveByDistance(float y, bool animated) { m_list->setViewOffset(engine::Vec2(0, y), animated); }

float CNavBar::getDistance() const { return m_list->getViewOffset().y; }

void CNavBar::setVisible(bool visible) {
    engine::Node::setVisible(visible);
    m_list->setVisible(visible);
    m_list->setTouchEnable(visible);
}
