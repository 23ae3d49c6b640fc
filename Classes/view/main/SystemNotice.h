#pragma once
// The server's notices on the home view: a window of pictures that scroll upward one at a time; a
// touched picture opens its page in the web view. The pictures are downloaded one after the other into
// a cache folder of their own (named by a hash of their address, so no address can name a path) and
// reused from there.
//
// A new notice list replaces the old one at once: downloads still running for the old list are let go
// and their results ignored (each list has its own generation). A picture that cannot be downloaded is
// left out instead of holding the others back.

#include <string>
#include <vector>

#include "NP_Client.pb.h"
#include "Singleton.h"
#include "engine/scene/Node.h"

class CFileDownload;
class TouchableSprite;
namespace engine {
class ScrollView;
class Scale9Sprite;
}  // namespace engine

class CSystemNotice : public engine::Node, public CSingleton<CSystemNotice> {
public:
    struct sNewsInfo {
        std::string imagePath;   // the picture in the cache folder
        std::string contentUrl;  // the page it opens
    };

    static constexpr float kWindowWidth = 300;
    static constexpr float kWindowHeight = 110;
    static constexpr const char* kCacheFolderName = "noticecache";

    CSystemNotice();
    ~CSystemNotice() override;

    void _onUpdateNotice(net_protocol::G2CNotice& msg);
    // A download of the current list ended (null: start with the queue).
    void downFinished(engine::Node* download);
    void downFailed(engine::Node* download);
    void playNotice();
    void _onMoveNext();
    void _onImageTouched(engine::Node* sprite);
    void setShowTime(float seconds) { m_showTime = seconds; }
    float getShowTime() const { return m_showTime; }

    // The cache file of a picture address: the cache folder + a hash of the address + the address's
    // picture extension (".png" or ".jpg"; otherwise none).
    std::string cachePathFor(const std::string& imageUrl) const;
    const std::string& getCacheFolder() const { return m_cacheFolder; }
    const std::vector<sNewsInfo>& getReadyList() const { return m_ready; }
    const std::vector<TouchableSprite*>& getSprites() const { return m_sprites; }
    engine::ScrollView* getWindow() const { return m_window; }
    unsigned getGeneration() const { return m_generation; }

private:
    void continueQueue();
    void startWaitAndMove(TouchableSprite* sprite, bool first);
    void dropDownload();

    float m_showTime = 3.0f;
    std::string m_cacheFolder;
    std::vector<net_protocol::G2CNotice::Notice> m_queue;
    std::vector<sNewsInfo> m_ready;
    std::vector<TouchableSprite*> m_sprites;    // children of the content, in display order
    engine::ScrollView* m_window = nullptr;     // child
    engine::Scale9Sprite* m_content = nullptr;  // the window's container
    CFileDownload* m_download = nullptr;        // retained while it runs for the current list
    unsigned m_generation = 0;
};
