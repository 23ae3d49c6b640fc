/*
 * An editable label: typed text lives in m_inputText, and the label shows that text, a mask or the
 * placeholder. Edits from insertText() and deleteBackward() are first offered to the delegate,
 * which returns true to take them over; otherwise they end in setString(), which re-renders and
 * picks the colour. Whether m_inputText is empty decides both what displayedText() returns and
 * which of the two colours applyColour() uses, so the two must be refreshed together.
 */
#include "engine/text/TextFieldTTF.h"

namespace engine {

TextFieldTTF::TextFieldTTF() = default;
TextFieldTTF::~TextFieldTTF() = default;

TextFieldTTF* TextFieldTTF::create(const std::string& placeholder, const std::string& fontName,
                                   float fontSize) {
    return create(placeholder, Size(), TextHAlignment::LEFT, fontName, fontSize);
}

TextFieldTTF* TextFieldTTF::create(const std::string& placeholder, const Size& dimensions,
                                   TextHAlignment alignment, const std::string& fontName, float fontSize) {
    TextFieldTTF* t = new TextFieldTTF();
    t->initWithPlaceHolder(placeholder, dimensions, alignment, fontName, fontSize);
    t->autorelease();
    return t;
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                       TextHAlignment alignment, const std::string& fontName,
                                       float fontSize) {
    m_placeHolder = placeholder;
    // Saved first, because applyColour() below replaces m_color with the placeholder colour while
    // the field is empty. The placeholder is also stored early, since initWithString() already
    // renders it through displayedText().
    m_textColor = m_color;
    initWithString("", fontName, fontSize, dimensions, alignment, TextVAlignment::TOP);
    applyColour();
    return true;
}

bool TextFieldTTF::attachWithIME() { return attachIME(); }
bool TextFieldTTF::detachWithIME() { return detachIME(); }

// A delegate returning true refuses the change; without a delegate it is allowed.
bool TextFieldTTF::canAttachIME() { return !(m_delegate && m_delegate->onTextFieldAttachWithIME(this)); }
bool TextFieldTTF::canDetachIME() { return !(m_delegate && m_delegate->onTextFieldDetachWithIME(this)); }

std::string TextFieldTTF::displayedText() const {
    // Tested before m_secure, so the placeholder stays readable in a secure field.
    if (m_inputText.empty()) return m_placeHolder;
    if (!m_secure) return m_inputText;
    std::string dots;
    for (std::size_t i = 0, n = getCharCount(); i < n; ++i) dots += "\xe2\x80\xa2";
    return dots;
}

std::size_t TextFieldTTF::getCharCount() const {
    std::size_t n = 0;
    // Counts the bytes that start a UTF-8 character by skipping those of the form 10xxxxxx. "aé"
    // is 61 c3 a9 and gives 2.
    for (unsigned char c : m_inputText)
        if ((c & 0xc0) != 0x80) ++n;
    return n;
}

void TextFieldTTF::setString(const std::string& text) {
    m_inputText = text;
    m_string = text;
    updateTexture();
    applyColour();
}

void TextFieldTTF::setPlaceHolder(const std::string& text) {
    m_placeHolder = text;
    // While there is input the placeholder is not on screen, so storing it is enough.
    if (m_inputText.empty()) updateTexture();
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color) {
    m_placeHolderColor = color;
    applyColour();
}

void TextFieldTTF::setColor(const Color3B& color) {
    m_textColor = color;
    applyColour();
}

void TextFieldTTF::applyColour() {
    // The explicit LabelTTF:: matters: this class's own setColor() calls back here and would
    // recurse without end.
    LabelTTF::setColor(m_inputText.empty() ? m_placeHolderColor : m_textColor);
}

void TextFieldTTF::setSecureTextEntry(bool secure) {
    if (m_secure == secure) return;
    m_secure = secure;
    updateTexture();
}

void TextFieldTTF::insertText(const std::string& text) {
    const std::size_t lf = text.find('\n');
    // For "ab\ncd", lf is 2 and the piece is "ab"; the line feed is then handled by itself and
    // "cd" is not inserted. Without a line feed, lf is npos and the piece is the whole text.
    const std::string piece = text.substr(0, lf);
    if (!piece.empty()) {
        if (!(m_delegate && m_delegate->onTextFieldInsertText(this, piece.c_str(), piece.size())))
            setString(m_inputText + piece);
    }
    if (lf == std::string::npos) return;
    // A line feed ends input unless the delegate takes it.
    if (m_delegate && m_delegate->onTextFieldInsertText(this, "\n", 1)) return;
    detachWithIME();
}

void TextFieldTTF::deleteBackward() {
    if (m_inputText.empty()) return;
    // Length in bytes, not characters. The delegate sees the bytes about to go and can keep them
    // by returning true.
    const std::size_t len = lastUtf8CharLength(m_inputText);
    const std::string last = m_inputText.substr(m_inputText.size() - len);
    if (m_delegate && m_delegate->onTextFieldDeleteBackward(this, last.c_str(), len)) return;
    setString(m_inputText.substr(0, m_inputText.size() - len));
}

std::string TextFieldTTF::getDescription() const { return "TextFieldTTF \"" + m_inputText + "\""; }

}  // namespace engine
