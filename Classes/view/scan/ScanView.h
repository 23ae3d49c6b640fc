#pragma once
// Scanning for companions: the start button opens the host's scanner; the code it hands back (on the main
// thread, through the native bridge) goes to the server in the next frame, with the scan item chosen in
// the storehouse if any; the companion won is presented by CScanGetRoleShow.
//
// A scan is one exchange: start -> host scanner -> hand-back -> one request -> one answer. The server
// sends the new character (6300201) before the answer that names it; should the answer come first, the
// presentation waits for the character (a bounded time, then the "no such companion" box).

#include <string>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "view/main/HubTable.h"
#include "view/main/HubView.h"

class GUIButton;
class GUILabelFont;
namespace engine {
class Sprite;
}

class CScanView : public CHubView, public CSingleton<CScanView> {
public:
    static constexpr int kNoItem = -1;
    // A code the server can take holds this many bytes.
    static constexpr std::size_t kMinCodeBytes = 4;
    static constexpr std::size_t kMaxCodeBytes = 512;
    // How long the gain waits for its character record after the answer.
    static constexpr float kCharacterWaitSeconds = 10.f;

    CScanView();
    ~CScanView() override;

    // The host's hand-back (main thread): stored; the request goes out in the next frame.
    void setScanResult(const std::string& text);
    const std::string& getScanResult() const { return m_scanResult; }
    // The scan item to spend with the next scan (the storehouse sets it before switching here).
    void setUsingItemId(int templateId);
    int getUsingItemId() const { return m_usingItemId; }
    static bool isCodeAcceptable(const std::string& code);

    void starScan(engine::Node* button);
    // The per-frame update that sends the stored code, once.
    void sendScan(float dt);
    void _onScanResult(net_protocol::G2CScanCharacter& msg);
    // Gives up waiting for the gained character.
    void _onCharacterWaitOver(float dt);

    bool isPresentPending() const { return m_pendingCharacter > 0; }
    GUIButton* getStartButton() const { return m_start; }
    GUILabelFont* getCountLabel() const { return m_count; }
    GUILabelFont* getItemLabel() const { return m_itemLabel; }
    engine::Sprite* getItemCaption() const { return m_itemCaption; }

protected:
    void onSetUp() override;
    void onEnterView() override;
    void onLeaveView() override;
    void onDataChanged(EPlayerDataPart part) override;

private:
    void addHint(engine::Node* npc);
    void refreshCount();
    void forgetItem();
    // Presents the pending character once the player data has it; false while it has not arrived.
    bool presentPending();
    void stopWaiting();

    std::string m_scanResult;
    int m_usingItemId = kNoItem;
    int m_pendingCharacter = 0;
    bool m_sendScheduled = false;
    bool m_waitScheduled = false;

    GUIButton* m_start = nullptr;             // child
    GUILabelFont* m_count = nullptr;          // child
    engine::Sprite* m_itemCaption = nullptr;  // child
    GUILabelFont* m_itemLabel = nullptr;      // child
};
