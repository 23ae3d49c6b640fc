#pragma once
// The drops of a battle on the field: each appears as an animated pick-up that scatters a little and
// can be tapped for 5 s; what was tapped is remembered so the fight control and the summary can
// report it.

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "engine/base/Ref.h"
#include "uicontroll/TouchPriority.h"

class CFightUI;
class TouchableSprite;

class CDropSystem : public engine::Ref, public CSingleton<CDropSystem> {
public:
    using Drop = net_protocol::G2CBattleAction_Drop;
    static constexpr float kLifeSeconds = 5.f;
    static constexpr int kTouchPriority = touchprio::kBattleDrops;
    static constexpr int kZOrder = 30;
    static constexpr int kGoldEffect = 10000, kItemEffect = 10001, kExpEffect = 10003;
    // Pick-ups on the field at once; more are not shown.
    static constexpr std::size_t kMaxOnField = 64;

    CDropSystem();
    ~CDropSystem() override;

    // Where pick-ups go and which bar counts them (not retained: the fight scene clears them when it
    // goes).
    void setScene(engine::Node* scene, CFightUI* bar);
    engine::Node* getScene() const { return m_scene; }

    void star();
    void stop();
    void DropAtPosition(const Drop& drop, const engine::Vec2& point);
    void clearAllItems();
    void clearPlayerGetItems() { m_picked.clear(); }
    std::vector<Drop> getAllPlayerGetItems() const { return m_picked; }
    void setItemTouchCallback(engine::CallFuncN* callback);
    // The scatter's random numbers come from one generator, seeded once (tests seed it themselves).
    void setSeed(uint32_t seed) { m_random.seed(seed); }

    void update(float dt) override;
    void _onItemTouch(engine::Node* sprite);

    std::size_t getFieldCount() const { return m_field.size(); }
    std::vector<TouchableSprite*> getFieldItems() const;

private:
    engine::Node* m_scene = nullptr;
    CFightUI* m_bar = nullptr;
    struct PickUp {
        engine::RefPtr<TouchableSprite> sprite;
        float life;
    };
    std::vector<PickUp> m_field;
    std::map<int32_t, Drop> m_shown;  // by random_id
    std::vector<Drop> m_picked;
    engine::CallFuncN* m_touchCallback = nullptr;  // retained
    std::mt19937 m_random;
    bool m_running = false;
};
