/*
 * Collects helpers for building sprites, labels and frame animations, asking the host for screen
 * and storage facts, placing nodes, and handling names and bytes. Picture lookups try the sprite
 * frame cache first, then a file, then a fallback, so a missing asset usually shows a placeholder
 * instead of stopping the caller. Both animation builders gather frames by numbered name and share
 * one function that adds repetition and the callback. Font size, colour and name are static state,
 * so a change affects labels made later anywhere in the program.
 */
#include "Tools.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "GameLog.h"
#include "deployment/Deployment.h"
#include "engine/actions/Animation.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/MessageBox.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/text/LabelTTF.h"
#include "host/bridge/HostMethods.h"
#include "res/ResConfig.h"

std::string CTools::m_fontName;
int CTools::m_fontSize = 12;
engine::Color3B CTools::m_color(0, 0, 0);
bool CTools::m_isSystemFont = true;

namespace {
engine::SpriteFrameCache* frames() { return engine::SpriteFrameCache::getInstance(); }
bool fileExists(const std::string& name) {
    return !name.empty() && engine::FileUtils::getInstance()->isFileExist(name);
}

// The frame `name`, else the file `name`; null when neither exists.
engine::Sprite* spriteFrom(const std::string& name) {
    if (name.empty()) return nullptr;
    if (engine::SpriteFrame* f = frames()->getSpriteFrameByName(name))
        return engine::Sprite::createWithSpriteFrame(f);
    if (fileExists(name)) return engine::Sprite::create(name);
    return nullptr;
}
}  // namespace

// An empty name goes straight to the fallback without a log line. If the fallback is not found
// either, the frame kMissingPicture is the last resort.
engine::Sprite* CTools::createSprite(const std::string& name, const std::string& fallback) {
    if (!name.empty()) {
        if (engine::Sprite* s = spriteFrom(name)) return s;
        CGameLog("CTools::createSprite: %s not found, creating a default sprite", name.c_str());
    }
    if (engine::Sprite* s = spriteFrom(fallback)) return s;
    return engine::Sprite::createWithSpriteFrameName(kMissingPicture);
}

void CTools::fillWindow(engine::Node* picture) {
    if (picture == nullptr) return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Size size = picture->getContentSize();
    // A picture without a size keeps its scale, as the division would have no usable result. The
    // axes scale separately, so proportions may change: 480x640 in a 960x640 window gets 2 across
    // and 1 down.
    if (size.width > 0 && size.height > 0) {
        picture->setScaleX(win.width / size.width);
        picture->setScaleY(win.height / size.height);
    }
    picture->setPosition(win.width / 2, win.height / 2);
}

engine::Sprite* CTools::createWindowBackground(const std::string& name) {
    engine::Sprite* picture = createSprite(name);
    fillWindow(picture);
    return picture;
}

// Starts from an empty nine-slice sprite and gives it a frame when one is found. The fallback is
// looked up only in the frame cache, never as a file, and the sprite is returned even if that
// fails too.
engine::Scale9Sprite* CTools::createScale9(const std::string& name, const std::string& fallback) {
    engine::Scale9Sprite* s = engine::Scale9Sprite::create();
    if (engine::SpriteFrame* f = frames()->getSpriteFrameByName(name)) {
        s->setSpriteFrame(f);
    } else if (fileExists(name)) {
        if (engine::SpriteFrame* f2 = engine::SpriteFrame::create(name)) s->setSpriteFrame(f2);
    } else {
        CGameLog("CTools::createScale9: %s not found, creating a default nine-slice sprite", name.c_str());
        if (engine::SpriteFrame* f3 = frames()->getSpriteFrameByName(fallback)) s->setSpriteFrame(f3);
    }
    return s;
}

engine::SpriteFrame* CTools::getSpriteFrame(const std::string& name, const std::string& fallback) {
    if (engine::SpriteFrame* f = frames()->getSpriteFrameByName(name)) return f;
    // When the cache has no such frame, a sprite is built just to borrow its frame, which brings
    // in the file lookup and the fallbacks of createSprite.
    engine::Sprite* s = createSprite(name, fallback);
    return s != nullptr ? s->getDisplayFrame() : nullptr;
}

engine::LabelTTF* CTools::createLabelTTF(const std::string& text, const std::string& font, float size) {
    engine::LabelTTF* label = engine::LabelTTF::create(text, font, size);
    // The shared colour applies even when the caller passes its own font and size.
    if (label != nullptr) label->setColor(m_color);
    return label;
}

engine::LabelTTF* CTools::createLabelTTF(const std::string& text) {
    return createLabelTTF(text, m_fontName, static_cast<float>(m_fontSize));
}

// The size is stored as a whole number, so 13.7 becomes 13 and getFontSize returns 13.
void CTools::setFontSize(float size) { m_fontSize = static_cast<int>(size); }
float CTools::getFontSize() { return static_cast<float>(m_fontSize); }
void CTools::setFontColor(const engine::Color3B& color) { m_color = color; }
engine::Color3B CTools::getFontColor() { return m_color; }
void CTools::setFontName(const std::string& name) { m_fontName = name; }
std::string CTools::getFontName() { return m_fontName; }
void CTools::setFontInfo(float size, const engine::Color3B& color, const std::string& name) {
    setFontSize(size);
    m_color = color;
    m_fontName = name;
}
bool CTools::isUsingSystemFont() { return m_isSystemFont; }
void CTools::setUsingSystemFont(bool flag) { m_isSystemFont = flag; }

namespace {
// Numbers are not padded: prefix "walk" and 3 give "walk3.png", not "walk03.png".
std::string frameName(const std::string& prefix, int i) { return prefix + std::to_string(i) + ".png"; }

engine::ActionInterval* buildAnimation(const std::vector<engine::SpriteFrame*>& list, float delay,
                                       engine::CallFunc* callback, int repeat) {
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(list, delay);
    engine::Animate* animate = engine::Animate::create(animation);
    // A repeat of 0 means endless. Such an animation has no end, so the callback is not attached
    // and never runs.
    if (repeat == 0) return engine::RepeatForever::create(animate);
    engine::Repeat* times = engine::Repeat::create(animate, static_cast<unsigned>(repeat));
    if (callback == nullptr) return times;
    // The callback runs once, after the last repetition, not after each one.
    return engine::Sequence::create(times, callback);
}
}  // namespace

engine::ActionInterval* CTools::GetAni(const std::string& prefix, int start, int count, float delay,
                                       engine::CallFunc* callback, int repeat) {
    std::vector<engine::SpriteFrame*> list;
    // Count is a number of frames, not the last index: start 4 and count 3 load 4, 5 and 6.
    for (int i = start; i < start + count; ++i) {
        const std::string name = frameName(prefix, i);
        // A missing frame is replaced by the placeholder picture, which keeps the number of frames
        // and so the timing. The message box appears only when even that gives no frame.
        engine::Sprite* s = createSprite(name, kMissingPicture);
        engine::SpriteFrame* f = s != nullptr ? s->getDisplayFrame() : nullptr;
        if (f == nullptr) {
            engine::messageBox(name, "LoadError");
            continue;
        }
        list.push_back(f);
    }
    return buildAnimation(list, delay, callback, repeat);
}

engine::ActionInterval* CTools::GetAniFromPlist(const std::string& plist, const std::string& texture,
                                                const std::string& prefix, int start, int count, float delay,
                                                engine::CallFunc* callback, int repeat) {
    // The sheet must be in the cache before the loop, since the frames are looked up there by name
    // only.
    frames()->addSpriteFramesWithFile(plist, texture);
    std::vector<engine::SpriteFrame*> list;
    for (int i = start; i < start + count; ++i) {
        const std::string name = frameName(prefix, i);
        engine::SpriteFrame* f = frames()->getSpriteFrameByName(name);
        if (f == nullptr) {
            engine::messageBox(name, "LoadError");
            // A missing frame is left out here without a placeholder, so the animation becomes
            // shorter by one delay.
            continue;
        }
        list.push_back(f);
    }
    return buildAnimation(list, delay, callback, repeat);
}

// The effect's settings are texts, converted here. A text that is not a number reads as 0, so an
// empty repet plays endlessly; "2.0" plays twice.
engine::ActionInterval* CTools::GetAniByConfig(const sEffectInfo* effect, engine::CallFunc* callback) {
    if (effect == nullptr) return nullptr;
    return GetAniFromPlist(effect->plistFiles, effect->imageFile, effect->frameName,
                           std::atoi(effect->startFramNum.c_str()), std::atoi(effect->frameCount.c_str()),
                           static_cast<float>(std::atof(effect->speed.c_str())), callback,
                           static_cast<int>(std::atof(effect->repet.c_str())));
}

int CTools::millisecondNow() { return engine::Clock::millisecondNow(); }

float CTools::getAngle(const engine::Point& from, const engine::Point& to) {
    // Gives degrees from -90 to 90 relative to the x axis. The arctangent sees only the slope, so
    // (0,0) to (1,1) gives 45, and so does the way back.
    return static_cast<float>(std::atan((to.y - from.y) / (to.x - from.x)) / 3.1415926 * 180);
}

int CTools::getScreenWidth() {
    // A host call that yields no value is reported as width 0, so callers should be ready for that
    // before dividing by it.
    return host::callStaticInt(host::kActivityClass, "getScreenWidth", "()I").value_or(0);
}

int CTools::getScreenHeight() {
    return host::callStaticInt(host::kActivityClass, "getScreenHeight", "()I").value_or(0);
}

std::string CTools::getWritePath() {
    const auto exists = host::callStaticBoolean(host::kActivityClass, "ExistSDCard", "()Z");
    // An empty result means that there is no card or that the host gave no answer; the path is
    // asked for only after a positive reply.
    if (!exists.value_or(false)) return std::string();
    return host::callStaticString(host::kActivityClass, "getSDCardPath", "()Ljava/lang/String;")
        .value_or(std::string());
}

void CTools::setFirstSearchPath(const std::string& path) {
    engine::FileUtils::getInstance()->addSearchPath(path, true);
}

namespace {
// Without a parent, the window's size is the reference.
engine::Size parentSize(engine::Node* parent) {
    return parent != nullptr ? parent->getContentSize() : engine::Director::getInstance()->getWinSize();
}
}  // namespace

void MoveToNodeCenter(engine::Node* node, engine::Node* parent) {
    if (node == nullptr) return;
    const engine::Size s = parentSize(parent);
    // The position is half the parent's size, measured from the parent's origin: 200x100 gives
    // (100, 50). The node is not attached to the parent here.
    node->setPosition(s.width / 2, s.height / 2);
}

void MoveToWidthCenter(engine::Node* node, engine::Node* parent) {
    if (node == nullptr) return;
    node->setPositionX(parentSize(parent).width / 2);
}

void MoveToHeightCenter(engine::Node* node, engine::Node* parent) {
    if (node == nullptr) return;
    node->setPositionY(parentSize(parent).height / 2);
}

void ToLower(std::string& text) {
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
    // above 127 become where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void ToUpper(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string getFileNameByUrl(const std::string& url) {
    const size_t slash = url.rfind('/');
    // "a/b.png" gives "b.png". A trailing slash gives an empty name, and anything after a question
    // mark stays part of the name.
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

void uncryptoFile(unsigned char* bytes, unsigned long length) {
    // XOR with the same mask is its own inverse, so a second call on the same bytes restores them.
    // The buffer is changed in place.
    for (unsigned long i = 0; i < length; ++i) bytes[i] ^= deployment::kResourceMask;
}

bool isSafeDownloadName(const std::string& name) {
    // Only the whole names "." and ".." are refused here; a name such as "a..b" passes.
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the zero byte in the set; without it the string would end before
    // that byte. Both slash kinds are refused, so the name cannot contain a directory part.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}
