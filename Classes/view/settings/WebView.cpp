/*
 * Opens, redirects and closes a page that the host activity draws, by calling its Java methods
 * through CJavaHelper. The engine side supplies the frame, the close button and a spinner with its
 * waiting text. Each address passes isOpenableUrl before it is stored or handed over. The
 * rectangle, address and visible flag kept here are this side's record of what was asked of the
 * host.
 */
#include "view/settings/WebView.h"

#include "GameLog.h"
#include "Tools.h"
#include "engine/actions/IntervalActions.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "platform/JavaHelper.h"
#include "uicontroll/GUIButton.h"
#include "view/characters/MaskBorder.h"

namespace {
bool callHost(const char* method, const char* signature, const host::JArgs& args) {
    return CJavaHelper::callObjectVoidFunction(host::kActivityClass, host::kActivityGetter, method, signature,
                                               args);
}
}  // namespace

CWebView::CWebView() {
    initWithBg("", engine::Color4B(0, 0, 0, 0));
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    CMaskBorder* border = CMaskBorder::create(engine::Size(620, 420));
    border->setPosition(win.width / 2, win.height / 2);
    addChild(border);

    m_close = GUIButton::create("red_normal.png", "red_down.png", "guanbi.png", "guanbi1.png");
    m_close->setPosition(win.width / 2, 30);
    m_close->setTouchPriority(controlPriority());
    m_close->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CWebView::removeWebView)));
    addChild(m_close, 2);

    m_spinner = CTools::createSprite("zhuanquan.png");
    m_spinner->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_spinner->setPosition(win.width / 2 - 50, win.height / 2);
    addChild(m_spinner, 1);
    if (engine::Sprite* wait = CTools::createSprite("qingshaohou.png")) {
        wait->setAnchorPoint(engine::Vec2(0, 0.5f));
        wait->setPosition(win.width / 2, win.height / 2);
        addChild(wait, 1);
    }
}

CWebView::~CWebView() {}

bool CWebView::isOpenableUrl(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    // Control characters (a line break in a log, a NUL to the host) are never part of a page address.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    return url.size() <= 2048;
}

bool CWebView::showWebView(const std::string& url) {
    const int x = (CTools::getScreenWidth() - 640) / 2;
    const int y = (CTools::getScreenHeight() - 420) / 2;
    const int w = static_cast<int>(getScaleX() * 570);
    const int h = static_cast<int>(getScaleY() * 370);
    return showWebView(url, x, y, w, h);
}

bool CWebView::showWebView(const std::string& url, int x, int y, int w, int h) {
    if (!isOpenableUrl(url)) {
        CGameLog("web view: refused %s", url.c_str());
        return false;
    }
    show();
    // Any earlier rotation is stopped first, since showing the page again would otherwise add a
    // second endless one and spin the picture faster.
    m_spinner->stopAllActions();
    m_spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.7f, 360)));
    m_x = x;
    m_y = y;
    m_w = w;
    m_h = h;
    m_url = url;
    // The view is requested with its rectangle before the address is sent for it to load. The four
    // jint values must match the "(IIII)V" signature in number and type.
    callHost("displayWebView", "(IIII)V",
             {host::JValue{host::jint{x}}, host::JValue{host::jint{y}}, host::JValue{host::jint{w}},
              host::JValue{host::jint{h}}});
    callHost("updateURL", "(Ljava/lang/String;)V", {host::JValue{url}});
    m_visible = true;
    return true;
}

bool CWebView::updateURL(const std::string& url) {
    if (!isOpenableUrl(url)) {
        CGameLog("web view: refused %s", url.c_str());
        return false;
    }
    m_url = url;
    return callHost("updateURL", "(Ljava/lang/String;)V", {host::JValue{url}});
}

// The page belongs to the host and not to the scene, so hiding the dialog alone would not take it
// away. The sender is not used.
void CWebView::removeWebView(engine::Node*) {
    callHost("removeWebView", "()V", {});
    hide();
    m_visible = false;
}
