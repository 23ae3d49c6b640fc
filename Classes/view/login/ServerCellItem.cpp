/*
 * Draws one row of the server list: the server's name on the left, its state in a matching colour
 * on the right. create() lays out the empty row, setServerInfo() fills it and may be called again
 * for another server, and setIsSel() swaps the plain background for the frame.
 */
#include "view/login/ServerCellItem.h"
#include "TextFormat.h"

#include "Tools.h"
#include "engine/render/Scale9Sprite.h"
#include "res/ResConfig.h"
#include "uicontroll/GUILabelFont.h"

namespace {
constexpr float kRowFontSize = 25;
constexpr float kRowGap = 6;
const engine::Color3B kRowColor(0, 255, 0);

struct StateLook {
    const char* key;
    engine::Color3B color;
};

// A crowded server leaves the switch by break and shares the last return with any value the cases
// do not list, so an unknown state shows as crowded.
StateLook lookOf(EServerState state) {
    switch (state) {
        case EServerState::kMaintenance:
            return {"weihu", engine::Color3B(255, 0, 0)};
        case EServerState::kSmooth:
            return {"liuchang", engine::Color3B(0, 255, 0)};
        case EServerState::kCrowded:
            break;
    }
    return {"yongji", engine::Color3B(255, 255, 0)};
}
}  // namespace

// Server 3 named "Abc" gives "3", the table text for "qu", then ":Abc".
std::string CServerCellItem::displayName(const ServerInfo& info) {
    // The name is server text: it is an argument, never part of the format.
    return std::to_string(info.id()) + tableString("qu") + ":" + info.name();
}

CServerCellItem* CServerCellItem::create(const engine::Size& size) {
    auto* item = new CServerCellItem();
    if (!item->initWithSize(size)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool CServerCellItem::initWithSize(const engine::Size& size) {
    if (!init()) return false;
    setContentSize(size);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));

    // A little shorter than the row, so that neighbouring rows stand apart.
    m_background =
        engine::LayerColor::create(engine::Color4B(135, 72, 69, 65), size.width, size.height - kRowGap);
    // Half the gap below and half above: a row 60 high gets a background of 54 starting at 3.
    m_background->setPosition(0, kRowGap / 2);
    addChild(m_background);

    m_frame = CTools::createScale9("liangkuang.png");
    if (m_frame != nullptr) {
        m_frame->setContentSize(engine::Size(size.width + 10, size.height + 10));
        m_frame->setPosition(size.width / 2, size.height / 2);
        addChild(m_frame, 1);
    }

    CTools::setFontSize(kRowFontSize);
    CTools::setFontColor(kRowColor);
    m_name = GUILabelFont::create("");
    m_name->setAnchorPoint(engine::Vec2(0.f, 0.5f));
    m_name->setPosition(24, size.height / 2);
    addChild(m_name, 2);

    m_state = GUILabelFont::create("");
    // Anchored on its right edge, so state texts of different lengths all end 24 before the row's
    // edge.
    m_state->setAnchorPoint(engine::Vec2(1.f, 0.5f));
    m_state->setPosition(size.width - 24, size.height / 2);
    addChild(m_state, 2);
    setIsSel(false);
    return true;
}

void CServerCellItem::setServerInfo(const ServerInfo& info) {
    m_name->updateData(displayName(info));
    const StateLook look = lookOf(serverStateOf(info));
    m_state->updateData(tableString(look.key));
    // Set on every call, or a refilled row would keep the former server's colour.
    m_state->setColor(look.color);
}

// Exactly one of the two shows; if the frame could not be made, a selected row shows neither.
void CServerCellItem::setIsSel(bool selected) {
    if (m_frame != nullptr) m_frame->setVisible(selected);
    m_background->setVisible(!selected);
}
