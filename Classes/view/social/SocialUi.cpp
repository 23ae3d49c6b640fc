#include "view/social/SocialUi.h"

#include <cstdint>
#include <cstdio>

#include "TextFormat.h"
#include "Tools.h"
#include "engine/platform/Clock.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "uicontroll/GUILabelFont.h"

namespace socialui {

namespace {
constexpr std::int64_t kMailLifetime = 604800;  // seven days
}

GUILabelFont* label(const std::string& text, float size, const engine::Color3B& color) {
    CTools::setFontInfo(size, color, CTools::getFontName());
    GUILabelFont* l = GUILabelFont::create(text, "", size);
    l->setFontSize(size);
    l->setColor(color);
    return l;
}

GUIKeyValueLabel* keyValue(const std::string& key, const std::string& value, float size,
                           const engine::Color3B& color) {
    CTools::setFontInfo(size, color, CTools::getFontName());
    GUIKeyValueLabel* l = GUIKeyValueLabel::create(tableString(key), value);
    l->getKeyLabel()->setFontSize(size);
    l->getValueLabel()->setFontSize(size);
    l->setKeyColor(color);
    l->setValueColor(color);
    l->setKey(tableString(key));  // lays the value out after the key at its final size
    // Both parts are centred on the line (anchor y 0.5): the value stays on the key's line whatever its
    // height when set, where an empty value would otherwise be lifted by half the key's height.
    GUILabelFont* v = l->getValueLabel();
    v->setPositionY(0);
    return l;
}

void addBackground(engine::Node* parent) {
    if (engine::Sprite* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg"))
        parent->addChild(bg, -1);
}

std::string headPicture(int roleType) {
    char name[48];
    std::snprintf(name, sizeof name, "head/0000%d_5_80x80.png", roleType);
    return name;
}

std::string mailTimeLeft(std::int64_t makeTime, std::int64_t now) {
    // 64-bit and signed all the way: no truncated stamp, no unsigned wrap for a mail past its time.
    std::int64_t left = 0;
    if (__builtin_sub_overflow(makeTime, now, &left)) left = makeTime < now ? INT64_MIN : INT64_MAX;
    if (__builtin_add_overflow(left, kMailLifetime, &left)) left = INT64_MAX;
    if (left <= 0) return tableString("yiguoqi");
    if (left > kMailLifetime) left = kMailLifetime;
    const std::int64_t minutes = left / 60;
    char text[48];
    if (minutes <= 1440) {
        std::snprintf(text, sizeof text, "%d:%d", static_cast<int>(minutes / 60),
                      static_cast<int>(minutes % 60));
        return text;
    }
    std::snprintf(text, sizeof text, "%d", static_cast<int>(minutes / 1440));
    return text + tableString("tian");
}

std::int64_t nowSeconds() { return engine::Clock::nowMicroseconds() / 1000000; }

}  // namespace socialui
