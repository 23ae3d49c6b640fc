#pragma once
// A label of fixed-size glyphs cut from one picture: glyph i (character code minus the first
// character) is the i-th cell of the picture, left to right, top to bottom. Characters outside
// the picture leave a blank cell.

#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class LabelAtlas : public Node {
public:
    // Null (with a log line) when the picture cannot be loaded or the cell size is not positive.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, unsigned int itemWidth,
                              unsigned int itemHeight, unsigned int startCharMap);
    ~LabelAtlas() override;
    bool initWithString(const std::string& text, const std::string& charMapFile, unsigned int itemWidth,
                        unsigned int itemHeight, unsigned int startCharMap);

    void setString(const std::string& text);
    const std::string& getString() const { return m_string; }
    Texture2D* getTexture() const { return m_texture; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    std::string getDescription() const override;

protected:
    LabelAtlas();
    std::string m_string;
    Texture2D* m_texture = nullptr;  // retained
    std::string m_file;
    unsigned int m_itemWidth = 0, m_itemHeight = 0, m_startChar = 0;
};

}  // namespace engine
