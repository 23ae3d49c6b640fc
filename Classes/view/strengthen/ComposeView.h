#pragma once
// Composition: a main character and up to twelve materials (other characters) fed into it. The page shows
// what the materials would give (experience and gold) before the server does it; the server decides.
//
// A material slot touched past the last one in use opens the next free slot; the dialog's close button
// gives that slot back unless a character was chosen for it.

#include <cstdint>
#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/scene/Node.h"

class CColorfulLable;
class CIconContainer;
class CRoleImageNode;
class GUIButton;

class CComposeView : public engine::Node, public CSingleton<CComposeView> {
public:
    static constexpr int kMaterialSlots = 12;
    static constexpr int kOpenSlot = -1;

    CComposeView();
    ~CComposeView() override;

    // Chooses the main character from outside (the scan's gain) and recomputes the display.
    void setComposeRoleId(int characterId);
    // The expected gain and cost of the materials chosen, and the main character's figure.
    void setTargetRoleAttr();
    void clearMaterial();

    void _onMainTouched(engine::Node* node);
    void _onMainChosen(engine::Node* cell);
    void _onMaterialTouched(engine::Node* slot);
    void _onMaterialChosen(engine::Node* cell);
    void _onMaterialChoiceClosed(engine::Node* dialog);
    void _onMaterialRemoved(engine::Node* dialog);
    void _onComposeBtn(engine::Node* button);
    void _onComposeResult(net_protocol::G2CCombineCharacter& msg);

    // Experience and gold that these materials (characters of the player data) give.
    struct Gain {
        long long exp = 0;
        long long gold = 0;
    };
    static Gain gainOf(const std::vector<int>& materialIds);

    bool hasMain() const { return m_request.has_character_id_main(); }
    int getMainId() const { return m_request.character_id_main(); }
    const std::vector<int>& getMaterials() const { return m_materials; }
    int getUsedSlots() const { return m_usedSlots; }
    CIconContainer* getSlot(int i) const { return i >= 0 && i < kMaterialSlots ? m_slots[i] : nullptr; }
    CRoleImageNode* getMainFigure() const { return m_main; }
    CColorfulLable* getToNextLabel() const { return m_toNext; }
    CColorfulLable* getGainLabel() const { return m_gain; }
    CColorfulLable* getGoldLabel() const { return m_gold; }
    GUIButton* getComposeButton() const { return m_button; }

    void onEnter() override;
    void onExit() override;

private:
    void forget();
    void refillSlots();
    // The slot the open choice is for, if it is one of ours.
    int touchedSlot() const;
    void endMaterialChoice();

    net_protocol::C2GCombineCharacter m_request;
    std::vector<int> m_materials;  // character ids in slot order; kOpenSlot while a choice is open
    int m_usedSlots = 0;
    bool m_openedSlot = false;

    CRoleImageNode* m_main = nullptr;              // child
    CIconContainer* m_slots[kMaterialSlots] = {};  // children
    CColorfulLable* m_toNext = nullptr;            // child
    CColorfulLable* m_gain = nullptr;              // child
    CColorfulLable* m_gold = nullptr;              // child
    GUIButton* m_button = nullptr;                 // child
};
