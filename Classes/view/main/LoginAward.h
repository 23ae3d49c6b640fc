#pragma once
// The daily login bonus: one slot per day of the bonus table with its reward, a check mark on the days
// already taken and a marker on today's.

#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "uicontroll/Dialog.h"

class CIconContainer;
class GUIButton;
namespace engine {
class Sprite;
}

class CLoginAward : public Dialog, public CSingleton<CLoginAward> {
public:
    static constexpr float kFirstDayX = 105;
    static constexpr float kDaySpacing = 100;

    CLoginAward();

    // Fills the dialog for the day count; shows it on the running scene unless the bonus is taken.
    void onLoginAwardResult(const net_protocol::G2CLoginBonus& msg);
    // Check marks on the days before `count`, the marker on day `count`.
    void fill(int count);

    std::size_t getDayCount() const { return m_slots.size(); }
    CIconContainer* getSlot(std::size_t day) const { return day < m_slots.size() ? m_slots[day] : nullptr; }
    engine::Sprite* getCheckMark(std::size_t day) const {
        return day < m_checks.size() ? m_checks[day] : nullptr;
    }
    engine::Sprite* getDayMarker() const { return m_marker; }
    GUIButton* getClaimButton() const { return m_claim; }

    void _onClaim(engine::Node* button);

private:
    std::vector<CIconContainer*> m_slots;  // children of the panel
    std::vector<engine::Sprite*> m_checks;
    engine::Sprite* m_marker = nullptr;
    GUIButton* m_claim = nullptr;
    float m_rowY = 0;
};
