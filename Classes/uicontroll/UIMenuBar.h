#pragma once
// A tab bar built on UIMenu: items of two sprites (normal, selected) with optional titles, aligned in
// a row (or a column), reporting the clicked item through the bar's callback.

#include <map>
#include <string>
#include <vector>

#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"
#include "engine/ui/MenuItem.h"

class UIMenu;

class UIMenuBar : public engine::Node {
public:
    static UIMenuBar* create(int padding, bool keepSelection);
    ~UIMenuBar() override;

    void addItem(const std::string& normalPic, const std::string& selectedPic, int tag);
    void addItem(const std::string& normalPic, const std::string& selectedPic, int tag,
                 const std::string& normalTitlePic, const std::string& selectedTitlePic);
    // A title's own position is an offset from the centre of its sprite.
    void addItem(const std::string& normalPic, const std::string& selectedPic, int tag,
                 engine::Node* normalTitle, engine::Node* selectedTitle);

    // Unless the bar keeps selections, every item is unselected first. No callback runs.
    void setSelected(int tag);
    void SetCallback(engine::CallFuncN* callback);
    UIMenu* getMenu() const { return m_menu; }
    // -1: the bar's own padding.
    void alignItems(int padding = -1);
    void setAlign(bool vertical);
    engine::Node* getLabel1() const { return m_label1; }
    engine::Node* getLabel2() const { return m_label2; }
    engine::MenuItemSprite* getItemSpriteByTag(int tag) const;
    void setMenuBackground(engine::Node* node);
    void doPause();
    void doResume();

    void itemClicked(engine::Ref* item);

protected:
    UIMenuBar() = default;

    int m_padding = 0;
    UIMenu* m_menu = nullptr;  // child
    engine::CallFuncN* m_callback = nullptr;
    bool m_keepSelection = false;
    engine::Node* m_label1 = nullptr;  // inside the last item's sprites
    engine::Node* m_label2 = nullptr;
    bool m_vertical = false;
    std::map<int, engine::MenuItemSprite*> m_items;  // children of the menu
    // Every item in the order it was added: the row runs in this order whatever the items' z-orders.
    std::vector<engine::MenuItemSprite*> m_added;
};
