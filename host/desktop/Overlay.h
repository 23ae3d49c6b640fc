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
        inner_->drawTriangles(texture, vertices, vertexCount, indices, indexCount, state);
    }
    void pushClipRect(const engine::Rect& r) override { inner_->pushClipRect(r); }
    void popClipRect() override { inner_->popClipRect(); }
    void beginStencilMask(bool inverted, float threshold) override {
        inner_->beginStencilMask(inverted, threshold);
    }
    void beginStencilContent() override { inner_->beginStencilContent(); }
    void endStencil() override { inner_->endStencil(); }
    bool saveScreenshot(const std::string& path) override { return inner_->saveScreenshot(path); }
    void sceneChanged() override { inner_->sceneChanged(); }

    engine::Renderer* inner() const { return inner_; }

private:
    void layout();
    void layoutLoginDialog();

    engine::Renderer* inner_;
    DesktopHost& host_;
    engine::Node* root_ = nullptr;       // retained; never on the stage
    engine::DrawNode* panel_ = nullptr;  // web view
    engine::LabelTTF* panelTitle_ = nullptr;
    engine::LabelTTF* panelUrl_ = nullptr;
    engine::DrawNode* dialogBox_ = nullptr;  // the dimmed game, the panel, the field and the buttons
    engine::LabelTTF* dialogTitle_ = nullptr;
    engine::LabelTTF* dialogFieldName_ = nullptr;
    engine::LabelTTF* dialogAccount_ = nullptr;
    engine::LabelTTF* dialogHint_ = nullptr;
    engine::LabelTTF* dialogLogIn_ = nullptr;
    engine::LabelTTF* dialogCancel_ = nullptr;
    engine::DrawNode* toastBox_ = nullptr;
    engine::LabelTTF* toastText_ = nullptr;
};

}  // namespace host::desktop
