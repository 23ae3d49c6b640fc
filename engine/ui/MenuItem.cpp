/*
 * Implements the items a menu selects and activates: a plain one that calls handlers, one that
 * switches between pictures, and one that wraps a label. The base class holds the selected and
 * enabled flags. MenuItemSprite calls the base first and then updateImages, which derives the
 * visible picture from those flags. MenuItemLabel shows its disabled state by colour alone. The
 * create functions return autoreleased items, so a caller that wants to keep one must add it to a
 * parent or retain it.
 */
#include "engine/ui/MenuItem.h"

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

namespace engine {

MenuItem::MenuItem() {
    m_anchorPoint = Vec2(0.5f, 0.5f);
    // Colour and opacity set on the item pass on to its children; the greying of MenuItemLabel
    // depends on this.
    m_cascadeOpacity = true;
    m_cascadeColor = true;
}

MenuItem::~MenuItem() = default;

MenuItem* MenuItem::create() { return create(nullptr, nullptr); }

MenuItem* MenuItem::create(Ref* target, SEL_MenuHandler selector) {
    MenuItem* m = new MenuItem();
    m->setTarget(target, selector);
    m->autorelease();
    return m;
}

void MenuItem::setTarget(Ref* target, SEL_MenuHandler selector) {
    m_target = target;
    m_selector = selector;
}

// Runs the target's handler first and then the callback; when both are set, both are called.
void MenuItem::activate() {
    if (!m_enabled) return;
    // The handler may remove the item (or its menu); keep it alive until the call returns.
    retain();
    // Copied because the target's handler may replace m_callback; the callback set at the time of
    // activation is the one that runs.
    std::function<void(Ref*)> cb = m_callback;
    if (m_target && m_selector) (m_target->*m_selector)(this);
    if (cb) cb(this);
    release();
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       SEL_MenuHandler selector) {
    MenuItemSprite* m = new MenuItemSprite();
    m->initWithNormalSprite(normal, selected, disabled, target, selector);
    m->autorelease();
    return m;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                                          SEL_MenuHandler selector) {
    setTarget(target, selector);
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Puts an image into one of the three slots; slot refers to the member itself, so the assignment
// at the end updates the item. Passing the present image changes nothing, and passing null empties
// the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int zOrder) {
    if (image == slot) return;
    if (image) {
        if (image->getParent()) image->removeFromParentAndCleanup(false);
        addChild(image, zOrder);
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
    }
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(m_normal, image, 0);
    // Without a normal image the item keeps its previous size, and so its touch area.
    if (m_normal) setContentSize(m_normal->getContentSize());
    updateImages();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(m_selectedImage, image, 0);
    updateImages();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(m_disabled, image, 0);
    updateImages();
}

// Shows at most one image. Disabled outranks selected, and a missing picture falls back to the
// normal one: a disabled item without a disabled image shows the normal image even while
// m_selected is true.
void MenuItemSprite::updateImages() {
    Node* show = m_normal;
    if (!m_enabled && m_disabled)
        show = m_disabled;
    else if (m_enabled && m_selected && m_selectedImage)
        show = m_selectedImage;
    for (Node* n : {m_normal, m_selectedImage, m_disabled})
        if (n) n->setVisible(n == show);
}

void MenuItemSprite::selected() {
    // The base call sets the flag that updateImages reads, so it has to come first.
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

namespace {
Sprite* pictureSprite(const std::string& name) {
    // No name means no picture: the slot stays empty and updateImages falls back to the normal
    // image.
    if (name.empty()) return nullptr;
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        return Sprite::createWithSpriteFrameName(name);
    return Sprite::create(name);
}
}  // namespace

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Ref* target,
                                     SEL_MenuHandler selector) {
    return create(normal, selected, std::string(), target, selector);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Ref* target, SEL_MenuHandler selector) {
    MenuItemImage* m = new MenuItemImage();
    m->initWithNormalSprite(pictureSprite(normal), pictureSprite(selected), pictureSprite(disabled), target,
                            selector);
    m->autorelease();
    return m;
}

MenuItemLabel* MenuItemLabel::create(Node* label, Ref* target, SEL_MenuHandler selector) {
    MenuItemLabel* m = new MenuItemLabel();
    m->setTarget(target, selector);
    m->setLabel(label);
    m->autorelease();
    return m;
}

// The item takes the size of the new label. A null label removes the old one but leaves the size
// as it was.
void MenuItemLabel::setLabel(Node* label) {
    if (label == m_label) return;
    if (m_label) removeChild(m_label, true);
    m_label = label;
    if (label) {
        if (label->getParent()) label->removeFromParentAndCleanup(false);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(Vec2(0, 0));
        addChild(label);
        setContentSize(label->getContentSize());
    }
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Without this return, disabling twice would store the grey as the colour to restore, and the
    // label would stay grey after being enabled.
    if (enabled == m_enabled) return;
    // Disabled labels are drawn grey.
    if (!enabled) {
        m_colorBeforeDisabled = getColor();
        setColor(Color3B(126, 126, 126));
    } else {
        // Brings back the colour from the moment of disabling; a colour set while the item was
        // disabled is lost.
        setColor(m_colorBeforeDisabled);
    }
    MenuItem::setEnabled(enabled);
}

}  // namespace engine
