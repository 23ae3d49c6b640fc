#pragma once
// A square icon slot: a frame (touchable), the icon scaled to fit inside it, a top border that shows
// selection, and a count label at the bottom right. The node's size is the frame's; it is placed by its
// centre.

#include <string>

#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"

class TouchableSprite;
class GUILabelFont;
namespace engine {
class Sprite;
}

class CIconContainer : public engine::Node {
public:
    static constexpr const char* kBorderPicture = "xiaokuang.png";
    static constexpr const char* kTopPicture = "iconBoxTop.png";
    static constexpr const char* kSelectedTopPicture = "xiaokuangliang.png";
    // The icon is this much smaller than the slot on each axis.
    static constexpr float kIconMargin = 6.f;

    static CIconContainer* create();
    ~CIconContainer() override;

    // Shows the picture; the count shows only for an open slot whose count is switched on.
    void setIcon(const std::string& file, bool closed);
    // A closed slot: the picture, never a count.
    void setClosed(const std::string& file);
    bool isClosed() const { return m_closed; }
    const std::string& getIconFile() const { return m_iconFile; }
    void setIsSelect(bool selected);
    void setTopBorder(const std::string& file);
    void setCount(int count);
    void setCountVisible(bool visible);
    bool isCountVisible() const { return m_countVisible; }
    // The frame reports touches with this container as their node: at touch-down when `begin`, else at
    // the click. The container holds the callback (retained): the frame, its child, never holds the
    // container, which would keep both alive for ever.
    void setTouchCallback(engine::CallFuncN* callback, bool begin);
    // The node the frame's callbacks receive instead of this container.
    void setCallbackTarget(engine::Node* target);
    void setEnableGray(bool grey);

    TouchableSprite* getBorderImage() const { return m_border; }
    engine::Sprite* getIconImage() const { return m_icon; }
    engine::Sprite* getTopBorder() const { return m_top; }
    GUILabelFont* getCountLabel() const { return m_countLabel; }

protected:
    CIconContainer() = default;
    bool initContainer();
    void fitIcon();
    void applyCountVisibility();

    void _onBorderBegan(engine::Node* node);
    void _onBorderEnded(engine::Node* node);
    void forward(engine::CallFuncN* callback);

    TouchableSprite* m_border = nullptr;  // child
    engine::CallFuncN* m_beginCallback = nullptr;
    engine::CallFuncN* m_endCallback = nullptr;
    engine::Sprite* m_icon = nullptr;      // child
    engine::Sprite* m_top = nullptr;       // child
    GUILabelFont* m_countLabel = nullptr;  // child
    std::string m_iconFile;
    bool m_closed = true;
    bool m_countVisible = false;
};
