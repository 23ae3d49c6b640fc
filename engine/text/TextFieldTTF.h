#pragma once
// A text label that takes typed text from the input method. Shows a placeholder (in its own
// colour) while empty. A line feed ends input (the field detaches from the input method).

#include <cstddef>
#include <string>

#include "engine/input/IMEDispatcher.h"
#include "engine/text/LabelTTF.h"

namespace engine {

class TextFieldTTF;

// Each hook returns true to refuse what is about to happen.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender) { return false; }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender) { return false; }
    // `text` is a piece without line feed, or "\n" alone when input is about to end.
    virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, std::size_t length) {
        return false;
    }
    // `text` is the last character (its bytes).
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* text, std::size_t length) {
        return false;
    }
};

class TextFieldTTF : public LabelTTF, public IMEDelegate {
public:
    static TextFieldTTF* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    static TextFieldTTF* create(const std::string& placeholder, const Size& dimensions,
                                TextHAlignment alignment, const std::string& fontName, float fontSize);
    bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                             const std::string& fontName, float fontSize);
    ~TextFieldTTF() override;

    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return m_delegate; }

    virtual bool attachWithIME();
    virtual bool detachWithIME();

    // The typed text (the label shows the placeholder while it is empty).
    void setString(const std::string& text) override;
    const std::string& getString() const override { return m_inputText; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return m_placeHolder; }
    void setColorSpaceHolder(const Color3B& color);
    const Color3B& getColorSpaceHolder() const { return m_placeHolderColor; }
    void setColor(const Color3B& color) override;
    // Characters (not bytes) typed.
    std::size_t getCharCount() const;
    // Shows one bullet per character instead of the text.
    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return m_secure; }

    // Input method.
    bool canAttachIME() override;
    bool canDetachIME() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    std::string getContentText() override { return m_inputText; }

    std::string getDescription() const override;

protected:
    TextFieldTTF();
    std::string displayedText() const override;
    void applyColour();

    TextFieldDelegate* m_delegate = nullptr;
    std::string m_inputText;
    std::string m_placeHolder;
    Color3B m_textColor{255, 255, 255};
    Color3B m_placeHolderColor{127, 127, 127};
    bool m_secure = false;
};

}  // namespace engine
