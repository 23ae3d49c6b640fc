#pragma once
// A text label drawn with SDL_ttf. Content size comes from real font metrics: the text's size,
// or the dimensions when given (a width alone wraps the text and keeps its height). Changes take
// effect at once, so sizes can be read right after a setter.

#include <string>

#include "engine/render/Sprite.h"
#include "engine/text/TextLayout.h"

namespace engine {

class LabelTTF : public Sprite {
public:
    static LabelTTF* create();
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size(), TextHAlignment hAlign = TextHAlignment::CENTER,
                        TextVAlignment vAlign = TextVAlignment::TOP);

    virtual void setString(const std::string& text);
    virtual const std::string& getString() const { return m_string; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return m_fontName; }
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    // Zero width: no wrapping; zero height: as high as the text.
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextHAlignment a);
    TextHAlignment getHorizontalAlignment() const { return m_hAlign; }
    void setVerticalAlignment(TextVAlignment a);
    TextVAlignment getVerticalAlignment() const { return m_vAlign; }

    // Outline around the glyphs, `size` points wide. The fill colour is baked into the picture
    // either way (drawing a label is a plain copy): a colour change repaints a plain label's
    // glyphs and re-renders a stroked one.
    void enableStroke(const Color3B& color, float size);
    void disableStroke();
    bool isStrokeEnabled() const { return m_stroke; }

    void setColor(const Color3B& color) override;
    int getLineCount() const { return m_lineCount; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    std::string getDescription() const override;

protected:
    LabelTTF();
    // Shown text (text fields show a placeholder or a mask instead of the string).
    virtual std::string displayedText() const { return m_string; }
    void updateTexture();
    // Repaints a plain label's glyphs in its displayed colour when that changed.
    void repaint();

    std::string m_string;
    std::string m_fontName;
    float m_fontSize = 12;
    Size m_dimensions;
    TextHAlignment m_hAlign = TextHAlignment::CENTER;
    TextVAlignment m_vAlign = TextVAlignment::TOP;
    bool m_stroke = false;
    Color3B m_strokeColor{0, 0, 0};
    float m_strokeSize = 1;
    int m_lineCount = 0;
    bool m_initialised = false;
    Color3B m_painted{255, 255, 255};  // fill colour baked into the texture
};

}  // namespace engine
