#pragma once
// The exit prompt of the back key: a two-button box asking whether to leave the game. The back key
// shows it, and hides it when it is showing; OK ends the application.

#include "Singleton.h"
#include "engine/base/Ref.h"

class GUIMessageBox;
namespace engine {
class Node;
}

class CExitShow : public engine::Ref, public CSingleton<CExitShow> {
public:
    CExitShow();
    ~CExitShow() override;

    void show();
    bool isShown() const;
    GUIMessageBox* getBox() const { return m_box; }

    void onButton(engine::Node* box);

private:
    GUIMessageBox* m_box = nullptr;  // retained for the prompt's whole life
};
