#pragma once
// One row of the server list: a tinted background (or, when selected, a light frame), the server's
// name and its state in the state's colour.

#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "view/login/ServerManager.h"

class GUILabelFont;
namespace engine {
class Scale9Sprite;
}

class CServerCellItem : public engine::Node {
public:
    static CServerCellItem* create(const engine::Size& size);

    void setServerInfo(const ServerInfo& info);
    void setId(int id) { m_id = id; }
    int getId() const { return m_id; }
    // Selection frame shown and background hidden, or the reverse.
    void setIsSel(bool selected);

    GUILabelFont* getNameLabel() const { return m_name; }
    GUILabelFont* getStateLabel() const { return m_state; }

    // "%d%s:%s": the id, the text of "qu" and the name (the login view's plate shows the same).
    static std::string displayName(const ServerInfo& info);

protected:
    CServerCellItem() = default;
    bool initWithSize(const engine::Size& size);

    engine::LayerColor* m_background = nullptr;  // child
    engine::Scale9Sprite* m_frame = nullptr;     // child
    GUILabelFont* m_name = nullptr;              // child
    GUILabelFont* m_state = nullptr;             // child
    int m_id = -1;
};
