#pragma once
// A draggable map picture with touchable points on it and the player's head icon standing on one. The
// player walks to a neighbouring point, jumps to any other open one, and enters the one he stands on.
// Points above the open index are grey and do nothing.

#include <map>
#include <string>
#include <vector>

#include "engine/base/CallFunc.h"
#include "engine/scene/Layer.h"
#include "engine/ui/ScrollView.h"
#include "uicontroll/TouchPriority.h"

class TouchableSprite;
namespace engine {
class Sprite;
}

class MapLayer : public engine::Layer, public engine::ScrollViewDelegate {
public:
    struct sPointAttribute {
        int id = 0;
        float x = 0;
        float y = 0;
        std::string image;
    };

    static constexpr int kScrollPriority = touchprio::kMapScroll;
    static constexpr int kPointPriority = touchprio::kMapPoint;
    static constexpr int kPointZOrder = 1;
    static constexpr int kPlayerZOrder = 3;
    static constexpr float kWalkUnitsPerSecond = 1000.f;

    static MapLayer* create();
    ~MapLayer() override;

    void addPointInfo(int id, float x, float y, const std::string& image);
    // Forgets the points and removes their sprites.
    void clear();
    // Rebuilds the point sprites, in ascending id.
    void updateShow();
    void setOpenIndex(unsigned int index);
    unsigned int getOpenIndex() const { return m_openIndex; }
    // The icon stands on that point at once (the lowest point when there is no such point).
    void setPlayerPos(int id);
    int getPlayerPos() const { return m_playerPos; }
    engine::Vec2 getPlayerPosition() const;
    void setMapImage(const std::string& frameName, bool stretch);
    // Scrolls (animated) to the offset, kept inside the map.
    void setMapOffset(int x, int y);
    // The offset setMapOffset goes to for (x, y).
    engine::Vec2 clampOffset(float x, float y) const;
    void setDragEnable(bool enabled);
    bool isDragEnabled() const;
    // The icon shows the player's role.
    void setUpdatePlayerIcon();
    // Also shows or hides the map picture and the icon, and makes the layer ready.
    void setVisible(bool visible) override;
    bool isReady() const { return m_ready; }

    void setPlayerEnterCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getPlayerEnterCallback() const { return m_enterCallback; }
    void setPlayerMoveEndCallback(engine::CallFuncN* callback);
    engine::CallFuncN* getPlayerMoveEndCallback() const { return m_moveEndCallback; }

    const std::map<int, sPointAttribute>& getPoints() const { return m_points; }
    TouchableSprite* getPointSprite(int id) const;
    TouchableSprite* getPlayerIcon() const { return m_playerIcon; }
    engine::Sprite* getMapImage() const { return m_mapImage; }
    engine::ScrollView* getScrollView() const { return m_scroll; }

    void onMapPointClick(engine::Node* point);
    void _onWalkEnd(engine::Node* icon);
    void scrollViewDidScroll(engine::ScrollView*) override {}

protected:
    MapLayer() = default;
    bool initLayer();
    void applyOpenIndex(TouchableSprite* point);
    void placeIcon(const sPointAttribute& point);

    engine::ScrollView* m_scroll = nullptr;   // child
    engine::Sprite* m_mapImage = nullptr;     // the scroll view's container
    TouchableSprite* m_playerIcon = nullptr;  // child of the map picture
    std::map<int, sPointAttribute> m_points;
    std::vector<TouchableSprite*> m_pointSprites;  // children of the map picture
    unsigned int m_openIndex = 0;
    int m_playerPos = 0;
    bool m_ready = true;
    TouchableSprite* m_walkTarget = nullptr;  // retained while the icon walks
    engine::CallFuncN* m_enterCallback = nullptr;
    engine::CallFuncN* m_moveEndCallback = nullptr;
};
