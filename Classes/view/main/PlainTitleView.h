#pragma once
// A content view of the hub whose screen is not built yet: it shows the entry's title and nothing
// else. Each such view has its real class name, so the screen that comes later replaces it in place.

#include "view/main/HubTable.h"
#include "view/main/HubView.h"

class CPlainTitleView : public CHubView {
public:
    explicit CPlainTitleView(int index) : CHubView(index) {}

protected:
    void onSetUp() override;
};
