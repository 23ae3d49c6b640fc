/*
 * Shows the server's notices as a looping vertical strip of pictures inside a clipped window. A
 * notice message resets everything and fills m_queue; continueQueue then moves entries to m_ready,
 * from the cache folder or through one download at a time, whose callbacks lead back into it. Once
 * the queue is empty, playNotice builds one sprite per ready picture and startWaitAndMove scrolls
 * them. Only the sequence of the first sprite ends in _onMoveNext, which rotates the strip and
 * starts the next round. A sprite's tag is its index in m_ready, which is how a touch finds its
 * link.
 */
#include "view/main/SystemNotice.h"

#include <cstdint>
#include <cstdio>

#include "GameLog.h"
#include "Net/MsgHandlerManager.h"
#include "Tools.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "uicontroll/TouchableSprite.h"
#include "update/AssetsManager.h"
#include "update/FileDownload.h"
#include "view/settings/WebView.h"

namespace {
// Mixes each byte in by xor and multiply, relying on unsigned wrap-around. The unsigned char keeps
// bytes above 127 from being sign-extended. The result names the cache files, so other constants
// would no longer find pictures already stored.
std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The size test comes first because the subtraction after it would wrap around for a string
// shorter than the suffix.
bool endsWith(const std::string& s, const char* suffix) {
    const std::string x(suffix);
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}
}  // namespace

CSystemNotice::CSystemNotice() {
    init();
    CGameMsgHandlerManager::getHinstance()->Register<CSystemNotice, kMsgG2CNotice, net_protocol::G2CNotice>(
        this, &CSystemNotice::_onUpdateNotice);
    const engine::Size size(kWindowWidth, kWindowHeight);
    m_content = CTools::createScale9("textBackground.png");
    m_content->setContentSize(size);
    m_content->setAnchorPoint(engine::Vec2(0, 0));
    m_window = engine::ScrollView::create(size, m_content);
    m_window->setDragEnabled(false);
    m_window->setClippingToBounds(true);
    m_window->setContentSize(size);
    // Moves the window's lower left corner by half its size, which centres the window on this
    // node.
    m_window->setPosition(-kWindowWidth / 2, -kWindowHeight / 2);
    addChild(m_window);
    CTools::setFontSize(25);
    CTools::setFontColor(engine::Color3B(255, 0, 0));
    // A folder of its own: cached pictures never sit on the root of the search paths.
    m_cacheFolder = engine::FileUtils::getInstance()->getWritablePath() + kCacheFolderName + "/";
    qdz::AssetsManager::createDirectory(m_cacheFolder);
    setVisible(false);
}

// The download's callbacks point at this object, so they are detached first. The registry is read
// through m_this so that none is built during destruction.
CSystemNotice::~CSystemNotice() {
    dropDownload();
    if (CGameMsgHandlerManager* registry = CGameMsgHandlerManager::m_this) registry->UnregisterOwner(this);
}

// The extension comes from the address without its query or fragment, but the hash covers all of
// it. So "a.png?v=2" and "a.png?v=3" both end in ".png" and yet get separate files. ".jpeg" is
// stored as ".jpg", and other endings get no extension.
std::string CSystemNotice::cachePathFor(const std::string& imageUrl) const {
    std::string path = imageUrl.substr(0, imageUrl.find_first_of("?#"));
    const char* ext = endsWith(path, ".png")                                ? ".png"
                      : (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) ? ".jpg"
                                                                            : "";
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(fnv1a(imageUrl)));
    return m_cacheFolder + name + ext;
}

void CSystemNotice::dropDownload() {
    if (m_download == nullptr) return;
    // It runs on; its report reaches nobody.
    m_download->setFinishedCallback(nullptr);
    m_download->setErrorCallback(nullptr);
    m_download->release();
    m_download = nullptr;
}

void CSystemNotice::_onUpdateNotice(net_protocol::G2CNotice& msg) {
    // Raised before anything else, so a download tagged with an earlier number no longer matches
    // in downFinished.
    ++m_generation;
    dropDownload();
    m_queue.clear();
    m_ready.clear();
    m_sprites.clear();
    m_content->removeAllChildrenWithCleanup(true);
    setVisible(false);
    for (const auto& notice : msg.notice()) m_queue.push_back(notice);
    // With null, downFinished skips its download part and goes straight to the queue. A message
    // without notices leaves the node hidden.
    if (!m_queue.empty()) downFinished(nullptr);
}

void CSystemNotice::downFinished(engine::Node* node) {
    if (CFileDownload* download = dynamic_cast<CFileDownload*>(node)) {
        // A report counts only if it comes from the download currently held and carries the
        // current generation; otherwise it belongs to a replaced set of notices.
        if (download != m_download || static_cast<unsigned>(download->getTag()) != m_generation) return;
        // The path and link are read before dropDownload gives up the reference to the download.
        m_ready.push_back(sNewsInfo{download->getPath(), download->getUserString()});
        CGameLog("download finished:%s", download->getPath().c_str());
        // Let go here is safe: the download holds itself until this callback returns.
        dropDownload();
    }
    continueQueue();
}

// The failed entry left m_queue when its download started, so going on moves to the next notice
// without a retry.
void CSystemNotice::downFailed(engine::Node* node) {
    CFileDownload* download = dynamic_cast<CFileDownload*>(node);
    if (download == nullptr || download != m_download) return;
    CGameLog("download failed, notice skipped:%s", download->getUrl().c_str());
    dropDownload();
    continueQueue();
}

void CSystemNotice::continueQueue() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Takes cached entries only up to the first missing one, which keeps the server's order. With
    // A and C cached but not B, A becomes ready, B is downloaded, and C is taken from the cache on
    // the next call.
    while (!m_queue.empty()) {
        const std::string path = cachePathFor(m_queue.front().image_url());
        if (!files->isFileExist(path)) break;
        m_ready.push_back(sNewsInfo{path, m_queue.front().content_url()});
        m_queue.erase(m_queue.begin());
        CGameLog("use cache image %s", path.c_str());
    }
    if (!m_queue.empty()) {
        // Copied, because erasing the front entry would invalidate a reference to it.
        const net_protocol::G2CNotice::Notice notice = m_queue.front();
        m_queue.erase(m_queue.begin());
        CGameLog("download new image %s", notice.image_url().c_str());
        CFileDownload* download = CFileDownload::create();
        // This reference is given back by dropDownload, so m_download stays valid for the
        // comparisons in both callbacks.
        download->retain();
        m_download = download;
        download->setTag(static_cast<int>(m_generation));
        download->setUserString(notice.content_url());
        download->setFinishedCallback(
            engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CSystemNotice::downFinished)));
        download->setErrorCallback(
            engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CSystemNotice::downFailed)));
        // Started last, when m_download, the tag, the link and both callbacks are already set, as
        // the handling of a report depends on them.
        download->download(notice.image_url(), cachePathFor(notice.image_url()), true);
        return;
    }
    if (m_ready.empty()) return;  // every picture failed: nothing to show
    setVisible(true);
    playNotice();
}

// Every sprite waits m_showTime and then moves up by one window height in a second. Just the first
// one carries the callback, so the strip rotates once per step and not once per sprite.
void CSystemNotice::startWaitAndMove(TouchableSprite* sprite, bool first) {
    engine::ActionInterval* wait = engine::DelayTime::create(m_showTime);
    engine::ActionInterval* move = engine::MoveBy::create(1.0f, engine::Vec2(0, kWindowHeight));
    if (first)
        sprite->runAction(engine::Sequence::create(
            {wait, move, engine::CallFunc::create(this, ENGINE_CALLFUNC(CSystemNotice::_onMoveNext))}));
    else
        sprite->runAction(engine::Sequence::create({wait, move}));
}

void CSystemNotice::playNotice() {
    for (TouchableSprite* sprite : m_sprites) sprite->stopAllActions();
    m_content->removeAllChildrenWithCleanup(true);
    m_sprites.clear();
    const float h = kWindowHeight;
    for (std::size_t i = 0; i < m_ready.size(); ++i) {
        TouchableSprite* sprite = TouchableSprite::create(m_ready[i].imagePath);
        sprite->setTag(static_cast<int>(i));
        sprite->setAnchorPoint(engine::Vec2(0, 1));
        // With the anchor at the top left, each picture hangs one window height below the one
        // before. For a height of 200 the tops are at 200, 0 and -200, and only the first lies
        // inside the window.
        sprite->setPosition(0, h - static_cast<float>(i) * h);
        sprite->setTouchEndCallback(
            engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CSystemNotice::_onImageTouched)));
        // Only the picture in the window takes touches; the others wait below it.
        sprite->setTouchable(i == 0);
        m_content->addChild(sprite);
        m_sprites.push_back(sprite);
        startWaitAndMove(sprite, i == 0);
    }
}

// Runs when the first picture has moved out above the window. It becomes the last in m_sprites and
// is placed below the others: with three pictures and a height of 200, at 200 - 2 * 200 = -200. A
// single picture returns to 200 and so slides out and reappears.
void CSystemNotice::_onMoveNext() {
    if (m_sprites.empty()) return;
    const float h = kWindowHeight;
    TouchableSprite* first = m_sprites.front();
    m_sprites.erase(m_sprites.begin());
    m_sprites.push_back(first);
    first->setPositionY(h - static_cast<float>(m_sprites.size() - 1) * h);
    for (std::size_t i = 0; i < m_sprites.size(); ++i) {
        m_sprites[i]->setTouchable(i == 0);
        startWaitAndMove(m_sprites[i], i == 0);
    }
}

void CSystemNotice::_onImageTouched(engine::Node* node) {
    if (node == nullptr) return;
    // The tag was set from m_ready and does not change when m_sprites rotates, so it still leads
    // to the right link.
    const int index = node->getTag();
    if (index < 0 || static_cast<std::size_t>(index) >= m_ready.size()) return;
    const std::string& url = m_ready[static_cast<std::size_t>(index)].contentUrl;
    // A link shorter than four characters, including an empty one, opens nothing.
    if (url.size() < 4) return;
    CWebView::getHinstance()->showWebView(url);
    CGameLog("URL:%s", url.c_str());
}
