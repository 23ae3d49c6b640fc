/*
 * Puts a character on a touchable card. The frame, name, stars and level are made once in
 * initNode, but the figure is made in onEnter, so m_player is null until the node first enters the
 * stage. Calls that dress the figure do nothing while it is null, and each entry replaces the
 * figure with a bare, hidden one. A caller therefore sets role and equipment after the node has
 * entered, then calls setPlayerNodeVisible(true).
 */
#include "view/team/RoleImageNode.h"

#include "TextFormat.h"
#include "Tools.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/TouchableSprite.h"
#include "view/characters/StarBar.h"
#include "view/team/RoleTexts.h"

namespace {
constexpr float kLabelSize = 20;
}  // namespace

CRoleImageNode* CRoleImageNode::create() {
    auto* node = new CRoleImageNode();
    if (!node->initNode()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool CRoleImageNode::initNode() {
    if (!engine::Node::init()) return false;
    m_frame = TouchableSprite::create(kFramePicture);
    if (m_frame == nullptr) return false;
    m_frame->setTouchEndCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CRoleImageNode::_onFrameTouched)));
    addChild(m_frame, 0);
    const engine::Size card = m_frame->getContentSize();
    setContentSize(card);

    // The name on the plate over the card's top edge, the stars under it, the level at the foot.
    m_name = GUILabelFont::create("", "", kLabelSize);
    m_name->setColor(engine::Color3B(255, 244, 214));
    // The origin is the card's centre, so half the height is its top edge and the name sits 17
    // below that.
    m_name->setPosition(0, card.height / 2 - 17);
    addChild(m_name, 3);
    m_stars = CStarBar::create();
    m_stars->setMaxStar(kMaxStars);
    m_stars->setCurStar(0);
    // The bar is placed by its left end, so moving it left by half its full width centres it.
    const float starsWidth = CStarBar::kStarWidth * kMaxStars * CStarBar::kScale;
    m_stars->setPosition(-starsWidth / 2, card.height / 2 - 52);
    addChild(m_stars, 3);
    m_level = GUIKeyValueLabel::create(tableString("LV."), "1");
    m_level->getKeyLabel()->setFontSize(kLabelSize);
    m_level->getValueLabel()->setFontSize(kLabelSize);
    m_level->setKeyColor(engine::Color3B(255, 255, 255));
    m_level->setValueColor(engine::Color3B(255, 255, 255));
    m_level->setPosition(-card.width / 2 + 18, -card.height / 2 + 34);
    addChild(m_level, 3);
    setPlayerNodeVisible(false);
    return true;
}

// The former figure is removed before a new one is made. If creation fails, m_player stays null,
// which the other methods check for.
void CRoleImageNode::makePlayer() {
    if (m_player != nullptr) {
        m_player->removeFromParent();
        m_player = nullptr;
    }
    m_player = CPlayer::create();
    if (m_player == nullptr) return;
    m_player->setEnableHpBar(false);
    m_player->setName("");
    m_player->setScale(kFigureScale);
    // Centred on the card, feet above the level line.
    m_player->setPosition(-CPlayer::kWidth * kFigureScale / 2, -CPlayer::kHeight * kFigureScale / 2 - 12);
    m_player->setVisible(false);
    addChild(m_player, 2);
}

void CRoleImageNode::onEnter() {
    engine::Node::onEnter();
    makePlayer();
    // The new figure has neither body nor equipment yet, so stars and level are hidden along with
    // it until the caller shows them again.
    m_playerVisible = false;
    setPlayerNodeVisible(false);
}

CRoleImageNode::~CRoleImageNode() { uictl::replaceCallback(m_callback, nullptr); }

void CRoleImageNode::setCallback(engine::CallFuncN* callback) {
    uictl::replaceCallback(m_callback, callback);
}

void CRoleImageNode::_onFrameTouched(engine::Node*) {
    uictl::runCallback(m_callback, m_callbackTarget != nullptr ? m_callbackTarget : this, this);
}

void CRoleImageNode::setLevel(unsigned short level) { m_level->updateData(static_cast<int>(level)); }

void CRoleImageNode::setLevelVisible(bool visible) {
    m_levelVisible = visible;
    // The level needs both flags. The wish is stored, so after setLevelVisible(false) a later
    // setPlayerNodeVisible(true) brings up the figure and stars without the level.
    m_level->setVisible(visible && m_playerVisible);
}

void CRoleImageNode::setStar(unsigned short stars) { m_stars->setCurStar(static_cast<short>(stars)); }

void CRoleImageNode::setMaxStar(unsigned short stars) {
    m_stars->setMaxStar(static_cast<short>(stars));
    // The row of stars stays centred on the card whatever its length.
    const float width = CStarBar::kStarWidth * static_cast<float>(m_stars->getMaxStar()) * CStarBar::kScale;
    m_stars->setPositionX(-width / 2);
}

void CRoleImageNode::setName(const std::string& text) { m_name->updateData(text); }

// The id, star maximum and name are set at any time, but the two body textures reach only an
// existing figure. makePlayer does not read m_templateId, so this has to be called again after
// each onEnter.
void CRoleImageNode::setRoleTemplateId(int templateId) {
    m_templateId = templateId;
    const sRoleInfo* role = roletext::roleEntry(templateId);
    setMaxStar(static_cast<unsigned short>(roletext::rareMax(role)));
    setName(roletext::displayName(role, templateId, false));
    setBoneTexture(kBodyPart1, CPlayer::templatePartFile(1, templateId));
    setBoneTexture(kBodyPart14, CPlayer::templatePartFile(14, templateId));
}

void CRoleImageNode::setBoneTexture(BodyPart part, const std::string& file) {
    if (m_player != nullptr) m_player->setBoneTexture(part, file);
}

void CRoleImageNode::changeEquip(int type, int resource) {
    // The figure has no place for jewelry: its kinds end with the pants.
    if (m_player == nullptr || type < kEquipWeapon || type > kEquipPants) return;
    m_player->changeEquip(static_cast<eEquipType>(type), resource);
}

void CRoleImageNode::updateShowRoleEquip(const net_protocol::G2CCharacter* character) {
    if (m_player != nullptr) m_player->updateShow(character);
}

// The flag is kept for setLevelVisible. The name and the frame are not touched, so a hidden
// character still leaves its name on the card.
void CRoleImageNode::setPlayerNodeVisible(bool visible) {
    m_playerVisible = visible;
    m_stars->setVisible(visible);
    m_level->setVisible(visible && m_levelVisible);
    if (m_player != nullptr) m_player->setVisible(visible);
}
