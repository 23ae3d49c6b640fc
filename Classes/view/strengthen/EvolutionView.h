#pragma once
// Evolution: a character's card before and after (one star more), the five items and the gold the step
// costs with what the player holds of each. The server checks the materials and the gold.

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/scene/Node.h"

class CIconContainer;
class CRoleImageNode;
class GUIButton;
class GUILabelFont;

class CEvolutionView : public engine::Node, public CSingleton<CEvolutionView> {
public:
    static constexpr int kMaterials = 5;
    // More than this many held shows as this many.
    static constexpr int kShownCountMax = 99;

    CEvolutionView();
    ~CEvolutionView() override;

    void _clearState();
    void _onCurrentTouched(engine::Node* node);
    void _onTargetChosen(engine::Node* cell);
    void _onEvolveBtn(engine::Node* button);
    // Also the answer to the storehouse's evolution items.
    void _onEvoResult(net_protocol::G2CEvolveCharacter& msg);

    // "held/needed" as the slot shows it.
    static std::string countText(int held, int needed);

    bool hasTarget() const { return m_request.has_character_id(); }
    int getTargetId() const { return m_request.character_id(); }
    CRoleImageNode* getCurrentFigure() const { return m_current; }
    CRoleImageNode* getEvolvedFigure() const { return m_evolved; }
    CIconContainer* getMaterialSlot(int i) const { return i >= 0 && i < kMaterials ? m_slots[i] : nullptr; }
    GUILabelFont* getGoldLabel() const { return m_gold; }
    GUIButton* getEvolveButton() const { return m_button; }

    void onEnter() override;
    void onExit() override;

private:
    void clearMaterials();
    void showFigure(CRoleImageNode* figure, const net_protocol::G2CCharacter& c, int star, int maxStar);

    net_protocol::C2GEvolveCharacter m_request;
    int m_lastRowCharacter = -1;
    int m_lastRowTemplate = 0;

    CRoleImageNode* m_current = nullptr;       // child
    CRoleImageNode* m_evolved = nullptr;       // child
    CIconContainer* m_slots[kMaterials] = {};  // children
    GUILabelFont* m_gold = nullptr;            // child
    GUIButton* m_button = nullptr;             // child
};
