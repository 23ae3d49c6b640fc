#pragma once
// Sprite frames by name, filled from XML property-list sheets. Looking up a missing name gives
// null. A sheet that cannot be read, parsed or whose texture cannot be loaded adds nothing and
// gives false with one log line.

#include <map>
#include <set>
#include <string>

#include "engine/render/SpriteFrame.h"

namespace engine {

class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Texture from the sheet's metadata (beside the sheet), else the sheet's name with ".png".
    bool addSpriteFramesWithFile(const std::string& plist);
    // With an explicit texture file or texture.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Sheet bytes already in memory (tests, fuzzing).
    bool addSpriteFramesWithData(const std::string& xml, Texture2D* texture,
                                 const std::string& sourceName = "");

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    SpriteFrame* spriteFrameByName(const std::string& name) const { return getSpriteFrameByName(name); }
    bool hasSpriteFrame(const std::string& name) const { return getSpriteFrameByName(name) != nullptr; }
    // True when the sheet was added already.
    bool isSheetLoaded(const std::string& plist) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeUnusedSpriteFrames();
    void removeAllSpriteFrames();
    std::size_t size() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    void forgetSheetsOf(const std::string& name);
    std::map<std::string, SpriteFrame*> m_frames;            // retained
    std::map<std::string, std::set<std::string>> m_bySheet;  // sheet -> frame names it added
};

}  // namespace engine
