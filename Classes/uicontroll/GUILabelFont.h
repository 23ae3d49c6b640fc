#pragma once
// Text widgets: GUILabelFont wraps one engine label (a text label or a bitmap-font label);
// GUIKeyValueLabel shows "key value"; CColorfulLable shows key, value and an appended value in
// three colours on one line.

#include <string>

#include "engine/scene/Node.h"
#include "engine/text/TextLayout.h"

namespace engine {
class LabelTTF;
}
class BitmapFontLabel;

class GUILabelFont : public engine::Node {
public:
    enum Type { kTextLabel = 0, kBitmapLabel = 2 };

    // Size that stands for "the current default size".
    static constexpr float kDefaultSize = 0;

    // A text label: in `fontName` at `size`. Without a font name it takes the default font and
    // colour, and the default size unless a size is given: a screen that names a size gets it,
    // whatever size an earlier screen left as the default. A bitmap-font or atlas file name gives
    // the default font, size and colour.
    static GUILabelFont* create(const std::string& text, const std::string& fontName = "",
                                float size = kDefaultSize);
    static GUILabelFont* createWithFnt(const std::string& text, const std::string& fntFile);

    void updateData(const char* text);
    void updateData(const std::string& text);
    const std::string& getString() const;
    void setColor(const engine::Color3B& color) override;
    void setOpacity(unsigned char opacity) override;
    void setFontSize(float size);
    void setDimensions(float width, float height);
    void setHorizontalAlignment(engine::TextHAlignment align);
    void setVerticalAlignment(engine::TextVAlignment align);
    // Applied to the inner label only; the wrapper keeps (0, 0).
    void setAnchorPoint(const engine::Vec2& anchor) override;
    engine::Node* getLabelNode() const { return m_label; }
    engine::LabelTTF* getTextLabel() const { return m_text; }
    int getType() const { return m_type; }
    std::string getDescription() const override;

protected:
    GUILabelFont() = default;
    void setInner(engine::Node* label, int type);
    // The wrapper's size follows the inner label's.
    void refresh();

    engine::Node* m_label = nullptr;  // child
    engine::LabelTTF* m_text = nullptr;
    BitmapFontLabel* m_bitmap = nullptr;
    int m_type = kTextLabel;
};

class GUIKeyValueLabel : public engine::Node {
public:
    static GUIKeyValueLabel* create(const std::string& key, const std::string& value);
    static GUIKeyValueLabel* create(const std::string& key, const std::string& value,
                                    const std::string& keyFont, const std::string& valueFnt);
    static GUIKeyValueLabel* createWithFnt(const std::string& key, const std::string& value,
                                           const std::string& keyFont, const std::string& valueFnt);

    void updateData(const std::string& text);
    void updateData(int value);
    void setKey(const std::string& text);
    void setContentMargin(float margin);
    void setValuePos(float dx, float dy);
    void setKeyColor(const engine::Color3B& color);
    void setValueColor(const engine::Color3B& color);
    void setValueScale(float scale);
    GUILabelFont* getKeyLabel() const { return m_key; }
    GUILabelFont* getValueLabel() const { return m_value; }

protected:
    GUIKeyValueLabel() = default;
    bool initWith(const std::string& key, const std::string& value, const std::string& keyFont,
                  const std::string& valueFnt);

    GUILabelFont* m_key = nullptr;    // child
    GUILabelFont* m_value = nullptr;  // child
};

class CColorfulLable : public engine::Node {
public:
    static CColorfulLable* create(const std::string& key, const std::string& value,
                                  const std::string& appended);

    void setKey(const std::string& text);
    void setKey(int value);
    void setValue(const std::string& text);
    void setValue(int value);
    void setAppendValue(const std::string& text);
    void setAppendValue(int value);
    void setKeyColor(const engine::Color3B& color);
    void setValueColor(const engine::Color3B& color);
    void setAppendValueColor(const engine::Color3B& color);
    void setKeyValueDistance(int distance);
    void setAppendValueDistance(int distance);
    // All three parts in one size, laid out again.
    void setFontSize(float size);
    GUILabelFont* getKeyLabel() const { return m_key; }
    GUILabelFont* getValueLabel() const { return m_value; }
    GUILabelFont* getAppendLabel() const { return m_append; }

protected:
    CColorfulLable() = default;
    GUILabelFont* makePart(const std::string& text, const engine::Color3B& color);
    void relayout();

    GUILabelFont* m_key = nullptr;
    GUILabelFont* m_value = nullptr;
    GUILabelFont* m_append = nullptr;
    int m_keyValueDistance = 3;
    int m_appendDistance = 3;
};
