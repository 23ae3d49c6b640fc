/*
 * Loads sprite sheets and keeps their frames by name, together with a record of which sheet
 * supplied which names. The file overloads skip a sheet already recorded, find its texture through
 * the texture cache and pass the sheet's text to addSpriteFramesWithData, which builds and
 * registers the frames. The two maps must change together: removing a frame by name or as unused
 * also drops the record of each sheet that lists it, so a later load is not skipped.
 */
#include "engine/render/SpriteFrameCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SheetParser.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {
SpriteFrameCache* g_frames = nullptr;

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_frames) g_frames = new SpriteFrameCache();
    return g_frames;
}

void SpriteFrameCache::destroyInstance() {
    delete g_frames;
    g_frames = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeAllSpriteFrames(); }

bool SpriteFrameCache::isSheetLoaded(const std::string& plist) const { return m_bySheet.count(plist) != 0; }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (isSheetLoaded(plist)) return true;
    std::string xml;
    if (!FileUtils::getInstance()->getStringFromFile(plist, xml) || xml.empty()) {
        log("sprite sheet: cannot read %s", plist.c_str());
        return false;
    }
    SheetDesc desc;
    std::string why;
    if (!parseSpriteSheet(xml.data(), xml.size(), desc, &why)) {
        log("sprite sheet: cannot parse %s: %s", plist.c_str(), why.c_str());
        return false;
    }
    std::string textureFile;
    // The name in the metadata is used only when it is relative and has no "..", and it is taken
    // from the sheet's own folder: "ui/a.plist" naming "b.png" gives "ui/b.png". Otherwise the
    // sheet's name is used, so "ui/a.plist" gives "ui/a.png".
    if (!desc.textureFileName.empty() && desc.textureFileName.find("..") == std::string::npos &&
        desc.textureFileName[0] != '/') {
        textureFile = folderOf(plist) + desc.textureFileName;
    } else {
        textureFile = plist;
        const auto dot = textureFile.rfind(".plist");
        if (dot != std::string::npos) textureFile.erase(dot);
        textureFile += ".png";
    }
    Texture2D* t = TextureCache::getInstance()->addImage(textureFile, &why);
    if (!t) {
        log("sprite sheet %s: texture: %s", plist.c_str(), why.c_str());
        return false;
    }
    // The text is parsed again there; the first pass only supplied the texture's name.
    return addSpriteFramesWithData(xml, t, plist);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    if (isSheetLoaded(plist)) return true;
    std::string why;
    Texture2D* t = TextureCache::getInstance()->addImage(textureFile, &why);
    if (!t) {
        log("sprite sheet %s: texture: %s", plist.c_str(), why.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, t);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (isSheetLoaded(plist)) return true;
    if (!texture) {
        log("sprite sheet: no texture for %s", plist.c_str());
        return false;
    }
    std::string xml;
    if (!FileUtils::getInstance()->getStringFromFile(plist, xml) || xml.empty()) {
        log("sprite sheet: cannot read %s", plist.c_str());
        return false;
    }
    return addSpriteFramesWithData(xml, texture, plist);
}

bool SpriteFrameCache::addSpriteFramesWithData(const std::string& xml, Texture2D* texture,
                                               const std::string& sourceName) {
    if (!texture) return false;
    SheetDesc desc;
    std::string why;
    if (!parseSpriteSheet(xml.data(), xml.size(), desc, &why)) {
        log("sprite sheet: cannot parse %s: %s", sourceName.c_str(), why.c_str());
        return false;
    }
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    // Indexing creates the record even if every frame is then skipped, so the sheet counts as
    // loaded from here on. It comes after the parse so that a broken sheet leaves no record and
    // can be tried again.
    std::set<std::string>& names = m_bySheet[sourceName];
    for (const SheetFrameDesc& f : desc.frames) {
        // The stored region must lie inside the texture (a rotated frame occupies h x w).
        const float sw = f.rotated ? f.h : f.w;
        const float sh = f.rotated ? f.w : f.h;
        // Touching the edge is allowed: a rotated 30 x 40 frame at x = 60 takes 40 columns and
        // just fits a texture 100 wide. A frame that does not fit is skipped and the rest of the
        // sheet still loads.
        if (f.x + sw > tw || f.y + sh > th) {
            log("sprite sheet: frame %s of %s lies outside its texture", f.name.c_str(), sourceName.c_str());
            continue;
        }
        SpriteFrame* frame =
            SpriteFrame::createWithTexture(texture, Rect(f.x, f.y, f.w, f.h), f.rotated,
                                           Vec2(f.offsetX, f.offsetY), Size(f.originalW, f.originalH));
        frame->setName(f.name);
        addSpriteFrame(frame, f.name);
        names.insert(f.name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    // Retained before the old entry is released, so adding the same frame again under its name
    // cannot destroy it in between.
    frame->retain();
    auto it = m_frames.find(name);
    if (it != m_frames.end()) it->second->release();
    m_frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = m_frames.find(name);
    if (it == m_frames.end()) return;
    it->second->release();
    m_frames.erase(it);
    forgetSheetsOf(name);
}

void SpriteFrameCache::forgetSheetsOf(const std::string& name) {
    // A sheet missing one of its frames counts as not loaded, so adding it again restores it.
    for (auto it = m_bySheet.begin(); it != m_bySheet.end();) {
        if (it->second.count(name))
            it = m_bySheet.erase(it);
        else
            ++it;
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = m_bySheet.find(plist);
    if (it == m_bySheet.end()) return;
    // A copy, because the set goes with the record erased on the next line while its names are
    // still needed. If another sheet listed one of these names, removing the frame drops that
    // sheet's record too.
    const std::set<std::string> names = it->second;
    m_bySheet.erase(it);
    for (const std::string& n : names) removeSpriteFrameByName(n);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // A count of one means that only the cache still holds the frame.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            // Must run before the erase, since it reads the name from the map entry.
            forgetSheetsOf(it->first);
            it = m_frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeAllSpriteFrames() {
    // Both maps are emptied before the first release, so whatever runs as frames are destroyed
    // finds an empty cache.
    auto all = std::move(m_frames);
    m_frames.clear();
    m_bySheet.clear();
    for (auto& kv : all) kv.second->release();
}

}  // namespace engine
