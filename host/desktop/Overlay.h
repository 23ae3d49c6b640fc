#pragma once
// What the phone would show over the game for the host: its web view (drawn as a panel with the URL),
// its channel login dialog and its alerts (drawn as toasts). Wraps the backend's renderer: the game draws as
// usual, and the overlay is drawn last in every frame, so screenshots show it too. It also keeps the host's
// screen size in step with the frame and ages the toasts by each frame's time.

#include "engine/scene/RenderInterface.h"

namespace engine {
class DrawNode;
class LabelTTF;
class Node;
}  // namespace engine

namespace host::desktop {

class DesktopHost;

class Overlay : public engine::Renderer {
public:
    Overlay(engine::Renderer* inner, DesktopHost& host);
    ~Overlay() override;

    void beginFrame(const engine::ViewInfo& view, const engine::Color4F& clearColor) override;
    void endFrame() override;
    void drawTriangles(engine::Texture2D* texture, const engine::Vertex* vertices, std::size_t vertexCount,
                       const uint16_t* indices, std::size_t indexCount,
                       const engine::DrawState& state) override {
        m_inner->drawTriangles(texture, vertices, vertexCount, indices, indexCount, state);
    }
    void pushClipRect(const engine::Rect& r) override { m_inner->pushClipRect(r); }
    void popClipRect() override { m_inner->popClipRect(); }
    void beginStencilMask(bool inverted, float threshold) override {
        m_inner->beginStencilMask(inverted, threshold);
    }
    void beginStencilContent() override { m_inner->beginStencilContent(); }
    void endStencil() override { m_inner->endStencil(); }
    bool saveScreenshot(const std::string& path) override { return m_inner->saveScreenshot(path); }
    void sceneChanged() override { m_inner->sceneChanged(); }

    engine::Renderer* inner() const { return m_inner; }

private:
    void layout();
    void layoutLoginDialog();

    engine::Renderer* m_inner;
    DesktopHost& m_host;
    engine::Node* m_root = nullptr;       // retained; never on the stage
    engine::DrawNode* m_panel = nullptr;  // web view
    engine::LabelTTF* m_panelTitle = nullptr;
    engine::LabelTTF* m_panelUrl = nullptr;
    engine::DrawNode* m_dialogBox = nullptr;  // the dimmed game, the panel, the field and the buttons
    engine::LabelTTF* m_dialogTitle = nullptr;
    engine::LabelTTF* m_dialogFieldName = nullptr;
    engine::LabelTTF* m_dialogAccount = nullptr;
    engine::LabelTTF* m_dialogHint = nullptr;
    engine::LabelTTF* m_dialogLogIn = nullptr;
    engine::LabelTTF* m_dialogCancel = nullptr;
    engine::DrawNode* m_toastBox = nullptr;
    engine::LabelTTF* m_toastText = nullptr;
};

}  // namespace host::desktop
