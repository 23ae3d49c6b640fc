/*
 * Turns parsed armature data into a drawable skeleton and moves it frame by frame. The manager
 * holds the data by name, and Armature::create shares it and builds bones, initial skins and one
 * animation from it. An update advances the animation's frame counter, samples offset poses for
 * the bones, chains their transforms from parent to child, and only then calls the event handlers.
 * Drawing reads the resulting transforms in z order. Bones and the animation point back to the
 * armature without retaining it, so its destructor clears those pointers.
 */
#include "engine/armature/Armature.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

namespace engine {

// ---------------------------------------------------------------- data manager

namespace {
ArmatureDataManager* g_armatures = nullptr;
// Loop completions delivered for one update at most (a huge frame step must not flood handlers).
constexpr int kMaxLoopEventsPerUpdate = 4;
}  // namespace

ArmatureDataManager* ArmatureDataManager::getInstance() {
    if (!g_armatures) g_armatures = new ArmatureDataManager();
    return g_armatures;
}

void ArmatureDataManager::destroyInstance() {
    delete g_armatures;
    g_armatures = nullptr;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& imageFile, const std::string& plistFile,
                                              const std::string& jsonFile) {
    bool ok = true;
    if (!plistFile.empty() &&
        !SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistFile, imageFile)) {
        ok = false;  // the frame cache logged why
    }
    std::string json;
    if (!FileUtils::getInstance()->getStringFromFile(jsonFile, json) || json.empty()) {
        log("armature: cannot read %s", jsonFile.c_str());
        return false;
    }
    // The call stands before ok because && would skip it after a sheet failure, and the armature
    // has to be registered even then.
    return addArmatureData(json, jsonFile) && ok;
}

bool ArmatureDataManager::addArmatureData(const std::string& json, const std::string& sourceName) {
    auto data = std::make_shared<ArmatureData>();
    std::string why;
    if (!parseArmatureJson(json.data(), json.size(), *data, &why)) {
        log("armature: cannot load %s: %s", sourceName.c_str(), why.c_str());
        return false;
    }
    // A repeated name replaces the entry; armatures made from the former data hold their own share
    // and go on with it.
    m_data[data->name] = std::move(data);
    return true;
}

const ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    auto it = m_data.find(name);
    return it == m_data.end() ? nullptr : it->second.get();
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::shareArmatureData(const std::string& name) const {
    auto it = m_data.find(name);
    return it == m_data.end() ? nullptr : it->second;
}

void ArmatureDataManager::removeArmatureData(const std::string& name) { m_data.erase(name); }

void ArmatureDataManager::removeAll() { m_data.clear(); }

// ---------------------------------------------------------------- bone

Bone::~Bone() {
    for (Node* n : m_displays)
        if (n) n->release();
}

void Bone::addDisplay(Node* display, int index) {
    // The new node is retained before the old one is released, so putting the same node back at
    // its index cannot destroy it in between.
    if (display) display->retain();
    if (index < 0 || index >= static_cast<int>(m_displays.size())) {
        m_displays.push_back(display);
        return;
    }
    if (m_displays[index]) m_displays[index]->release();
    m_displays[index] = display;
}

void Bone::changeDisplayByIndex(int index) {
    m_displayIndex = index >= 0 && index < static_cast<int>(m_displays.size()) ? index : -1;
}

Node* Bone::getDisplayRenderNode() const {
    return m_displayIndex >= 0 && m_displayIndex < static_cast<int>(m_displays.size())
               ? m_displays[m_displayIndex]
               : nullptr;
}

// ---------------------------------------------------------------- animation

std::size_t ArmatureAnimation::getMovementCount() const {
    return m_armature && m_armature->m_data ? m_armature->m_data->movements.size() : 0;
}

bool ArmatureAnimation::play(const std::string& name, int durationTo, int durationTween, int loop) {
    const MovementData* m = m_armature && m_armature->m_data ? m_armature->m_data->movement(name) : nullptr;
    if (!m) {
        log("armature %s: no movement named %s", m_armature ? m_armature->getName().c_str() : "?",
            name.c_str());
        return false;
    }
    // A new generation makes an event delivery under way in update stop after the current handler.
    ++m_generation;
    m_pending.clear();
    m_movement = m;
    m_movementName = name;
    m_frame = 0;
    m_duration = durationTween > 0 ? static_cast<float>(durationTween) : m->duration;
    m_loop = loop < 0 ? m->loop : loop > 0;
    m_playing = true;
    m_paused = false;
    m_complete = false;
    // START is only queued here and goes out in the next update, so a handler set right after play
    // still receives it.
    queue(MovementEventType::START);
    m_armature->applyMovementPose();
    return true;
}

bool ArmatureAnimation::playByIndex(int index, int durationTo, int durationTween, int loop) {
    if (!m_armature || !m_armature->m_data || index < 0 ||
        index >= static_cast<int>(m_armature->m_data->movements.size()))
        return false;
    return play(m_armature->m_data->movements[index].name, durationTo, durationTween, loop);
}

void ArmatureAnimation::stop() {
    ++m_generation;
    m_pending.clear();
    m_playing = false;
    m_paused = false;
}

void ArmatureAnimation::setMovementEventCallFunc(Ref* target, SEL_MovementEventCallFunc callback) {
    // Target and selector are stored as a pair: if either is null, both become null.
    m_target = callback ? target : nullptr;
    m_selector = target ? callback : nullptr;
}

void ArmatureAnimation::setMovementEventCallback(
    std::function<void(Armature*, MovementEventType, const std::string&)> fn) {
    m_fn = std::move(fn);
}

void ArmatureAnimation::update(float dt) {
    if (!m_armature) return;
    if (m_playing && !m_paused && m_movement) {
        const float fps = m_armature->m_data ? m_armature->m_data->fps : 60.f;
        m_frame += dt * fps * m_speed;
        if (m_frame >= m_duration) {
            if (m_loop) {
                int loops = 0;
                // The remainder is carried over so that loops keep their timing: duration 10 and
                // frame 34 go to 24, 14 and 4, with three events. From frame 67 six turns lead to
                // 7, but only four events are queued.
                while (m_frame >= m_duration && m_duration > 0) {
                    m_frame -= m_duration;
                    if (loops++ < kMaxLoopEventsPerUpdate) queue(MovementEventType::LOOP_COMPLETE);
                    // With a very large frame value the subtraction can round to no change at all;
                    // this bound ends the loop then.
                    if (loops > 1000000) {
                        m_frame = 0;
                        break;
                    }
                }
            } else {
                // Clamping shows the exact end pose, and clearing m_playing keeps COMPLETE from
                // being queued again in the next update.
                m_frame = m_duration;
                m_playing = false;
                m_complete = true;
                queue(MovementEventType::COMPLETE);
            }
        }
        m_armature->applyMovementPose();
    }
    if (m_pending.empty()) return;
    // Handlers may play, stop, replace the handler or drop the armature: deliver from a copy,
    // keep the armature alive, and stop as soon as the movement was restarted or stopped.
    Armature* owner = m_armature;
    owner->retain();
    retain();
    // Events queued by a handler, such as the START of a new play, collect in the emptied
    // m_pending and wait for the next update.
    const std::vector<Event> events = std::move(m_pending);
    m_pending.clear();
    const unsigned generation = m_generation;
    for (const Event& e : events) {
        if (m_generation != generation) break;
        // Handlers are read anew for each event, so a replacement takes effect from the next one.
        // Calling through the copy of m_fn lets a handler replace m_fn without destroying the
        // function that is running.
        Ref* target = m_target;
        SEL_MovementEventCallFunc sel = m_selector;
        auto fn = m_fn;
        if (target && sel) (target->*sel)(owner, e.type, e.movement);
        if (m_generation != generation) break;
        if (fn) fn(owner, e.type, e.movement);
    }
    release();
    // This may drop the last reference to the armature and, through its destructor, to this
    // animation, so no member may be used afterwards.
    owner->release();
}

// ---------------------------------------------------------------- armature

Armature* Armature::create(const std::string& name) {
    auto data = ArmatureDataManager::getInstance()->shareArmatureData(name);
    if (!data) {
        log("armature: no armature named %s was loaded", name.c_str());
        return nullptr;
    }
    Armature* a = new Armature();
    a->initWithData(std::move(data));
    a->autorelease();
    return a;
}

Armature::~Armature() {
    if (m_animation) {
        m_animation->m_armature = nullptr;
        m_animation->release();
    }
    for (Bone* b : m_bones) {
        b->m_armature = nullptr;
        b->release();
    }
}

bool Armature::initWithData(std::shared_ptr<const ArmatureData> data) {
    m_data = std::move(data);
    m_name = m_data->name;
    m_anchorPoint = Vec2(0.5f, 0.5f);
    m_cascadeOpacity = true;
    m_cascadeColor = true;
    for (std::size_t i = 0; i < m_data->bones.size(); ++i) {
        const BoneData& bd = m_data->bones[i];
        Bone* b = new Bone();
        b->m_name = bd.name;
        b->m_armature = this;
        b->m_index = static_cast<int>(i);
        b->m_z = bd.z;
        b->m_rest = bd.rest;
        // The parser accepts a parent only if it stands earlier in the list, so m_bones already
        // holds it.
        b->m_parent = bd.parentIndex >= 0 ? m_bones[bd.parentIndex] : nullptr;
        Node* skin = nullptr;
        if (!bd.display.empty()) {
            if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(bd.display)) {
                skin = Sprite::createWithSpriteFrame(f);
            } else {
                log("armature %s: bone %s has no frame %s", m_name.c_str(), bd.name.c_str(),
                    bd.display.c_str());
            }
        }
        // A missing skin is stored as null so that index 0 exists and is selected; a later
        // addDisplay(node, 0) then shows at once.
        b->addDisplay(skin, 0);
        b->changeDisplayByIndex(0);
        m_bones.push_back(b);
    }
    // Drawing gets its own list because m_bones has to stay in data order: bone indices and the
    // parent-first transform pass rely on it. The stable sort keeps data order among equal z.
    m_drawOrder = m_bones;
    std::stable_sort(m_drawOrder.begin(), m_drawOrder.end(),
                     [](Bone* x, Bone* y) { return x->m_z < y->m_z; });
    m_animation = new ArmatureAnimation();
    m_animation->m_armature = this;
    updateBones();
    return true;
}

Bone* Armature::getBone(const std::string& name) const {
    for (Bone* b : m_bones)
        if (b->m_name == name) return b;
    return nullptr;
}

void Armature::applyMovementPose() {
    const MovementData* m = m_animation ? m_animation->m_movement : nullptr;
    for (Bone* b : m_bones) {
        BonePose p;
        if (m) {
            // The movement's own time line, stretched to the played duration.
            const float scale = m_animation->m_duration > 0 ? m->duration / m_animation->m_duration : 1.f;
            // A bone without a track goes back to its rest pose instead of keeping the offset of
            // the previous movement.
            if (!m->sample(b->m_index, m_animation->m_frame * scale, p)) p = BonePose();
        }
        b->m_anim = p;
    }
    updateBones();
}

// One pass is enough because a parent stands before its children, so its m_toArmature is already
// current when a child reads it.
void Armature::updateBones() {
    for (Bone* b : m_bones) {
        const BonePose& r = b->m_rest;
        const BonePose& a = b->m_anim;
        const AffineTransform local = AffineTransform::scaling(r.scaleX * a.scaleX, r.scaleY * a.scaleY)
                                          .concat(AffineTransform::rotation(r.rotation + a.rotation))
                                          .concat(AffineTransform::translation(r.x + a.x, r.y + a.y));
        b->m_toArmature = b->m_parent ? local.concat(b->m_parent->m_toArmature) : local;
    }
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void Armature::update(float dt) {
    if (m_animation) m_animation->update(dt);
}

void Armature::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // Skins are not children: each is drawn in its bone's space (the skin's own position,
    // rotation and anchor apply on top), lowest z first.
    const Color3B colour = getDisplayedColor();
    const unsigned char opacity = getDisplayedOpacity();
    for (Bone* b : m_drawOrder) {
        Node* skin = b->getDisplayRenderNode();
        if (!skin) continue;
        // The skin's own values are put back after the visit; otherwise the tint would build up
        // from frame to frame. With armature red 128, a skin's 200 is drawn as 200 * 128 / 255 =
        // 100, and the next frame would start from 100 and give 50.
        const Color3B ownColour = skin->getColor();
        const unsigned char ownOpacity = skin->getOpacity();
        // Tint the skin by the armature's colour for this draw only.
        skin->setColor(Color3B(static_cast<uint8_t>(ownColour.r * colour.r / 255),
                               static_cast<uint8_t>(ownColour.g * colour.g / 255),
                               static_cast<uint8_t>(ownColour.b * colour.b / 255)));
        skin->setOpacity(static_cast<unsigned char>(ownOpacity * opacity / 255));
        skin->visit(renderer, b->m_toArmature.concat(nodeToWorld));
        skin->setColor(ownColour);
        skin->setOpacity(ownOpacity);
    }
}

}  // namespace engine
