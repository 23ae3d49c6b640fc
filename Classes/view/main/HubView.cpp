/*
 * Gives hub screens a shared life cycle: set-up once at the first entry, hooks at each entry and
 * exit, and undo actions run on leaving or destruction. Data changes reach a screen only while it
 * is entered, and only for subscribed parts.
 */
#include "view/main/HubView.h"

#include "view/main/HubTable.h"

CHubView::CHubView(int index) : m_index(index) {
    init();
    if (const SHubEntry* entry = hubEntry(index)) m_titleKey = entry->titleKey;
}

CHubView::~CHubView() {
    runUndos();
    // The listener captures this, so it must not outlive the view.
    if (m_listenerId != 0 && CPlayerDataManager::m_this != nullptr)
        CPlayerDataManager::m_this->removeChangeListener(m_listenerId);
    if (CGameMsgHandlerManager* registry = CGameMsgHandlerManager::m_this)
        for (const void* owner : m_handlerOwners) registry->UnregisterOwner(owner);
}

void CHubView::onEnter() {
    engine::Layer::onEnter();
    m_entered = true;
    if (!m_setUp) {
        m_setUp = true;
        onSetUp();
    }
    onEnterView();
}

void CHubView::onExit() {
    if (m_entered) {
        m_entered = false;
        onLeaveView();
        runUndos();
    }
    engine::Layer::onExit();
}

void CHubView::subscribe(std::initializer_list<EPlayerDataPart> parts) {
    // Each part is one bit: value 3 sets 1u << 3, which is 8. Later calls add bits but reuse the
    // single listener.
    for (EPlayerDataPart part : parts)
        if (part != EPlayerDataPart::kCount) m_subscribed |= 1u << static_cast<unsigned>(part);
    if (m_listenerId == 0)
        m_listenerId = CPlayerDataManager::getHinstance()->addChangeListener(
            [this](EPlayerDataPart part) { onPartChanged(part); });
}

void CHubView::whileEntered(std::function<void()> undo) {
    if (undo) m_undos.push_back(std::move(undo));
}

void CHubView::onPartChanged(EPlayerDataPart part) {
    if (!m_entered || (m_subscribed & (1u << static_cast<unsigned>(part))) == 0) return;
    onDataChanged(part);
}

void CHubView::runUndos() {
    std::vector<std::function<void()>> undos;
    // Swapped out first, so an undo that registers another cannot disturb the loop, which runs
    // newest first.
    undos.swap(m_undos);
    for (auto it = undos.rbegin(); it != undos.rend(); ++it) (*it)();
}
