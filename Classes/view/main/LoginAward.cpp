/*
 * Builds the daily bonus panel from the bonus table and marks how far the player has come. The
 * constructor makes a slot, a day text and a hidden check mark for each table entry, so m_slots
 * and m_checks share their indexes. Later onLoginAwardResult calls fill with the server's day
 * count and then shows the dialog. Indexes start at 0 and days at 1, hence the shifts by one.
 */
#include "view/main/LoginAward.h"

#include "TextFormat.h"
#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "view/characters/IconContainer.h"

namespace {
// The last day that still has an arrow to the next one.
constexpr int kLastArrowDay = 5;
}  // namespace

CLoginAward::CLoginAward() {
    init();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    initWithBg("dakuangkuangbeijing.png", engine::Color4B(0, 0, 0, 200));
    const engine::Size panel(win.width * 0.85f, win.height / 2);
    setBgSize(panel.width, panel.height);
    engine::Node* bg = getBg();

    if (engine::Sprite* title = CTools::createSprite("meiridenglujiangli.png")) {
        title->setPosition(panel.width / 2, panel.height - 10);
        bg->addChild(title, 2);
    }
    m_claim = GUIButton::create("red_normal.png", "red_down.png", "lingqujiangli.png", "lingqujiangli.png");
    m_claim->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CLoginAward::_onClaim)));
    m_claim->setTouchPriority(controlPriority());
    m_claim->setPosition(panel.width / 2, 45);
    bg->addChild(m_claim, 2);

    m_rowY = panel.height / 2 + 50;
    const auto& days = CLoginAwardConfig::getHinstance()->getList();
    for (std::size_t k = 0; k < days.size(); ++k) {
        const float x = kFirstDayX + kDaySpacing * static_cast<float>(k);
        CIconContainer* slot = CIconContainer::create();
        slot->setIcon(days[k]->Icon, false);
        slot->setCount(days[k]->itemCount);
        slot->setCountVisible(true);
        slot->setPosition(x, m_rowY);
        bg->addChild(slot, 1);
        m_slots.push_back(slot);

        GUILabelFont* day =
            GUILabelFont::create(formatFromTable("loginAwardDay", "d", static_cast<int>(k) + 1), "", 20);
        day->setPosition(x, m_rowY - 53);
        bg->addChild(day, 1);
        // Index k is day k + 1, so arrows can follow days 1 to 6. The second test leaves out the
        // arrow after the table's last day, where no slot follows.
        if (static_cast<int>(k) <= kLastArrowDay && k + 1 < days.size()) {
            if (engine::Sprite* arrow = CTools::createSprite("chengjiantou.png")) {
                arrow->setPosition(x + 50, m_rowY);
                bg->addChild(arrow, 2);
            }
        }
        engine::Sprite* check = CTools::createSprite("yilinggou.png");
        check->setPosition(x, m_rowY - 10);
        check->setVisible(false);
        bg->addChild(check, 3);
        m_checks.push_back(check);
    }
    m_marker = CTools::createSprite("dangqianjiangli.png");
    // This x is the place of day 2; fill moves the marker before onLoginAwardResult shows the
    // panel.
    m_marker->setPosition(205, m_rowY);
    bg->addChild(m_marker, 4);
}

// For a count of 3, indexes 0 and 1 get a check mark, index 2 does not, and the marker goes to 105
// + 100 * 2 = 305. Marks are switched off as well as on, so a lower count than last time leaves
// none behind.
void CLoginAward::fill(int count) {
    for (std::size_t k = 0; k < m_checks.size(); ++k)
        m_checks[k]->setVisible(static_cast<int>(k) + 1 < count);
    m_marker->setPositionX(kFirstDayX + kDaySpacing * static_cast<float>(count - 1));
}

void CLoginAward::onLoginAwardResult(const net_protocol::G2CLoginBonus& msg) {
    if (msg.received()) return;
    fill(msg.count());
    show(nullptr);
}

void CLoginAward::_onClaim(engine::Node*) {
    // The server has put the bonus in the bag already: closing is all there is to do.
    setClearOnClose(true);
    hide();
}
