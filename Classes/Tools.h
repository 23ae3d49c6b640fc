#pragma once
// Helpers every view uses: sprites and nine-slice sprites with a fallback picture, labels with one
// process-wide default font, frame animations; and a few free functions.

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {
class ActionInterval;
class CallFunc;
class LabelTTF;
class Node;
class Scale9Sprite;
class Sprite;
class SpriteFrame;
}  // namespace engine
struct sEffectInfo;

class CTools {
public:
    // The picture shown when neither the wanted picture nor its fallback exists.
    static constexpr const char* kMissingPicture = "wufachakan.png";

    CTools() {}
    ~CTools() {}

    // A sprite of the cached frame `name`, else of the file `name`, else (logged) of `fallback` the same
    // two ways, else of the frame "wufachakan.png". An empty name goes straight to the fallback.
    static engine::Sprite* createSprite(const std::string& name,
                                        const std::string& fallback = kMissingPicture);
    // A nine-slice sprite of the cached frame `name`, else the file `name`, else (logged) the frame
    // `fallback`.
    // A picture stretched over the whole window and centred on it (screen backgrounds); null when even the
    // fallback cannot be made.
    static engine::Sprite* createWindowBackground(const std::string& name);
    // Stretches `picture` over the window and centres it.
    static void fillWindow(engine::Node* picture);
    static engine::Scale9Sprite* createScale9(const std::string& name,
                                              const std::string& fallback = kMissingPicture);
    // The cached frame `name`, else the frame createSprite(name, fallback) shows.
    static engine::SpriteFrame* getSpriteFrame(const std::string& name,
                                               const std::string& fallback = kMissingPicture);

    // A text label in the given font and size, in the default colour.
    static engine::LabelTTF* createLabelTTF(const std::string& text, const std::string& font, float size);
    // A text label in the default font, size and colour.
    static engine::LabelTTF* createLabelTTF(const std::string& text);

    // The default label font. The size is kept as an integer (13.7 reads back as 13).
    static void setFontSize(float size);
    static float getFontSize();
    static void setFontColor(const engine::Color3B& color);
    static engine::Color3B getFontColor();
    static void setFontName(const std::string& name);
    static std::string getFontName();
    static void setFontInfo(float size, const engine::Color3B& color, const std::string& name);
    static bool isUsingSystemFont();
    static void setUsingSystemFont(bool flag);

    // Frames "<prefix><i>.png" for i from start to start + count - 1, `delay` seconds each. repeat 0
    // plays for ever (the callback never runs); otherwise `repeat` times, then the callback if given.
    // A frame that cannot be had is reported in a "LoadError" box and left out.
    static engine::ActionInterval* GetAni(const std::string& prefix, int start, int count, float delay,
                                          engine::CallFunc* callback, int repeat);
    // The same with the frames of a sprite sheet, which is loaded first.
    static engine::ActionInterval* GetAniFromPlist(const std::string& plist, const std::string& texture,
                                                   const std::string& prefix, int start, int count,
                                                   float delay, engine::CallFunc* callback, int repeat);
    // GetAniFromPlist with the values of an effect record.
    static engine::ActionInterval* GetAniByConfig(const sEffectInfo* effect, engine::CallFunc* callback);

    // Time of day as seconds * 1000 + microseconds / 1000, wrapping in 32 bits.
    static int millisecondNow();
    // Degrees between -90 and 90 of the line from `from` to `to` (the quadrant is not resolved).
    static float getAngle(const engine::Point& from, const engine::Point& to);
    // Physical screen size from the host; 0 when it cannot say.
    static int getScreenWidth();
    static int getScreenHeight();
    // The external storage root from the host, or "" without external storage.
    static std::string getWritePath();
    // Puts `path` in front of the file search paths.
    static void setFirstSearchPath(const std::string& path);

private:
    static std::string m_fontName;
    static int m_fontSize;
    static engine::Color3B m_color;
    static bool m_isSystemFont;
};

// Centre of the parent's content size (of the window when there is no parent), both or one axis.
void MoveToNodeCenter(engine::Node* node, engine::Node* parent = nullptr);
void MoveToWidthCenter(engine::Node* node, engine::Node* parent = nullptr);
void MoveToHeightCenter(engine::Node* node, engine::Node* parent = nullptr);

// Case of each character, in place, by the C library's tables.
void ToLower(std::string& text);
void ToUpper(std::string& text);

// The part after the last "/" (the whole text when there is none).
std::string getFileNameByUrl(const std::string& url);

// The file loader's decode hook: each byte combined with the resource mask, in place.
void uncryptoFile(unsigned char* bytes, unsigned long length);

// Whether a name taken from a URL may be used as a file name in a folder: not "", "." or "..", and no
// "/", "\" or NUL in it.
bool isSafeDownloadName(const std::string& name);
