#include "uicontroll/UIMenuBar.h"

#include "Tools.h"
#include "engine/render/Sprite.h"
#include "uicontroll/NodeCallback.h"
#include "uicontroll/UIMenu.h"

using namespace engine;

UIMenuBar* UIMenuBar::create(int padding, bool keepSelection) {
    auto* bar = new UIMenuBar();
    bar->init();
    bar->m_padding = padding;
    bar->m_keepSelection = keepSelection;
    bar->m_menu = UIMenu::create(true);
    bar->m_menu->setPosition(0, 0);
    bar->addChild(bar->m_menu);
    bar->autorelease();
    return bar;
}

UIMenuBar::~UIMenuBar() { uictl::replaceCallback(m_callback, nullptr); }

void UIMenuBar::addItem(const std::string& normalPic, const std::string& selectedPic, int tag) {
    addItem(normalPic, selectedPic, tag, static_cast<Node*>(nullptr), static_cast<Node*>(nullptr));
}

void UIMenuBar::addItem(const std::string& normalPic, const std::string& selectedPic, int tag,
                        const std::string& normalTitlePic, const std::string& selectedTitlePic) {
    addItem(normalPic, selectedPic, tag, CTools::createSprite(normalTitlePic),
            CTools::createSprite(selectedTitlePic));
}

void UIMenuBar::addItem(const std::string& normalPic, const std::string& selectedPic, int tag,
                        Node* normalTitle, Node* selectedTitle) {
    Sprite* normal = CTools::createSprite(normalPic);
    Sprite* selected = CTools::createSprite(selectedPic);
    if (normal == nullptr || selected == nullptr) return;
    auto place = [](Node* title, Node* sprite) {
        if (title == nullptr) return;
        const Size s = sprite->getContentSize();
        title->setPosition(Vec2(s.width / 2, s.height / 2) + title->getPosition());
        if (title->getParent() != nullptr) title->removeFromParentAndCleanup(false);
        sprite->addChild(title);
    };
    place(normalTitle, normal);
    place(selectedTitle, selected);
    m_label1 = normalTitle;
    m_label2 = selectedTitle;

    MenuItemSprite* item =
        MenuItemSprite::create(normal, selected, this, ENGINE_MENU_SELECTOR(UIMenuBar::itemClicked));
    m_menu->addChild(item, 0, tag);
    m_items[tag] = item;
    m_added.push_back(item);
    alignItems(-1);
    m_menu->selectItem(0);
}

void UIMenuBar::setSelected(int tag) {
    if (!m_keepSelection) m_menu->unselectAll();
    m_menu->selectItem(tag);
}

void UIMenuBar::SetCallback(CallFuncN* callback) { uictl::replaceCallback(m_callback, callback); }

void UIMenuBar::alignItems(int padding) {
    // Laid out like the engine menu's alignment (centred on the menu's origin, `padding` apart), but
    // in the order the items were added: a selected item is raised in z and must not change places.
    const float p = static_cast<float>(padding == -1 ? m_padding : padding);
    // Starting at minus one padding cancels the surplus one added after the last item. Three items
    // 100 wide with padding 10 give 320, so x starts at -160 and the centres fall at -110, 0 and
    // 110.
    float total = -p;
    for (MenuItemSprite* item : m_added) {
        const Size s = item->getContentSize();
        total += (m_vertical ? s.height * item->getScaleY() : s.width * item->getScaleX()) + p;
    }
    if (m_vertical) {
        // The first item gets the highest y, and the column runs downwards from there.
        float y = total / 2;
        for (MenuItemSprite* item : m_added) {
            const float h = item->getContentSize().height * item->getScaleY();
            item->setPosition(0, y - h / 2);
            y -= h + p;
        }
    } else {
        float x = -total / 2;
        for (MenuItemSprite* item : m_added) {
            const float w = item->getContentSize().width * item->getScaleX();
            item->setPosition(x + w / 2, 0);
            x += w + p;
        }
    }
}

void UIMenuBar::setAlign(bool vertical) {
    m_vertical = vertical;
    // A padding passed directly to alignItems is not stored, so this call and each addItem return
    // to the bar's own.
    alignItems(m_padding);
}

MenuItemSprite* UIMenuBar::getItemSpriteByTag(int tag) const {
    auto it = m_items.find(tag);
    return it == m_items.end() ? nullptr : it->second;
}

void UIMenuBar::setMenuBackground(Node* node) {
    if (node == nullptr) return;
    node->setAnchorPoint(Vec2(0, 0));
    node->setPosition(0, 0);
    addChild(node, -1);
}

void UIMenuBar::doPause() { m_menu->setEnabled(false); }

void UIMenuBar::doResume() { m_menu->setEnabled(true); }

void UIMenuBar::itemClicked(Ref* item) { uictl::runCallback(m_callback, dynamic_cast<Node*>(item), this); }
