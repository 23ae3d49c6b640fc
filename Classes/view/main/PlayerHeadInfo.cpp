/*
 * Lays out the header's plate, portrait, labels and bars once in the constructor and fills them
 * from the player data in updateShow. While the header is on the stage a change listener calls
 * updateShow for the head part; it is removed on leaving and again, as a safeguard, in the
 * destructor. The static helpers turn raw numbers into percentages, texts and picture names that
 * stay within what the plate can show.
 */
#include "view/main/PlayerHeadInfo.h"
#include "TextFormat.h"

#include <algorithm>
#include <cstdio>

#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Sprite.h"
#include "res/ResConfig.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIProgressBar.h"
#include "uicontroll/TouchableSprite.h"

namespace {
const engine::Color3B kRed(255, 0, 0);
const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kGreen(0, 255, 0);

// Shrinks a value too wide for its place on the plate (a full scale otherwise).
void fitWidth(engine::Node* label, float width) {
    // Resetting the scale lets a label grow back once its value gets shorter. A text 190 wide in a
    // place of 95 gets a scale of 0.5.
    label->setScale(1.f);
    const float w = label->getContentSize().width;
    if (w > width && w > 0) label->setScale(width / w);
}

// Labels go in at z order 2, above the bars at 1 and the plate at 0.
GUILabelFont* addLabel(engine::Node* parent, const std::string& text, const engine::Color3B& color, float x,
                       float y) {
    GUILabelFont* label = GUILabelFont::create(text, "", 25);
    label->setColor(color);
    label->setPosition(x, y);
    parent->addChild(label, 2);
    return label;
}
}  // namespace

CPlayerHeadInfo::CPlayerHeadInfo() {
    init();
    if (engine::Sprite* bg = CTools::createSprite("playerInfoBg.png")) addChild(bg, 0);

    m_portrait = TouchableSprite::create("head/00000_5_80x80.png");
    m_portrait->setPosition(-172, 0);
    addChild(m_portrait, 1);

    CTools::setFontInfo(25, kRed, "");
    m_level = GUIKeyValueLabel::create("LV", "1");
    m_level->setKeyColor(kRed);
    m_level->setValueColor(kRed);
    m_level->setPosition(-120, 31);
    addChild(m_level, 2);

    m_name = addLabel(this, tableString("nickname"), kWhite, 25, 16);
    m_gold = addLabel(this, "0", kWhite, -55, 45);
    m_gems = addLabel(this, "0", kWhite, 95, 45);

    m_actionBar = GUIProgressBar::create("aptiao.png");
    m_actionBar->setPosition(27, -12);
    m_actionBar->setPercentage(100);
    m_actionBar->setLabelOffset(engine::Vec2(50, 30));
    addChild(m_actionBar, 1);
    m_expBar = GUIProgressBar::create("exptiao.png");
    m_expBar->setPosition(59, -35);
    m_expBar->setPercentage(100);
    addChild(m_expBar, 1);

    m_actionText = addLabel(this, "+0", kGreen, 160, -25);
    // Anchored at its lower left corner, so longer text grows to the right and shrinking in
    // fitWidth keeps the left edge in place.
    m_actionText->setAnchorPoint(engine::Vec2(0, 0));
    // The font settings belong to CTools and not to a label, so the red chosen for the level label
    // is replaced here.
    CTools::setFontInfo(25, kWhite, "");
}

CPlayerHeadInfo::~CPlayerHeadInfo() { stopListening(); }

// Can be called repeatedly, since an id of 0 means no listener. It reads m_this instead of calling
// getHinstance, which would build a new data manager if the old one is already gone.
void CPlayerHeadInfo::stopListening() {
    if (m_listener != 0 && CPlayerDataManager::m_this != nullptr)
        CPlayerDataManager::m_this->removeChangeListener(m_listener);
    m_listener = 0;
}

void CPlayerHeadInfo::onEnter() {
    engine::Node::onEnter();
    // Drops a registration left from an earlier entry, so that one change never redraws the header
    // twice.
    stopListening();
    // The lambda captures nothing and finds the header through m_this, so it holds no pointer that
    // could outlive the header.
    m_listener = CPlayerDataManager::getHinstance()->addChangeListener([](EPlayerDataPart part) {
        if (part == EPlayerDataPart::kHead && CPlayerHeadInfo::m_this != nullptr)
            CPlayerHeadInfo::m_this->updateShow();
    });
    // Catches up with changes made while no listener was registered.
    updateShow();
}

void CPlayerHeadInfo::onExit() {
    stopListening();
    engine::Node::onExit();
}

// Written as !(whole > 0) so that NaN also gives 0. 30 of 120 gives 25, and 150 of 120 is held at
// 100.
float CPlayerHeadInfo::percentOf(double value, double whole) {
    if (!(whole > 0)) return 0.f;
    return static_cast<float>(std::clamp(value / whole * 100.0, 0.0, 100.0));
}

// A buff below 1 is left out: 120 and 0 give "120", 120 and 30 give "120+30". Two ints of any size
// fit the 32 characters.
std::string CPlayerHeadInfo::actionPointText(int points, int buff) {
    char text[32];
    if (buff < 1)
        std::snprintf(text, sizeof text, "%d", points);
    else
        std::snprintf(text, sizeof text, "%d+%d", points, buff);
    return text;
}

std::string CPlayerHeadInfo::portraitPicture(int roleType) {
    char name[48];
    std::snprintf(name, sizeof name, "head/0000%d_5_80x80.png", roleType);
    return name;
}

// The last key of the table is its highest level. With a table up to 60, level 75 shows as 60 and
// level 0 as 1. Raising the upper bound to at least 1 keeps it from falling below the lower one,
// which std::clamp does not allow.
int CPlayerHeadInfo::shownLevel(int level) {
    const auto& levels = CExpConfig::getHinstance()->getMap();
    const int highest = levels.empty() ? 1 : std::max(1, static_cast<int>(levels.rbegin()->first));
    return std::clamp(level, 1, highest);
}

void CPlayerHeadInfo::updateShow() {
    const CPlayerDataManager* data = CPlayerDataManager::getHinstance();
    // Values from the server at their limits still read as numbers that fit their places (a level the
    // experience table lacks keeps an empty bar).
    const int level = data->getLevel();
    m_level->updateData(shownLevel(level));
    const sExpInfo* exp = CExpConfig::getHinstance()->getExpByLevel(level);
    const double needed = exp == nullptr ? 0.0 : resconfig::toFloat(exp->ExpNext.c_str());
    m_expBar->setPercentage(percentOf(data->getBaseData().exp(), needed));

    // Without a name in the profile the label keeps its text, at first the "nickname" string from
    // the constructor.
    if (data->getRoleProfile().has_name()) m_name->updateData(data->getRoleProfile().name());
    m_portrait->setNormalSprite(portraitPicture(static_cast<int>(data->getRoleProfile().type())));
    m_gold->updateData(std::to_string(std::max(0, data->getGold())));
    fitWidth(m_gold, kCurrencyWidth);
    m_gems->updateData(std::to_string(std::max(0, data->getGems())));
    fitWidth(m_gems, kCurrencyWidth);
    const int points = std::max(0, data->getActionPoint());
    // The bar is filled from the uncapped points; only the text below is limited to
    // kMaxActionShown.
    m_actionBar->setPercentage(percentOf(points, data->getActionPointMax()));
    m_actionText->updateData(actionPointText(std::min(points, kMaxActionShown),
                                             std::clamp(data->getActionPointBuff(), 0, kMaxActionShown)));
    fitWidth(m_actionText, kActionTextWidth);
}
