/*
 * Wraps the renderer and draws the host's own views over the game: the web view's panel, the login
 * dialog and the newest alert. beginFrame() brings the host's screen size and clock up to date
 * before passing the call on. endFrame() lays the nodes out from the host's state and draws them
 * before the inner renderer ends the frame. The nodes are made once and reused, while shapes,
 * positions and visibility are set again each frame. The dialog is only read here.
 */
#include "host/desktop/Overlay.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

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

// The login dialog's look.
constexpr float kTitleSize = 28, kFieldNameSize = 18, kAccountSize = 26, kHintSize = 16, kButtonTextSize = 22;
constexpr float kCornerRadius = 8, kFieldPadding = 14;
// Black at 55%, so the game stays faintly visible behind the panel.
const Color4F kDim(0, 0, 0, 0.55f);
const Color4F kPanelFill(0.97f, 0.97f, 0.98f, 1), kPanelBorder(0.55f, 0.58f, 0.63f, 1);
const Color4F kRule(0.82f, 0.84f, 0.87f, 1);
const Color4F kFieldFill(1, 1, 1, 1), kFieldBorder(0.20f, 0.45f, 0.80f, 1), kCaret(0.12f, 0.12f, 0.14f, 1);
const Color3B kTitleText(30, 40, 60), kFieldNameText(70, 74, 80), kAccountText(25, 25, 28);
const Color3B kHintText(110, 114, 120), kErrorText(190, 40, 40);

// One of the three fills is picked from the pointer's state; border and text colour are the same
// in all of them.
struct ButtonLook {
    Color4F fill, hover, pressed, border;
    Color3B text;
};
const ButtonLook kLogInLook{Color4F(0.16f, 0.42f, 0.80f, 1), Color4F(0.26f, 0.54f, 0.94f, 1),
                            Color4F(0.10f, 0.31f, 0.62f, 1), Color4F(0.09f, 0.27f, 0.55f, 1),
                            Color3B(255, 255, 255)};
// The look while the id is not accepted. Its three fills are equal, so hovering or pressing does
// not change the button's colour.
const ButtonLook kLogInOff{Color4F(0.72f, 0.76f, 0.82f, 1), Color4F(0.72f, 0.76f, 0.82f, 1),
                           Color4F(0.72f, 0.76f, 0.82f, 1), Color4F(0.62f, 0.66f, 0.72f, 1),
                           Color3B(245, 246, 248)};
const ButtonLook kCancelLook{Color4F(0.87f, 0.88f, 0.90f, 1), Color4F(0.78f, 0.80f, 0.84f, 1),
                             Color4F(0.67f, 0.70f, 0.75f, 1), Color4F(0.55f, 0.58f, 0.63f, 1),
                             Color3B(35, 38, 45)};

// A rectangle with rounded corners (a convex polygon), filled and outlined.
void drawRoundedRect(engine::DrawNode* n, const DialogRect& r, float radius, const Color4F& fill,
                     float border, const Color4F& borderColor) {
    constexpr int kSteps = 6;
    constexpr float kQuarter = 1.5707963f;
    // Counter-clockwise from the top right, with y up, to match the growing angle below. Another
    // order would make the outline cross itself. The radius must not exceed half the shorter side,
    // or the centres would pass each other.
    const Vec2 centres[4] = {Vec2(r.x1 - radius, r.y1 - radius), Vec2(r.x0 + radius, r.y1 - radius),
                             Vec2(r.x0 + radius, r.y0 + radius), Vec2(r.x1 - radius, r.y0 + radius)};
    // Seven points for each corner, 28 in all; the straight sides come from joining the last point
    // of one corner to the first of the next.
    std::vector<Vec2> v;
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= kSteps; ++i) {
            // Each corner sweeps its own quarter turn. Corner 1 with i = 3 gives 1.5 quarters, or
            // 135 degrees, the middle of the top left corner.
            const float a = kQuarter * (static_cast<float>(corner) + static_cast<float>(i) / kSteps);
            v.emplace_back(centres[corner].x + radius * std::cos(a),
                           centres[corner].y + radius * std::sin(a));
        }
    n->drawPolygon(v.data(), static_cast<unsigned>(v.size()), fill, border, borderColor);
}

// Runs every frame, so it compares first and leaves a label alone when neither text nor colour has
// changed.
void setText(engine::LabelTTF* label, const std::string& text, const Color3B& colour) {
    if (label->getString() != text) label->setString(text);
    const Color3B now = label->getColor();
    if (now.r != colour.r || now.g != colour.g || now.b != colour.b) label->setColor(colour);
}
}  // namespace

Overlay::Overlay(engine::Renderer* inner, DesktopHost& host) : inner_(inner), host_(host) {
    root_ = engine::Node::create();
    // Keeps the root alive between frames; the destructor's release() is its counterpart. The
    // other nodes are added as its children and are not retained separately.
    root_->retain();
    panel_ = engine::DrawNode::create();
    panelTitle_ = engine::LabelTTF::create("web view", "", kFontSize);
    panelUrl_ = engine::LabelTTF::create("", "", kFontSize, Size(0, 0), engine::TextHAlignment::LEFT);
    dialogBox_ = engine::DrawNode::create();
    dialogTitle_ = engine::LabelTTF::create("Channel login", "", kTitleSize);
    dialogFieldName_ = engine::LabelTTF::create("Member id", "", kFieldNameSize);
    dialogAccount_ = engine::LabelTTF::create("", "", kAccountSize);
    dialogHint_ = engine::LabelTTF::create("", "", kHintSize);
    dialogLogIn_ = engine::LabelTTF::create("Log in", "", kButtonTextSize);
    dialogCancel_ = engine::LabelTTF::create("Cancel", "", kButtonTextSize);
    toastBox_ = engine::DrawNode::create();
    toastText_ = engine::LabelTTF::create("", "", kFontSize);
    panelTitle_->setColor(Color3B(40, 40, 40));
    panelUrl_->setColor(Color3B(20, 60, 160));
    toastText_->setColor(Color3B(255, 255, 255));
    // The dialog covers the web view; alerts stay readable above both.
    for (engine::Node* n : std::initializer_list<engine::Node*>{
             panel_, panelTitle_, panelUrl_, dialogBox_, dialogTitle_, dialogFieldName_, dialogAccount_,
             dialogHint_, dialogLogIn_, dialogCancel_, toastBox_, toastText_})
        root_->addChild(n);
}

Overlay::~Overlay() { root_->release(); }

void Overlay::beginFrame(const engine::ViewInfo& view, const engine::Color4F& clearColor) {
    // Both host updates come before any drawing, so layout() at the end of the same frame sees the
    // current size and time.
    host_.setScreenSize(static_cast<int>(view.frameSize.width), static_cast<int>(view.frameSize.height));
    // The host's time follows the director's frame time, not a clock of its own.
    host_.advance(engine::Director::getInstance()->getDeltaTime());
    inner_->beginFrame(view, clearColor);
}

void Overlay::endFrame() {
    layout();
    // Placed between the game's drawing and the inner endFrame(), which puts the overlay on top
    // within the same frame. The identity transform means node positions are plain design points.
    root_->visit(*inner_, engine::AffineTransform::identity());
    inner_->endFrame();
}

void Overlay::layout() {
    engine::Director* d = engine::Director::getInstance();

    // The web view's rectangle is in screen pixels from the top-left, as the phone's views are placed.
    WebViewState w = host_.webView();
    // Shapes add up in a draw node, so last frame's must go first, also when the view is now
    // hidden.
    panel_->clear();
    panel_->setVisible(w.visible);
    panelTitle_->setVisible(w.visible);
    panelUrl_->setVisible(w.visible);
    if (w.visible) {
        Vec2 a = d->convertFramePointToDesign(Vec2(static_cast<float>(w.x), static_cast<float>(w.y)));
        Vec2 b = d->convertFramePointToDesign(
            Vec2(static_cast<float>(w.x + w.width), static_cast<float>(w.y + w.height)));
        // The y axis turns over in the conversion, so the view's top left becomes the higher y.
        // With one pixel to a point and a design height of 640, a view at y = 0 and 100 high gives
        // a.y = 640 and b.y = 540; sorting makes 540 the lower edge.
        Vec2 lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
        panel_->drawSolidRect(lo, hi, Color4F(0.96f, 0.96f, 0.96f, 1));
        panel_->drawRect(lo, hi, Color4F(0.3f, 0.3f, 0.3f, 1));
        // Leaves 10 points on each side. The floor keeps the width positive for a very narrow
        // view: 25 points would leave 5, so 10 is used.
        float width = std::max(hi.x - lo.x - 20, 10.f);
        // Anchored at the top left corner, so the text hangs down from the panel's upper edge
        // whatever its size.
        panelTitle_->setAnchorPoint(Vec2(0, 1));
        panelTitle_->setPosition(lo.x + 10, hi.y - 8);
        panelUrl_->setDimensions(Size(width, 0));
        if (panelUrl_->getString() != w.url) panelUrl_->setString(w.url);
        panelUrl_->setAnchorPoint(Vec2(0, 1));
        panelUrl_->setPosition(lo.x + 10, hi.y - 40);
    }

    layoutLoginDialog();

    // The newest alert as a toast near the bottom of the design area.
    std::vector<Toast> toasts = host_.toasts();
    toastBox_->clear();
    const bool toast = !toasts.empty();
    toastBox_->setVisible(toast);
    toastText_->setVisible(toast);
    if (toast) {
        // Only the last entry is drawn; earlier alerts stay hidden as long as a newer one is in
        // the list.
        const Toast& t = toasts.back();
        if (toastText_->getString() != t.text) toastText_->setString(t.text);
        // Measured after the text is set, because the box is built around it. Padding is 14 at the
        // sides and 7 above and below, so a 200 by 24 text gets a box of 228 by 38.
        Size s = toastText_->getContentSize();
        Size win = d->getWinSize();
        Vec2 centre(win.width / 2, 90);
        toastText_->setPosition(centre);
        Vec2 lo(centre.x - s.width / 2 - kToastPadding, centre.y - s.height / 2 - kToastPadding / 2);
        Vec2 hi(centre.x + s.width / 2 + kToastPadding, centre.y + s.height / 2 + kToastPadding / 2);
        // Fades out over its last half second.
        float alpha = std::min(1.f, t.remaining / 0.5f) * 0.85f;
        toastBox_->drawSolidRect(lo, hi, Color4F(0.1f, 0.1f, 0.1f, alpha));
        // The text fades in step with its box: with 0.25 s left the factor is 0.5, giving opacity
        // 127 here and 0.425 for the box, whose full value is 0.85.
        toastText_->setOpacity(static_cast<unsigned char>(std::min(1.f, t.remaining / 0.5f) * 255));
    }
}

void Overlay::layoutLoginDialog() {
    const LoginDialog& dialog = host_.loginDialog();
    const bool open = dialog.isOpen();
    // Clearing and hiding come before the early return, so a dialog that has just closed leaves
    // nothing on the screen.
    dialogBox_->clear();
    for (engine::Node* n :
         std::initializer_list<engine::Node*>{dialogBox_, dialogTitle_, dialogFieldName_, dialogAccount_,
                                              dialogHint_, dialogLogIn_, dialogCancel_})
        n->setVisible(open);
    if (!open) return;

    const LoginDialog::Layout& l = dialog.layout();
    // All the dialog's shapes share one draw node, where later ones cover earlier ones: the
    // dimming first, then panel, rule, field, caret and buttons.
    dialogBox_->drawSolidRect(Vec2(l.area.x0, l.area.y0), Vec2(l.area.x1, l.area.y1), kDim);
    drawRoundedRect(dialogBox_, l.panel, kCornerRadius * 1.5f, kPanelFill, 1.5f, kPanelBorder);

    setText(dialogTitle_, "Channel login", kTitleText);
    dialogTitle_->setPosition(l.panel.midX(), l.panel.y1 - 40);
    const float rule = l.panel.y1 - 72;
    dialogBox_->drawSolidRect(Vec2(l.panel.x0 + 24, rule - 0.5f), Vec2(l.panel.x1 - 24, rule + 0.5f), kRule);

    setText(dialogFieldName_, "Member id", kFieldNameText);
    dialogFieldName_->setAnchorPoint(Vec2(0, 0.5f));
    dialogFieldName_->setPosition(l.field.x0 + 2, l.field.y1 + 20);

    drawRoundedRect(dialogBox_, l.field, kCornerRadius / 2, kFieldFill, 2, kFieldBorder);
    setText(dialogAccount_, dialog.account(), kAccountText);
    dialogAccount_->setAnchorPoint(Vec2(0, 0.5f));
    dialogAccount_->setPosition(l.field.x0 + kFieldPadding, l.field.midY());
    // Uses the label's width, so it has to follow setText() above. The caret stays behind the last
    // digit, since the dialog has no cursor position to show.
    const float caretX = l.field.x0 + kFieldPadding + dialogAccount_->getContentSize().width + 2;
    dialogBox_->drawSolidRect(Vec2(caretX, l.field.midY() - 15), Vec2(caretX + 2, l.field.midY() + 15),
                              kCaret);

    // The field holds digits only, and no more than kMaxDigits of them, so a non-empty id that is
    // refused can only be out of range. 9223372036854775808, one above the signed 64-bit maximum,
    // is such a case.
    const bool tooLarge = !dialog.account().empty() && !dialog.canLogIn();
    if (tooLarge) {
        setText(dialogHint_, "Too large for a member id", kErrorText);
    } else if (dialog.account().empty()) {
        setText(dialogHint_, "Type the member id", kHintText);
    } else {
        setText(dialogHint_, "Digits only, Enter logs in, Escape cancels", kHintText);
    }
    dialogHint_->setAnchorPoint(Vec2(0, 0.5f));
    dialogHint_->setPosition(l.field.x0 + 2, l.field.y0 - 20);

    auto button = [&](const DialogRect& r, LoginDialog::Button which, const ButtonLook& look,
                      engine::LabelTTF* text) {
        const bool under = dialog.hovered() == which;
        // Needs the pointer to be over the button as well: dragging a held press off it brings
        // back the normal fill, showing that a release there will not act.
        const bool down = under && dialog.pressed() == which;
        const Color4F& fill = down ? look.pressed : under ? look.hover : look.fill;
        drawRoundedRect(dialogBox_, r, kCornerRadius, fill, under ? 2.5f : 1.5f, look.border);
        // Passes the label's own text back, so only the colour can change; the "Log in" text needs
        // this as its look switches.
        setText(text, text->getString(), look.text);
        text->setPosition(r.midX(), r.midY());
    };
    button(l.cancel, LoginDialog::Button::Cancel, kCancelLook, dialogCancel_);
    // The look is chosen anew each frame, so the button changes as soon as a typed or deleted
    // digit makes the id acceptable or not.
    button(l.logIn, LoginDialog::Button::LogIn, dialog.canLogIn() ? kLogInLook : kLogInOff, dialogLogIn_);
}

}  // namespace host::desktop
