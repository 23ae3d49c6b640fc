#pragma once
// Menu items: a node that a Menu selects while a finger is on it and activates when the finger
// is lifted on it. Activation calls the target's handler with the item.

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

typedef void (Ref::*SEL_MenuHandler)(Ref* sender);

}  // namespace engine

#define ENGINE_MENU_SELECTOR(sel) static_cast<::engine::SEL_MenuHandler>(&sel)

namespace engine {

class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(Ref* target, SEL_MenuHandler selector);
    ~MenuItem() override;

    // The target is not retained (the holder keeps it alive, as with call objects).
    void setTarget(Ref* target, SEL_MenuHandler selector);
    void setCallback(std::function<void(Ref*)> callback) { m_callback = std::move(callback); }

    // Calls the handler when enabled.
    virtual void activate();
    virtual void selected() { m_selected = true; }
    virtual void unselected() { m_selected = false; }
    bool isSelected() const { return m_selected; }
    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // The item's rectangle in its parent's space.
    Rect rect() const { return boundingBox(); }

protected:
    MenuItem();
    Ref* m_target = nullptr;
    SEL_MenuHandler m_selector = nullptr;
    std::function<void(Ref*)> m_callback;
    bool m_selected = false;
    bool m_enabled = true;
};

// Shows one of up to three nodes (usually sprites): normal, selected, disabled. Its content
// size is the normal image's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                  SEL_MenuHandler selector);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                              SEL_MenuHandler selector);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return m_normal; }
    Node* getSelectedImage() const { return m_selectedImage; }
    Node* getDisabledImage() const { return m_disabled; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    void replaceImage(Node*& slot, Node* image, int zOrder);
    void updateImages();
    Node* m_normal = nullptr;  // children
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
};

// The same made from picture files (sprite frames of that name first, then files).
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Ref* target,
                                 SEL_MenuHandler selector);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, Ref* target, SEL_MenuHandler selector);

protected:
    MenuItemImage() = default;
};

// A label (or any node) as an item.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, Ref* target = nullptr, SEL_MenuHandler selector = nullptr);
    void setLabel(Node* label);
    Node* getLabel() const { return m_label; }
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;
    Node* m_label = nullptr;  // child
    Color3B m_colorBeforeDisabled;
};

}  // namespace engine
