#pragma once
// The in-game web view: a modal panel with a close button and a spinner, over which the host lays its
// native web view. Only http and https pages are opened; anything else is refused (logged) and nothing is
// shown.

#include <string>

#include "Singleton.h"
#include "uicontroll/Dialog.h"

class GUIButton;
namespace engine {
class Sprite;
}

class CWebView : public Dialog, public CSingleton<CWebView> {
public:
    CWebView();
    ~CWebView() override;

    // Centred on the screen in pixels (the host's screen size), 570 x 370 scaled by the view's scale.
    bool showWebView(const std::string& url);
    bool showWebView(const std::string& url, int x, int y, int w, int h);
    bool updateURL(const std::string& url);
    void onStartUrl() {}
    void removeWebView(engine::Node* sender);

    bool isWebViewVisible() const { return m_visible; }
    const std::string& getURL() const { return m_url; }
    int getViewX() const { return m_x; }
    int getViewY() const { return m_y; }
    int getViewWidth() const { return m_w; }
    int getViewHeight() const { return m_h; }
    GUIButton* getCloseButton() const { return m_close; }

    static bool isOpenableUrl(const std::string& url);

private:
    bool m_visible = false;
    int m_x = 0, m_y = 0, m_w = 0, m_h = 0;
    std::string m_url;
    engine::Sprite* m_spinner = nullptr;  // child
    GUIButton* m_close = nullptr;         // child
};
