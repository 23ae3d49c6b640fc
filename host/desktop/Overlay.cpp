/*
 * Draws the host's web view, login dialog and alerts over the game by wrapping another renderer.
 * beginFrame() gives the host the frame's size and elapsed time; endFrame() reads the host's
 * state, updates a private node tree from it and renders that tree through the inner renderer
 * before closing the frame. The nodes are created once and afterwards only shown, hidden and
 * refilled, so layout() has to run before the tree is visited. Shapes are cleared and redrawn each
 * frame, while a label's text is replaced only when it differs.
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
const Color4F kDim(0, 0, 0, 0.55f);
const Color4F kPanelFill(0.97f, 0.97f, 0.98f, 1), kPanelBorder(0.55f, 0.58f, 0.63f, 1);
const Color4F kRule(0.82f, 0.84f, 0.87f, 1);
const Color4F kFieldFill(1, 1, 1, 1), kFieldBorder(0.20f, 0.45f, 0.80f, 1), kCaret(0.12f, 0.12f, 0.14f, 1);
const Color3B kTitleText(30, 40, 60), kFieldNameText(70, 74, 80), kAccountText(25, 25, 28);
const Color3B kHintText(110, 114, 120), kErrorText(190, 40, 40);

// The colours of one button. While drawing, pressed wins over hover and hover over fill; border
// and text colour stay the same in all three states.
struct ButtonLook {
    Color4F fill, hover, pressed, border;
    Color3B text;
};
const ButtonLook kLogInLook{Color4F(0.16f, 0.42f, 0.80f, 1), Color4F(0.26f, 0.54f, 0.94f, 1),
                            Color4F(0.10f, 0.31f, 0.62f, 1), Color4F(0.09f, 0.27f, 0.55f, 1),
                            Color3B(255, 255, 255)};
// The three fills are equal on purpose, so a button that cannot be used shows no hover or press
// colour. Its border still thickens under the pointer.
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
    // The centres run counter-clockwise from the top right, because corner k sweeps the angles
    // from k to k + 1 quarter turns. In another order the outline would cross itself. The radius
    // must not exceed half the shorter side, or the centres change places.
    const Vec2 centres[4] = {Vec2(r.x1 - radius, r.y1 - radius), Vec2(r.x0 + radius, r.y1 - radius),
                             Vec2(r.x0 + radius, r.y0 + radius), Vec2(r.x1 - radius, r.y0 + radius)};
    std::vector<Vec2> v;
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= kSteps; ++i) {
            // Both ends of each quarter are included, giving 7 points per corner and 28 in all;
            // the straight sides are the joins between corners. For corner 1 and i = 3 the angle
            // is 1.5 quarter turns, or 135 degrees, the middle of the top left corner.
            const float a = kQuarter * (static_cast<float>(corner) + static_cast<float>(i) / kSteps);
            v.emplace_back(centres[corner].x + radius * std::cos(a),
                           centres[corner].y + radius * std::sin(a));
        }
    n->drawPolygon(v.data(), static_cast<unsigned>(v.size()), fill, border, borderColor);
}

void setText(engine::LabelTTF* label, const std::string& text, const Color3B& colour) {
    // Runs for the dialog's labels in every frame while it is open, so a label whose text and
    // colour already match is left alone.
    if (label->getString() != text) label->setString(text);
    const Color3B now = label->getColor();
    if (now.r != colour.r || now.g != colour.g || now.b != colour.b) label->setColor(colour);
}
}  // namespace

Overlay::Overlay(engine::Renderer* inner, DesktopHost& host) : m_inner(inner), m_host(host) {
    m_root = engine::Node::create();
    // The root is never part of a scene, so this reference is what keeps it between frames; the
    // destructor gives it back.
    m_root->retain();
    m_panel = engine::DrawNode::create();
    m_panelTitle = engine::LabelTTF::create("web view", "", kFontSize);
    m_panelUrl = engine::LabelTTF::create("", "", kFontSize, Size(0, 0), engine::TextHAlignment::LEFT);
    m_dialogBox = engine::DrawNode::create();
    m_dialogTitle = engine::LabelTTF::create("Channel login", "", kTitleSize);
    m_dialogFieldName = engine::LabelTTF::create("Member id", "", kFieldNameSize);
    m_dialogAccount = engine::LabelTTF::create("", "", kAccountSize);
    m_dialogHint = engine::LabelTTF::create("", "", kHintSize);
    m_dialogLogIn = engine::LabelTTF::create("Log in", "", kButtonTextSize);
    m_dialogCancel = engine::LabelTTF::create("Cancel", "", kButtonTextSize);
    m_toastBox = engine::DrawNode::create();
    m_toastText = engine::LabelTTF::create("", "", kFontSize);
    m_panelTitle->setColor(Color3B(40, 40, 40));
    m_panelUrl->setColor(Color3B(20, 60, 160));
    m_toastText->setColor(Color3B(255, 255, 255));
    // The dialog covers the web view; alerts stay readable above both.
    for (engine::Node* n : std::initializer_list<engine::Node*>{
             m_panel, m_panelTitle, m_panelUrl, m_dialogBox, m_dialogTitle, m_dialogFieldName,
             m_dialogAccount, m_dialogHint, m_dialogLogIn, m_dialogCancel, m_toastBox, m_toastText})
        m_root->addChild(n);
}

Overlay::~Overlay() { m_root->release(); }

void Overlay::beginFrame(const engine::ViewInfo& view, const engine::Color4F& clearColor) {
    // Both host updates come before any drawing, so the state endFrame() reads already reflects
    // this frame's size and time.
    m_host.setScreenSize(static_cast<int>(view.frameSize.width), static_cast<int>(view.frameSize.height));
    m_host.advance(engine::Director::getInstance()->getDeltaTime());
    m_inner->beginFrame(view, clearColor);
}

void Overlay::endFrame() {
    layout();
    // The identity transform makes node positions plain design coordinates. The visit goes
    // straight to the inner renderer and must precede its endFrame(), or the overlay would miss
    // the frame.
    m_root->visit(*m_inner, engine::AffineTransform::identity());
    m_inner->endFrame();
}

void Overlay::layout() {
    engine::Director* d = engine::Director::getInstance();

    // The web view's rectangle is in screen pixels from the top-left, as the phone's views are placed.
    WebViewState w = m_host.webView();
    // Shapes accumulate in a draw node, so without this each frame's rectangles would pile up on
    // the earlier ones.
    m_panel->clear();
    m_panel->setVisible(w.visible);
    m_panelTitle->setVisible(w.visible);
    m_panelUrl->setVisible(w.visible);
    if (w.visible) {
        Vec2 a = d->convertFramePointToDesign(Vec2(static_cast<float>(w.x), static_cast<float>(w.y)));
        Vec2 b = d->convertFramePointToDesign(
            Vec2(static_cast<float>(w.x + w.width), static_cast<float>(w.y + w.height)));
        // Frame y grows downwards and design y upwards, so the converted top left corner has the
        // larger y. Sorting the coordinates gives a true lower left and upper right corner.
        Vec2 lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
        m_panel->drawSolidRect(lo, hi, Color4F(0.96f, 0.96f, 0.96f, 1));
        m_panel->drawRect(lo, hi, Color4F(0.3f, 0.3f, 0.3f, 1));
        // Leaves 10 units on each side, with a floor that keeps a narrow view from producing a
        // zero or negative width: 300 gives 280, while 25 gives 10 instead of 5.
        float width = std::max(hi.x - lo.x - 20, 10.f);
        m_panelTitle->setAnchorPoint(Vec2(0, 1));
        m_panelTitle->setPosition(lo.x + 10, hi.y - 8);
        m_panelUrl->setDimensions(Size(width, 0));
        if (m_panelUrl->getString() != w.url) m_panelUrl->setString(w.url);
        m_panelUrl->setAnchorPoint(Vec2(0, 1));
        m_panelUrl->setPosition(lo.x + 10, hi.y - 40);
    }

    layoutLoginDialog();

    // The newest alert as a toast near the bottom of the design area.
    std::vector<Toast> toasts = m_host.toasts();
    m_toastBox->clear();
    const bool toast = !toasts.empty();
    m_toastBox->setVisible(toast);
    m_toastText->setVisible(toast);
    if (toast) {
        // Only the last toast is drawn, even when several are pending. The reference points into
        // the local vector, which lives until the end of layout().
        const Toast& t = toasts.back();
        if (m_toastText->getString() != t.text) m_toastText->setString(t.text);
        // Read after the text is set, because the box is sized from it.
        Size s = m_toastText->getContentSize();
        Size win = d->getWinSize();
        Vec2 centre(win.width / 2, 90);
        m_toastText->setPosition(centre);
        // The padding is full at the sides and half above and below. A text of 200 by 24 in a
        // window 960 wide gives a box from (366, 71) to (594, 109).
        Vec2 lo(centre.x - s.width / 2 - kToastPadding, centre.y - s.height / 2 - kToastPadding / 2);
        Vec2 hi(centre.x + s.width / 2 + kToastPadding, centre.y + s.height / 2 + kToastPadding / 2);
        // Fades out over its last half second.
        float alpha = std::min(1.f, t.remaining / 0.5f) * 0.85f;
        m_toastBox->drawSolidRect(lo, hi, Color4F(0.1f, 0.1f, 0.1f, alpha));
        // Text and box fade by the same factor, but the box starts at 0.85 so the game shows
        // through slightly. With 0.25 seconds left the factor is 0.5: box alpha 0.425, text
        // opacity 127.
        m_toastText->setOpacity(static_cast<unsigned char>(std::min(1.f, t.remaining / 0.5f) * 255));
    }
}

void Overlay::layoutLoginDialog() {
    const LoginDialog& dialog = m_host.loginDialog();
    const bool open = dialog.isOpen();
    m_dialogBox->clear();
    // Visibility is set before the early return, so a dialog that has just closed also hides its
    // labels.
    for (engine::Node* n :
         std::initializer_list<engine::Node*>{m_dialogBox, m_dialogTitle, m_dialogFieldName, m_dialogAccount,
                                              m_dialogHint, m_dialogLogIn, m_dialogCancel})
        n->setVisible(open);
    if (!open) return;

    const LoginDialog::Layout& l = dialog.layout();
    // One draw node holds all the dialog's shapes, so the order of the calls is the stacking
    // order: dimming first, then panel, field and buttons.
    m_dialogBox->drawSolidRect(Vec2(l.area.x0, l.area.y0), Vec2(l.area.x1, l.area.y1), kDim);
    drawRoundedRect(m_dialogBox, l.panel, kCornerRadius * 1.5f, kPanelFill, 1.5f, kPanelBorder);

    setText(m_dialogTitle, "Channel login", kTitleText);
    m_dialogTitle->setPosition(l.panel.midX(), l.panel.y1 - 40);
    const float rule = l.panel.y1 - 72;
    m_dialogBox->drawSolidRect(Vec2(l.panel.x0 + 24, rule - 0.5f), Vec2(l.panel.x1 - 24, rule + 0.5f), kRule);

    setText(m_dialogFieldName, "Member id", kFieldNameText);
    m_dialogFieldName->setAnchorPoint(Vec2(0, 0.5f));
    m_dialogFieldName->setPosition(l.field.x0 + 2, l.field.y1 + 20);

    drawRoundedRect(m_dialogBox, l.field, kCornerRadius / 2, kFieldFill, 2, kFieldBorder);
    setText(m_dialogAccount, dialog.account(), kAccountText);
    m_dialogAccount->setAnchorPoint(Vec2(0, 0.5f));
    m_dialogAccount->setPosition(l.field.x0 + kFieldPadding, l.field.midY());
    // The caret stands just behind the typed text, so the width must be read after setText(). With
    // the field starting at 300 and a text 80 wide, it is drawn from 396 to 398.
    const float caretX = l.field.x0 + kFieldPadding + m_dialogAccount->getContentSize().width + 2;
    m_dialogBox->drawSolidRect(Vec2(caretX, l.field.midY() - 15), Vec2(caretX + 2, l.field.midY() + 15),
                               kCaret);

    // An account that is not empty but cannot log in is reported as too large; an empty one gets a
    // neutral prompt instead of an error.
    const bool tooLarge = !dialog.account().empty() && !dialog.canLogIn();
    if (tooLarge) {
        setText(m_dialogHint, "Too large for a member id", kErrorText);
    } else if (dialog.account().empty()) {
        setText(m_dialogHint, "Type the member id", kHintText);
    } else {
        setText(m_dialogHint, "Digits only, Enter logs in, Escape cancels", kHintText);
    }
    m_dialogHint->setAnchorPoint(Vec2(0, 0.5f));
    m_dialogHint->setPosition(l.field.x0 + 2, l.field.y0 - 20);

    auto button = [&](const DialogRect& r, LoginDialog::Button which, const ButtonLook& look,
                      engine::LabelTTF* text) {
        const bool under = dialog.hovered() == which;
        // The pressed look needs the pointer to be over the same button that is held down; moving
        // off it while holding brings back the plain fill.
        const bool down = under && dialog.pressed() == which;
        const Color4F& fill = down ? look.pressed : under ? look.hover : look.fill;
        drawRoundedRect(m_dialogBox, r, kCornerRadius, fill, under ? 2.5f : 1.5f, look.border);
        // Passes the label its own text, so only the colour can change here.
        setText(text, text->getString(), look.text);
        text->setPosition(r.midX(), r.midY());
    };
    button(l.cancel, LoginDialog::Button::Cancel, kCancelLook, m_dialogCancel);
    button(l.logIn, LoginDialog::Button::LogIn, dialog.canLogIn() ? kLogInLook : kLogInOff, m_dialogLogIn);
}

}  // namespace host::desktop
