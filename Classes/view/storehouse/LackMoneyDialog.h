#pragma once
// "Not enough gems": OK leads to the shop, cancel closes.

#include "Singleton.h"
#include "uicontroll/GUIMessageBox.h"

class CLackMoneyDialog : public GUIMessageBox, public CSingleton<CLackMoneyDialog> {
public:
    CLackMoneyDialog();
    void _onButton(engine::Node* box);
};
