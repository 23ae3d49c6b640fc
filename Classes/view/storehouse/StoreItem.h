#pragma once
// One slot of the storehouse grid (and of the album): an icon slot with a name under it, five stars on
// its border and the team marker. It remembers what it shows: the template, its 1-based position and the
// object (item, equipment or character id; -1 when the slot is empty).

#include <cstdint>
#include <string>

#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"

class CIconContainer;
class GUILabelFont;
namespace engine {
class Sprite;
}

class CStoreItem : public engine::Node {
public:
    static constexpr int kStarCount = 5;
    static constexpr int kFirstStarTag = 100;
    static constexpr int kTeamMarkerTag = 2;
    static constexpr std::int64_t kNoObject = -1;

    static CStoreItem* create();
    ~CStoreItem() override;

    // The click on the icon slot reaches `callback` with this slot as its node.
    void setTouchCallback(engine::CallFuncN* callback);
    void setShowImage(const std::string& file);
    void setName(const std::string& text);
    void setNameVisible(bool visible);
    void enableGray(bool grey);
    CIconContainer* getImage() const { return m_icon; }
    void setCount(int count);
    void setCountVisible(bool visible);
    // Star k (0 to 4) shows when k <= `star`; -1 hides all.
    void setStar(int star);
    int visibleStars() const;
    void setTeamMarkerVisible(bool visible);
    bool isTeamMarkerVisible() const;

    int m_templateId = -1;
    int m_position = 0;  // 1-based
    std::int64_t m_objectId = kNoObject;

    GUILabelFont* getNameLabel() const { return m_name; }
    void _onIconClicked(engine::Node* icon);

protected:
    CStoreItem() = default;
    bool initItem();

    CIconContainer* m_icon = nullptr;  // child
    GUILabelFont* m_name = nullptr;    // child
    engine::Sprite* m_marker = nullptr;
    engine::CallFuncN* m_callback = nullptr;
};
