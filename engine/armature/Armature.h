#pragma once
// Skeletal animation from our own JSON format (FORMAT.md). The data manager keeps each loaded
// armature by name; an Armature node made from it has bones (found by name) whose skins can be
// replaced or cleared, and plays movements. Movement events (start, complete, loop complete) are
// delivered from the armature's per-frame update; a handler may play, stop, change the handler
// or remove the armature safely.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/scene/Node.h"

namespace engine {

class Armature;
class Bone;

enum class MovementEventType { START, COMPLETE, LOOP_COMPLETE };

typedef void (Ref::*SEL_MovementEventCallFunc)(Armature* armature, MovementEventType type,
                                               const std::string& movementID);

}  // namespace engine

#define ENGINE_MOVEMENT_EVENT(sel) static_cast<::engine::SEL_MovementEventCallFunc>(&sel)

namespace engine {

class ArmatureDataManager {
public:
    static ArmatureDataManager* getInstance();
    static void destroyInstance();

    // Loads the sheet (plist with its texture) into the sprite-frame cache and the armature
    // file. The armature is registered when its file is sound even if the sheet failed (its
    // skins are then empty). False with one log line when anything failed.
    bool addArmatureFileInfo(const std::string& imageFile, const std::string& plistFile,
                             const std::string& jsonFile);
    // From memory (tests, fuzzing); the frames must already be in the frame cache.
    bool addArmatureData(const std::string& json, const std::string& sourceName = "");
    const ArmatureData* getArmatureData(const std::string& name) const;
    std::shared_ptr<const ArmatureData> shareArmatureData(const std::string& name) const;
    void removeArmatureData(const std::string& name);
    void removeAll();

private:
    ArmatureDataManager() = default;
    std::map<std::string, std::shared_ptr<const ArmatureData>> m_data;
};

class Bone : public Ref {
public:
    const std::string& getName() const { return m_name; }
    Bone* getParentBone() const { return m_parent; }
    Armature* getArmature() const { return m_armature; }
    int getZOrder() const { return m_z; }

    // Puts a skin (any node, usually a sprite; null for an empty skin) at a display index,
    // replacing what was there. Index -1 or beyond the end appends.
    void addDisplay(Node* display, int index);
    // Shows the display at the index (-1: nothing). Out of range shows nothing.
    void changeDisplayByIndex(int index);
    int getDisplayIndex() const { return m_displayIndex; }
    // The skin shown now, or null.
    Node* getDisplayRenderNode() const;
    std::size_t getDisplayCount() const { return m_displays.size(); }

    // Pose relative to the rest pose, and the transform into the armature's space (updated
    // by the armature each frame).
    const BonePose& getAnimationPose() const { return m_anim; }
    const AffineTransform& getArmatureTransform() const { return m_toArmature; }
    ~Bone() override;

private:
    friend class Armature;
    Bone() = default;
    std::string m_name;
    Bone* m_parent = nullptr;
    Armature* m_armature = nullptr;
    int m_index = 0;
    int m_z = 0;
    BonePose m_rest;
    BonePose m_anim;  // offsets: x, y, rotation added, scales multiplied
    AffineTransform m_toArmature;
    std::vector<Node*> m_displays;  // retained, entries may be null
    int m_displayIndex = -1;
};

class ArmatureAnimation : public Ref {
public:
    // Plays a movement from its start. durationTo (blending) is not used; durationTween in
    // frames (-1: the movement's own duration); loop: -1 the movement's flag, 0 once, >0 loop.
    // False (and a log line) for an unknown movement.
    bool play(const std::string& name, int durationTo = -1, int durationTween = -1, int loop = -1);
    bool playByIndex(int index, int durationTo = -1, int durationTween = -1, int loop = -1);
    // Stops where it is (the pose stays); events not yet delivered are dropped.
    void stop();
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    bool isPlaying() const { return m_playing && !m_paused; }
    bool isComplete() const { return m_complete; }
    const std::string& getCurrentMovementID() const { return m_movementName; }
    float getCurrentFrame() const { return m_frame; }
    void setSpeedScale(float scale) { m_speed = scale; }
    float getSpeedScale() const { return m_speed; }
    std::size_t getMovementCount() const;

    // The target is not retained (the holder keeps it alive). Null target clears it.
    void setMovementEventCallFunc(Ref* target, SEL_MovementEventCallFunc callback);
    void setMovementEventCallback(std::function<void(Armature*, MovementEventType, const std::string&)> fn);

    // Advances by dt seconds and delivers the events that came due.
    void update(float dt) override;

private:
    friend class Armature;
    ArmatureAnimation() = default;
    struct Event {
        MovementEventType type;
        std::string movement;
    };
    void queue(MovementEventType type) { m_pending.push_back({type, m_movementName}); }

    Armature* m_armature = nullptr;  // owner, not retained
    const MovementData* m_movement = nullptr;
    std::string m_movementName;
    float m_frame = 0;
    float m_duration = 1;  // frames
    bool m_loop = false;
    bool m_playing = false;
    bool m_paused = false;
    bool m_complete = false;
    float m_speed = 1;
    unsigned m_generation = 0;  // bumped by play and stop
    std::vector<Event> m_pending;
    Ref* m_target = nullptr;
    SEL_MovementEventCallFunc m_selector = nullptr;
    std::function<void(Armature*, MovementEventType, const std::string&)> m_fn;
};

class Armature : public Node {
public:
    // Null (with a log line) when no armature of that name was loaded.
    static Armature* create(const std::string& name);
    ~Armature() override;

    const std::string& getName() const { return m_name; }
    Bone* getBone(const std::string& name) const;
    const std::vector<Bone*>& getBones() const { return m_bones; }
    ArmatureAnimation* getAnimation() const { return m_animation; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    std::string getDescription() const override { return "Armature " + m_name; }

    // Recomputes the bones' transforms from the current pose (done every update).
    void updateBones();

private:
    friend class ArmatureAnimation;
    Armature() = default;
    bool initWithData(std::shared_ptr<const ArmatureData> data);
    void applyMovementPose();

    std::string m_name;
    std::shared_ptr<const ArmatureData> m_data;  // kept even if the manager drops it
    std::vector<Bone*> m_bones;                  // retained, parents first
    std::vector<Bone*> m_drawOrder;              // by z, then file order
    ArmatureAnimation* m_animation = nullptr;    // retained
};

}  // namespace engine
