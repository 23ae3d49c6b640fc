#pragma once
// The base of every content view of the hub (one row of the hub table, HubTable.h). It gives the view an
// explicit lifecycle and owns what the view hooks into, so nothing outlives the view and no view unhooks
// another's callbacks by hand:
//
//   set up    onSetUp(), once, the first time the view enters the stage (build the nodes here);
//   enter     onEnterView(), every time it enters (after onSetUp the first time): send requests, refresh;
//   leave     onLeaveView(), every time it leaves; then every undo registered with whileEntered() runs;
//   tear down the destructor: the handler registrations made with handle() and the data subscriptions go.
//
// Handlers are registered in the constructor (an answer can only reach a view that exists). Data
// changes the view subscribed to reach onDataChanged() while it is on the stage, once per part after the
// dispatch pass that changed it.
//
//   class CFooView : public CHubView, public CSingleton<CFooView> {
//   public:
//       CFooView() : CHubView(kFooView) {
//           handle<kMsgG2CFoo>(this, &CFooView::_onFoo);
//           subscribe({EPlayerDataPart::kItems});
//       }
//   protected:
//       void onSetUp() override { ...build... }
//       void onEnterView() override { CNetRequest::send(kMsgC2GFoo, kMsgG2CFoo); }
//       void onDataChanged(EPlayerDataPart) override { refresh(); }
//   };

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "protocol/MsgCodes.h"
#include "Net/MsgHandlerManager.h"
#include "data/PlayerDataManager.h"
#include "engine/scene/Layer.h"

class CHubView : public engine::Layer {
public:
    // `index`: the view's View_Enum index (its row in the hub table).
    explicit CHubView(int index);
    ~CHubView() override;

    int getHubIndex() const { return m_index; }
    // The string-table key of the entry's title (from the hub table).
    const std::string& getTitleKey() const { return m_titleKey; }
    bool isSetUp() const { return m_setUp; }
    bool isEntered() const { return m_entered; }

    void onEnter() final;
    void onExit() final;

protected:
    virtual void onSetUp() {}
    virtual void onEnterView() {}
    virtual void onLeaveView() {}
    virtual void onDataChanged(EPlayerDataPart part) {}

    // A handler owned by the view for its whole life.
    template <int kCode, class Owner, class Msg>
    void handle(Owner* owner, void (Owner::*function)(Msg&)) {
        CGameMsgHandlerManager::getHinstance()->Register<Owner, static_cast<EMsgS2CCode>(kCode), Msg>(
            owner, function);
        m_handlerOwners.push_back(owner);
    }
    template <int kCode, class Owner>
    void handle(Owner* owner, void (Owner::*function)()) {
        CGameMsgHandlerManager::getHinstance()->Register<Owner, static_cast<EMsgS2CCode>(kCode)>(owner,
                                                                                                 function);
        m_handlerOwners.push_back(owner);
    }
    // Changes of these parts reach onDataChanged while the view is on the stage.
    void subscribe(std::initializer_list<EPlayerDataPart> parts);
    // Runs `undo` when the view next leaves the stage (or is destroyed while on it): for callbacks the
    // view installs elsewhere on entering (the busy indicator's time-out, a player-data callback).
    void whileEntered(std::function<void()> undo);

private:
    void onPartChanged(EPlayerDataPart part);
    void runUndos();

    int m_index;
    std::string m_titleKey;
    bool m_setUp = false;
    bool m_entered = false;
    int m_listenerId = 0;
    unsigned m_subscribed = 0;  // bit per EPlayerDataPart
    std::vector<const void*> m_handlerOwners;
    std::vector<std::function<void()>> m_undos;
};
