/*
 * Builds and updates the two bars shown during a battle. Both are assembled from CImageItemNode
 * widgets, which place an icon beside a text and move the text when it grows too long. CFightUI
 * keeps its counters as numbers and rewrites the matching text in each setter, so the add
 * functions can work from the stored value; CChallengeUi only passes texts on. The widgets take
 * their font from the settings held by CTools, so each bar sets these before creating them.
 */
#include "view/fight/FightUI.h"

#include <algorithm>

#include "Tools.h"
#include "view/fight/fightSystem/EffectAnimation.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"
#include "uicontroll/GUILabelFont.h"

namespace {
const engine::Color3B kWhite(255, 255, 255);
// The icon's right edge, and the least room between it and its value.
constexpr float kIconRight = 13;
constexpr float kValueGap = 4;

// Also changes the shared font settings in CTools, which affects widgets created afterwards.
GUILabelFont* whiteLabel(const std::string& text, float size) {
    CTools::setFontInfo(size, kWhite, CTools::getFontName());
    GUILabelFont* label = GUILabelFont::create(text, "", size);
    label->setColor(kWhite);
    return label;
}

// Plates measure 180 by 40, so a label with a centred anchor belongs at (90, 20).
engine::LayerColor* nameplate(float x, float y) {
    engine::LayerColor* plate = engine::LayerColor::create(engine::Color4B(0, 0, 0, 155), 180, 40);
    plate->setPosition(x, y);
    return plate;
}
}  // namespace

std::string fractionText(int a, int b) { return std::to_string(a) + "/" + std::to_string(b); }

// A turn counter from the server as the round plate shows it: never negative, at most three digits.
int shownRound(int round) { return std::clamp(round, 0, CFightUI::kMaxRoundShown); }

// ---------------------------------------------------------------- CImageItemNode

CImageItemNode* CImageItemNode::create(const engine::Size& valueSize) {
    auto* node = new CImageItemNode();
    node->initWithSize(valueSize);
    node->autorelease();
    return node;
}

bool CImageItemNode::initWithSize(const engine::Size& size) {
    init();
    m_icon = fightfx::sprite("baoxiang.png");
    // Anchored at its right edge, so a wider icon grows to the left and leaves the value's side
    // alone. The orders stack background 0, value 1 and icon 2.
    m_icon->setAnchorPoint(engine::Vec2(1, 0.5f));
    m_icon->setPosition(kIconRight, 0);
    addChild(m_icon, 2);
    m_valueBg = CTools::createScale9("bantoutiao.png");
    m_valueBg->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_valueBg->setContentSize(size);
    m_valueBg->setOpacity(200);
    addChild(m_valueBg);
    m_value = GUILabelFont::create("0", "", CTools::getFontSize());
    m_value->setColor(CTools::getFontColor());
    m_value->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_value->setPosition(size.width / 2, 0);
    addChild(m_value, 1);
    return true;
}

void CImageItemNode::setTitleImage(const std::string& frameName) {
    // An unknown frame name leaves the present icon in place.
    if (engine::SpriteFrame* frame = CTools::getSpriteFrame(frameName)) m_icon->setDisplayFrame(frame);
}

void CImageItemNode::setString(const std::string& text) {
    // The text goes first, because placeValue measures the label's new width.
    m_value->updateData(text);
    placeValue();
}
const std::string& CImageItemNode::getString() const { return m_value->getString(); }
void CImageItemNode::setTextBgVisible(bool visible) { m_valueBg->setOpacity(visible ? 255 : 0); }

void CImageItemNode::setValPosX(int x) {
    m_valueBg->setPositionX(static_cast<float>(x));
    placeValue();
}

// Centred on its background, unless a long value would reach back over the icon: then it starts
// just after the icon.
void CImageItemNode::placeValue() {
    // The background is anchored at its left edge, so half its width leads to the centre. With an
    // 80 wide background at 0 the centre is 40: a 40 wide value needs only 13 + 4 + 20 = 37 and
    // stays at 40, while a 50 wide one needs 42 and moves there, its left edge at 17.
    const float centre = m_valueBg->getPositionX() + m_valueBg->getContentSize().width / 2;
    const float half = m_value->getContentSize().width / 2;
    m_value->setPositionX(std::max(centre, kIconRight + kValueGap + half));
}

// ---------------------------------------------------------------- CFightUI

CFightUI* CFightUI::create() {
    auto* ui = new CFightUI();
    ui->init();
    ui->autorelease();
    return ui;
}

bool CFightUI::init() {
    engine::LayerColor* plate = nameplate(-110, -20);
    addChild(plate);
    m_task = whiteLabel("Task", 25);
    m_task->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_task->setPosition(90, 20);
    plate->addChild(m_task);

    // Must follow whiteLabel, which left size 25 in the shared settings, and precede the widgets
    // below, which read size and colour from there.
    CTools::setFontInfo(22, kWhite, CTools::getFontName());
    // Each row holds the address of a member pointer, so the loop can create the widget and store
    // it in the right member.
    struct Item {
        CImageItemNode** slot;
        const char* icon;
        float width, x;
    } items[] = {{&m_wave, "direnboshu.png", 80, 150},
                 {&m_round, "zhandouhuihe.png", 80, 330},
                 {&m_goldItem, "jinbi.png", 100, 450},
                 {&m_expItem, "zuanshi.png", 100, 580},
                 {&m_boxItem, "baoxiang.png", 100, 720}};
    for (const Item& it : items) {
        *it.slot = CImageItemNode::create(engine::Size(it.width, 25));
        (*it.slot)->setTitleImage(it.icon);
        (*it.slot)->setPosition(it.x, 0);
        addChild(*it.slot);
    }
    return true;
}

void CFightUI::setTaskName(const std::string& name) {
    m_task->updateData(name);
    // A long name is narrowed to its plate rather than running off the screen's edge.
    const float width = m_task->getContentSize().width;
    // A name 185 wide is scaled by 148 / 185 = 0.8. The 1 in the other case undoes the narrowing
    // left by an earlier long name.
    m_task->setScaleX(width > kTaskWidth ? kTaskWidth / width : 1.f);
}
// Both wave setters end here, so they may be called in either order.
void CFightUI::showWave() { m_wave->setString(fractionText(m_currentWave, m_totalWave)); }
void CFightUI::setTotalWave(int total) {
    m_totalWave = total;
    showWave();
}
void CFightUI::setCurrentWave(int current) {
    m_currentWave = current;
    showWave();
}
// The plate counts against the fixed kRoundsShown and restarts at 1/30; the total is only kept for
// getTotalRound.
void CFightUI::setTotalRound(int total) {
    m_totalRound = total;
    m_round->setString(fractionText(1, kRoundsShown));
}
void CFightUI::setCurrentRound(int round) {
    // The clamp turns -1 into 0/30 and 1200 into 999/30, while 31 is shown as 31/30.
    m_round->setString(fractionText(shownRound(round), kRoundsShown));
}
void CFightUI::setGold(int gold) {
    m_gold = gold;
    m_goldItem->setString(std::to_string(gold));
}
void CFightUI::setGem(int exp) {
    m_exp = exp;
    m_expItem->setString(std::to_string(exp));
}
void CFightUI::setBoxCount(int count) {
    m_boxes = count;
    m_boxItem->setString(std::to_string(count));
}
// Going through the setters keeps the stored counter and its text in step.
void CFightUI::addGold(int gold) { setGold(m_gold + gold); }
void CFightUI::addGem(int exp) { setGem(m_exp + exp); }
void CFightUI::addBoxCount(int count) { setBoxCount(m_boxes + count); }

void CFightUI::reset() {
    m_gold = m_exp = m_boxes = 0;
    m_currentWave = 1;
    m_totalWave = 0;
    m_totalRound = 0;
    // The wave text becomes a plain 0 here, not the 1/0 that showWave would write; the next wave
    // setter brings the fraction back.
    for (CImageItemNode* item : {m_goldItem, m_expItem, m_boxItem, m_wave}) item->setString("0");
}

// ---------------------------------------------------------------- CChallengeUi

CChallengeUi* CChallengeUi::create() {
    auto* ui = new CChallengeUi();
    ui->init();
    ui->autorelease();
    return ui;
}

bool CChallengeUi::init() {
    // The round widget reads these settings when created, so it has to come before the name
    // labels, which switch them to size 20.
    CTools::setFontInfo(22, kWhite, CTools::getFontName());
    m_round = CImageItemNode::create(engine::Size(80, 30));
    m_round->setTitleImage("zhandouhuihe.png");
    m_round->setString(fractionText(0, CFightUI::kRoundsShown));
    m_round->setPosition(510, 20);
    addChild(m_round);
    GUILabelFont** names[] = {&m_own, &m_opponent};
    // The plates span 0 to 180 and 230 to 410, leaving a gap of 50 around the sign placed at 203.
    // The X texts stand in until setPlayerName is called.
    for (int i = 0; i < 2; ++i) {
        engine::LayerColor* plate = nameplate(i == 0 ? 0.f : 230.f, 0);
        addChild(plate);
        *names[i] = whiteLabel("X", 20);
        (*names[i])->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        (*names[i])->setPosition(90, 20);
        plate->addChild(*names[i]);
    }
    engine::Sprite* vs = fightfx::sprite("vs.png");
    vs->setPosition(203, 20);
    addChild(vs);
    return true;
}

void CChallengeUi::setCurrentRound(int round) {
    m_round->setString(fractionText(shownRound(round), CFightUI::kRoundsShown));
}

void CChallengeUi::setPlayerName(const std::string& own, const std::string& opponent) {
    m_own->updateData(own);
    m_opponent->updateData(opponent);
}
