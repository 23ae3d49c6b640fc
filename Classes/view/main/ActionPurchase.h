#pragma once
// The action-point purchase prompt: what a refill costs, how points come back, cancel and buy.

#include "Singleton.h"
#include "uicontroll/Dialog.h"
#include "uicontroll/TouchPriority.h"

class GUIButton;
class GUILabelFont;

class CActionPurchase : public Dialog, public CSingleton<CActionPurchase> {
public:
    static constexpr int kTouchPriority = touchprio::kActionPurchase;
    static constexpr int kCancelTag = 1;
    static constexpr int kBuyTag = 2;
    // What one purchase costs in gems, and the points it fills up to (the server decides both).
    static constexpr int kCostGems = 60;
    static constexpr int kFullPoints = 120;

    CActionPurchase();

    // The cost text for `gems` gems restoring `points` points.
    void setInfo(int gems, int points);
    GUILabelFont* getCostLabel() const { return m_cost; }
    GUILabelFont* getExplanationLabel() const { return m_explanation; }
    GUIButton* getCancelButton() const { return m_cancel; }
    GUIButton* getBuyButton() const { return m_buy; }

    void onEnter() override;
    void _onButton(engine::Node* button);

private:
    GUILabelFont* m_cost = nullptr;  // children of the panel
    GUILabelFont* m_explanation = nullptr;
    GUIButton* m_cancel = nullptr;
    GUIButton* m_buy = nullptr;
};
