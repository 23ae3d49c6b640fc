#pragma once
// A content view of the hub whose screen is not built yet: it shows the entry's title and nothing
// else. Each such view has its real class name, so the screen that comes later replaces it in place.

#include <string>

#include "engine/scene/Layer.h"

class CPlainTitleView : public engine::Layer {
public:
    // `titleKey`: the string-table key of the entry's title.
    explicit CPlainTitleView(const std::string& titleKey);
    const std::string& getTitleKey() const { return m_titleKey; }

private:
    std::string m_titleKey;
};
