/*
 * Builds text widgets on top of the engine's text and bitmap-font labels. GUILabelFont chooses one
 * kind of label at creation, forwards later changes to whichever typed pointer is set, and copies
 * the inner label's size onto itself after changes that can alter the text's extent. The two
 * composite widgets read those copied sizes to put their parts side by side, so a part's text must
 * be updated before positions are worked out. Default font, size and colour come from CTools while
 * a label is being made, so a screen sets them beforehand.
 */
#include "uicontroll/GUILabelFont.h"

#include <algorithm>
#include <cstdio>

#include "Tools.h"
#include "engine/text/LabelTTF.h"
#include "uicontroll/BitmapFontLabel.h"

using namespace engine;

namespace {
// The extension may stand anywhere in the name and its case matters: "a.fnt.bak" counts, "A.FNT"
// does not.
bool namesFontFile(const std::string& name) {
    return name.find(".fnt") != std::string::npos || name.find(".plist") != std::string::npos;
}
// The longest 32-bit value, "-2147483648", needs 11 characters and a terminator, so 16 are enough.
std::string intText(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    return buf;
}
// Lets getString return a reference that outlives the call when there is no inner label.
const std::string kEmpty;
}  // namespace

// ------------------------------------------------------------------ GUILabelFont

GUILabelFont* GUILabelFont::create(const std::string& text, const std::string& fontName, float size) {
    auto* label = new GUILabelFont();
    label->init();
    // A ".fnt" name gives a bitmap label only while the system font is not in use. With the system
    // font on, ("hp.fnt", 30) fails this test, fails the next because it names a font file, fails
    // the third because the name is not empty, and ends as a default text label with the 30
    // dropped.
    if (!CTools::isUsingSystemFont() && fontName.find(".fnt") != std::string::npos) {
        label->setInner(BitmapFontLabel::create(text, fontName), kBitmapLabel);
    } else if (!fontName.empty() && !namesFontFile(fontName)) {
        // Zero or a negative size stands for the default size at this moment.
        label->setInner(CTools::createLabelTTF(text, fontName, size > 0 ? size : CTools::getFontSize()),
                        kTextLabel);
    } else if (fontName.empty() && size > 0) {
        label->setInner(CTools::createLabelTTF(text, CTools::getFontName(), size), kTextLabel);
    } else {
        // Also taken by a ".plist" name, and by an empty name without a positive size.
        label->setInner(CTools::createLabelTTF(text), kTextLabel);
    }
    label->autorelease();
    return label;
}

// Skips the system-font test that create makes, so the result is a bitmap label under either
// setting.
GUILabelFont* GUILabelFont::createWithFnt(const std::string& text, const std::string& fntFile) {
    auto* label = new GUILabelFont();
    label->init();
    label->setInner(BitmapFontLabel::create(text, fntFile), kBitmapLabel);
    label->autorelease();
    return label;
}

// Swaps the wrapped label. The old one is removed before the pointer is overwritten, and at most
// one of m_text and m_bitmap is set afterwards, which the forwarding methods rely on. A null label
// leaves both null and the size zero.
void GUILabelFont::setInner(Node* label, int type) {
    if (m_label != nullptr) removeChild(m_label, true);
    m_label = label;
    m_type = type;
    m_text = type == kTextLabel ? dynamic_cast<LabelTTF*>(label) : nullptr;
    m_bitmap = type == kBitmapLabel ? dynamic_cast<BitmapFontLabel*>(label) : nullptr;
    if (m_label != nullptr) {
        m_label->setPosition(0, 0);
        addChild(m_label);
    }
    // setOpacity changes only the wrapper, so without this cascade the drawn text would keep its
    // old opacity.
    setCascadeOpacityEnabled(true);
    refresh();
}

// The size is a copy. Changing the label directly through getLabelNode or getTextLabel leaves the
// wrapper's size stale until the next call that refreshes.
void GUILabelFont::refresh() {
    Node::setContentSize(m_label != nullptr ? m_label->getContentSize() : Size());
}

void GUILabelFont::updateData(const char* text) {
    // Null keeps the current text. The explicit std::string below selects the other overload;
    // passing the pointer on would call this one again.
    if (text == nullptr) return;
    updateData(std::string(text));
}

void GUILabelFont::updateData(const std::string& text) {
    if (m_text != nullptr) m_text->setString(text);
    if (m_bitmap != nullptr) m_bitmap->setString(text);
    refresh();
}

const std::string& GUILabelFont::getString() const {
    if (m_text != nullptr) return m_text->getString();
    if (m_bitmap != nullptr) return m_bitmap->getString();
    return kEmpty;
}

void GUILabelFont::setColor(const Color3B& color) {
    Node::setColor(color);
    // Colour is handed down explicitly, as only the opacity cascade is switched on here.
    if (m_label != nullptr) m_label->setColor(color);
}

void GUILabelFont::setOpacity(unsigned char opacity) { Node::setOpacity(opacity); }

// A bitmap label ignores this.
void GUILabelFont::setFontSize(float size) {
    // Each change draws the text again: fitting loops set the same size often.
    if (m_text == nullptr || m_text->getFontSize() == size) return;
    m_text->setFontSize(size);
    refresh();
}

void GUILabelFont::setDimensions(float width, float height) {
    if (m_text != nullptr && !(m_text->getDimensions() == Size(width, height)))
        m_text->setDimensions(Size(width, height));
    // A bitmap label takes the width as its wrapping width, where zero means no wrapping, and has
    // no use for the height.
    if (m_bitmap != nullptr) m_bitmap->setWidth(width);
    refresh();
}

void GUILabelFont::setHorizontalAlignment(TextHAlignment align) {
    if (m_text != nullptr) m_text->setHorizontalAlignment(align);
    if (m_bitmap != nullptr) m_bitmap->setAlignment(align);
    refresh();
}

void GUILabelFont::setVerticalAlignment(TextVAlignment align) {
    if (m_text == nullptr) return;
    m_text->setVerticalAlignment(align);
    refresh();
}

// The inner label sits at (0, 0), so its anchor decides how the text lies around the wrapper's
// origin: (0, 0.5) starts the text there, centred vertically. The wrapper's size does not change.
void GUILabelFont::setAnchorPoint(const Vec2& anchor) {
    if (m_label != nullptr) m_label->setAnchorPoint(anchor);
}

std::string GUILabelFont::getDescription() const { return "GUILabelFont \"" + getString() + "\""; }

// ------------------------------------------------------------------ GUIKeyValueLabel

GUIKeyValueLabel* GUIKeyValueLabel::create(const std::string& key, const std::string& value) {
    return create(key, value, "", "");
}

GUIKeyValueLabel* GUIKeyValueLabel::create(const std::string& key, const std::string& value,
                                           const std::string& keyFont, const std::string& valueFnt) {
    auto* label = new GUIKeyValueLabel();
    label->initWith(key, value, keyFont, valueFnt);
    label->autorelease();
    return label;
}

GUIKeyValueLabel* GUIKeyValueLabel::createWithFnt(const std::string& key, const std::string& value,
                                                  const std::string& keyFont, const std::string& valueFnt) {
    return create(key, value, keyFont, valueFnt);
}

// Builds both parts, then lays them out from their measured widths. A key 40 wide and a value 20
// wide put the value at x = 42 and make the pair 62 wide.
bool GUIKeyValueLabel::initWith(const std::string& key, const std::string& value, const std::string& keyFont,
                                const std::string& valueFnt) {
    init();
    setAnchorPoint(Vec2(0, 0.5f));
    // Key and value take the default size: the screens that use the pair set it just before.
    m_key = GUILabelFont::create(key, keyFont);
    // A non-empty valueFnt makes the value a bitmap label even while the system font is in use.
    m_value = valueFnt.empty() ? GUILabelFont::create(value) : GUILabelFont::createWithFnt(value, valueFnt);
    for (GUILabelFont* part : {m_key, m_value}) {
        // A bitmap label is created without a colour, so the default one is applied here to both
        // parts.
        part->setColor(CTools::getFontColor());
        part->setAnchorPoint(Vec2(0, 0.5f));
        addChild(part);
    }
    const Size k = m_key->getContentSize(), v = m_value->getContentSize();
    m_value->setPosition(k.width + 2, 0);
    setContentSize(Size(k.width + v.width + 2, k.height));
    return true;
}

// The value is anchored at its left edge and the key is unchanged, so new text needs no move, only
// a new total size.
void GUIKeyValueLabel::updateData(const std::string& text) {
    m_value->updateData(text);
    const Size k = m_key->getContentSize(), v = m_value->getContentSize();
    setContentSize(Size(k.width + v.width, std::max(k.height, v.height)));
}

void GUIKeyValueLabel::updateData(int value) { updateData(intText(value)); }

// A new key width shifts the value. The gap returns to 2, so a different margin has to be set
// again after this call.
void GUIKeyValueLabel::setKey(const std::string& text) {
    m_key->updateData(text);
    const Size k = m_key->getContentSize(), v = m_value->getContentSize();
    m_value->setPosition(k.width + 2, k.height / 2 - v.height / 2);
    setContentSize(Size(k.width + v.width, std::max(k.height, v.height)));
}

// Moves the value along x only, so a vertical shift from setValuePos survives while a horizontal
// one is replaced. With margin 10, a 40-wide key and a 20-wide value, the value starts at 50 and
// the width is 70.
void GUIKeyValueLabel::setContentMargin(float margin) {
    const Size k = m_key->getContentSize(), v = m_value->getContentSize();
    m_value->setPositionX(k.width + margin);
    setContentSize(Size(margin + k.width + v.width, k.height));
}

// The shift is relative, so repeated calls add up; the pair's size stays as it was.
void GUIKeyValueLabel::setValuePos(float dx, float dy) {
    m_value->setPosition(m_value->getPosition() + Vec2(dx, dy));
}

void GUIKeyValueLabel::setKeyColor(const Color3B& color) { m_key->setColor(color); }
void GUIKeyValueLabel::setValueColor(const Color3B& color) { m_value->setColor(color); }
// Neither the value's position nor the pair's size is worked out again after scaling.
void GUIKeyValueLabel::setValueScale(float scale) { m_value->setScale(scale); }

// ------------------------------------------------------------------ CColorfulLable

CColorfulLable* CColorfulLable::create(const std::string& key, const std::string& value,
                                       const std::string& appended) {
    auto* label = new CColorfulLable();
    label->init();
    label->m_key = label->makePart(key, Color3B(255, 255, 0));
    label->m_value = label->makePart(value, Color3B(255, 255, 255));
    label->m_append = label->makePart(appended, Color3B(0, 255, 0));
    label->relayout();
    label->autorelease();
    return label;
}

// An empty font name with size 12 selects the default font at that size, whatever the default size
// is. The left-middle anchor lets relayout place a part by its x alone.
GUILabelFont* CColorfulLable::makePart(const std::string& text, const Color3B& color) {
    GUILabelFont* part = GUILabelFont::create(text, "", 12);
    part->setFontSize(12);
    part->setAnchorPoint(Vec2(0, 0.5f));
    part->setHorizontalAlignment(TextHAlignment::LEFT);
    part->setColor(color);
    addChild(part);
    return part;
}

// The key stays at x = 0. With widths 30 and 20 and both distances at 3, the value starts at 33
// and the appended part at 56. Call this after any change of text or size, since nothing else
// moves the parts.
void CColorfulLable::relayout() {
    const float k = m_key->getContentSize().width, v = m_value->getContentSize().width;
    m_value->setPositionX(k + m_keyValueDistance);
    m_append->setPositionX(m_keyValueDistance + k + v + m_appendDistance);
}

void CColorfulLable::setKey(const std::string& text) {
    m_key->updateData(text);
    relayout();
}
void CColorfulLable::setKey(int value) { setKey(intText(value)); }
void CColorfulLable::setValue(const std::string& text) {
    m_value->updateData(text);
    relayout();
}
void CColorfulLable::setValue(int value) { setValue(intText(value)); }
void CColorfulLable::setAppendValue(const std::string& text) {
    m_append->updateData(text);
    relayout();
}
void CColorfulLable::setAppendValue(int value) { setAppendValue(intText(value)); }
void CColorfulLable::setKeyColor(const Color3B& color) {
    m_key->setColor(color);
    relayout();
}
void CColorfulLable::setValueColor(const Color3B& color) {
    m_value->setColor(color);
    relayout();
}
void CColorfulLable::setAppendValueColor(const Color3B& color) {
    m_append->setColor(color);
    relayout();
}
// Moves the appended part as well, because its position includes this distance.
void CColorfulLable::setKeyValueDistance(int distance) {
    m_keyValueDistance = distance;
    relayout();
}
void CColorfulLable::setFontSize(float size) {
    for (GUILabelFont* part : {m_key, m_value, m_append}) part->setFontSize(size);
    relayout();
}
// Moves the appended part alone.
void CColorfulLable::setAppendValueDistance(int distance) {
    m_appendDistance = distance;
    relayout();
}
