/*
 * Keeps one retained texture per picture file, keyed by the full path that FileUtils finds, so
 * different names for the same file share a texture. addImage returns the stored texture or reads,
 * decodes and stores a new one; a failure stores nothing, so the next call tries again. Callers
 * get a pointer without a reference of their own and must retain it to keep it past a removal.
 */
#include "engine/render/TextureCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {
TextureCache* g_cache = nullptr;
}

TextureCache* TextureCache::getInstance() {
    if (!g_cache) g_cache = new TextureCache();
    return g_cache;
}

void TextureCache::destroyInstance() {
    delete g_cache;
    g_cache = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture2D* TextureCache::addImage(const std::string& filename) {
    std::string why;
    Texture2D* t = addImage(filename, &why);
    if (!t) log("texture: %s", why.c_str());
    return t;
}

Texture2D* TextureCache::addImage(const std::string& filename, std::string* error) {
    // Each failure passes through here; the reason is optional, and the one-argument overload logs
    // it.
    auto fail = [&](const std::string& text) -> Texture2D* {
        if (error) *error = text;
        return nullptr;
    };
    if (filename.empty()) return fail("no picture name");
    FileUtils* fu = FileUtils::getInstance();
    const std::string full = fu->fullPathForFilename(filename);
    if (full.empty()) return fail("cannot find " + filename);
    auto it = m_textures.find(full);
    if (it != m_textures.end()) return it->second;
    std::vector<unsigned char> bytes;
    if (!fu->getFileData(full, bytes) || bytes.empty()) return fail("cannot read " + filename);
    std::string why;
    Texture2D* t = Texture2D::createFromFileBytes(std::move(bytes), filename, &why);
    if (!t) return fail("cannot decode " + filename + ": " + why);
    t->retain();
    m_textures[full] = t;
    return t;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture || key.empty()) return;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(key);
    // A key that matches no file is kept as given, which suits generated pictures.
    // getTextureForKey therefore tries the plain key before the full path, while addImage looks up
    // full paths only.
    const std::string k = full.empty() ? key : full;
    texture->retain();
    auto it = m_textures.find(k);
    if (it != m_textures.end()) it->second->release();
    m_textures[k] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& filename) const {
    auto it = m_textures.find(filename);
    if (it != m_textures.end()) return it->second;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(filename);
    it = m_textures.find(full);
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    // Goes on after a match, because addTexture can store one texture under several keys, each
    // with its own reference.
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& filename) {
    Texture2D* t = getTextureForKey(filename);
    if (t) removeTexture(t);
}

void TextureCache::removeAllTextures() {
    // The map is emptied first, so code run by a texture's destruction does not find entries about
    // to be released.
    auto all = std::move(m_textures);
    m_textures.clear();
    for (auto& kv : all) kv.second->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // Only the cache's reference is left. Sprite frames retain their textures, so unused
        // frames must be removed first for their textures to go here.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::releaseBackendHandles() {
    // The textures stay cached and only lose their renderer handles, those of their grey copies
    // included.
    for (auto& kv : m_textures) kv.second->releaseBackend();
}

}  // namespace engine
