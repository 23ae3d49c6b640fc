#pragma once
// Textures by file name, loaded through FileUtils (so the decode hook applies). A missing or
// undecodable file gives null and one log line.

#include <map>
#include <string>

#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // Cached texture for the file (".png", ".jpg", ".jpeg", ".pvr.ccz", ".pvr"); null on failure.
    Texture2D* addImage(const std::string& filename);
    // The same without the log line; the reason goes to `error`.
    Texture2D* addImage(const std::string& filename, std::string* error);
    // Registers a texture under a key (replacing another one).
    void addTexture(const std::string& key, Texture2D* texture);
    Texture2D* getTextureForKey(const std::string& filename) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& filename);
    void removeAllTextures();
    // Drops the textures nothing else holds.
    void removeUnusedTextures();
    std::size_t size() const { return m_textures.size(); }

    // Releases every renderer handle (the renderer goes away; pictures decode again when drawn).
    void releaseBackendHandles();

private:
    TextureCache() = default;
    ~TextureCache();
    std::map<std::string, Texture2D*> m_textures;  // key: the name as asked for
};

}  // namespace engine
