#include "host/desktop/Overlay.h"

#include <algorithm>

#include "engine/render/DrawNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/text/LabelTTF.h"
#include "host/desktop/DesktopHost.h"

namespace host::desktop {

using engine::Color3B;
using engine::Color4F;
using engine::Size;
using engine::Vec2;

namespace {
constexpr float kFontSize = 20;
constexpr float kToastPadding = 14;
}  // namespace

Overlay::Overlay(engine::Renderer* inner, DesktopHost& host) : inner_(inner), host_(host) {
  root_ = engine::Node::create();
  root_->retain();
  panel_ = engine::DrawNode::create();
  panelTitle_ = engine::LabelTTF::create("web view", "", kFontSize);
  panelUrl_ = engine::LabelTTF::create("", "", kFontSize, Size(0, 0), engine::TextHAlignment::LEFT);
  toastBox_ = engine::DrawNode::create();
  toastText_ = engine::LabelTTF::create("", "", kFontSize);
  panelTitle_->setColor(Color3B(40, 40, 40));
  panelUrl_->setColor(Color3B(20, 60, 160));
  toastText_->setColor(Color3B(255, 255, 255));
  for (engine::Node* n : {static_cast<engine::Node*>(panel_), static_cast<engine::Node*>(panelTitle_),
                          static_cast<engine::Node*>(panelUrl_), static_cast<engine::Node*>(toastBox_),
                          static_cast<engine::Node*>(toastText_)})
    root_->addChild(n);
}

Overlay::~Overlay() { root_->release(); }

void Overlay::beginFrame(const engine::ViewInfo& view, const engine::Color4F& clearColor) {
  host_.setScreenSize(static_cast<int>(view.frameSize.width), static_cast<int>(view.frameSize.height));
  host_.advance(engine::Director::getInstance()->getDeltaTime());
  inner_->beginFrame(view, clearColor);
}

void Overlay::endFrame() {
  layout();
  root_->visit(*inner_, engine::AffineTransform::identity());
  inner_->endFrame();
}

void Overlay::layout() {
  engine::Director* d = engine::Director::getInstance();

  // The web view's rectangle is in screen pixels from the top-left, as the phone's views are placed.
  WebViewState w = host_.webView();
  panel_->clear();
  panel_->setVisible(w.visible);
  panelTitle_->setVisible(w.visible);
  panelUrl_->setVisible(w.visible);
  if (w.visible) {
    Vec2 a = d->convertFramePointToDesign(Vec2(static_cast<float>(w.x), static_cast<float>(w.y)));
    Vec2 b = d->convertFramePointToDesign(Vec2(static_cast<float>(w.x + w.width), static_cast<float>(w.y + w.height)));
    Vec2 lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
    panel_->drawSolidRect(lo, hi, Color4F(0.96f, 0.96f, 0.96f, 1));
    panel_->drawRect(lo, hi, Color4F(0.3f, 0.3f, 0.3f, 1));
    float width = std::max(hi.x - lo.x - 20, 10.f);
    panelTitle_->setAnchorPoint(Vec2(0, 1));
    panelTitle_->setPosition(lo.x + 10, hi.y - 8);
    panelUrl_->setDimensions(Size(width, 0));
    if (panelUrl_->getString() != w.url) panelUrl_->setString(w.url);
    panelUrl_->setAnchorPoint(Vec2(0, 1));
    panelUrl_->setPosition(lo.x + 10, hi.y - 40);
  }

  // The newest alert as a toast near the bottom of the design area.
  std::vector<Toast> toasts = host_.toasts();
  toastBox_->clear();
  const bool toast = !toasts.empty();
  toastBox_->setVisible(toast);
  toastText_->setVisible(toast);
  if (toast) {
    const Toast& t = toasts.back();
    if (toastText_->getString() != t.text) toastText_->setString(t.text);
    Size s = toastText_->getContentSize();
    Size win = d->getWinSize();
    Vec2 centre(win.width / 2, 90);
    toastText_->setPosition(centre);
    Vec2 lo(centre.x - s.width / 2 - kToastPadding, centre.y - s.height / 2 - kToastPadding / 2);
    Vec2 hi(centre.x + s.width / 2 + kToastPadding, centre.y + s.height / 2 + kToastPadding / 2);
    // Fades out over its last half second.
    float alpha = std::min(1.f, t.remaining / 0.5f) * 0.85f;
    toastBox_->drawSolidRect(lo, hi, Color4F(0.1f, 0.1f, 0.1f, alpha));
    toastText_->setOpacity(static_cast<unsigned char>(std::min(1.f, t.remaining / 0.5f) * 255));
  }
}

}  // namespace host::desktop
