#pragma once
// The hub's entry for this screen; until the screen itself is built it shows the entry's title only.

#include "Singleton.h"
#include "view/main/PlainTitleView.h"

class CChallengeView : public CPlainTitleView, public CSingleton<CChallengeView> {
public:
    CChallengeView() : CPlainTitleView(kChallengeView) {}
};
