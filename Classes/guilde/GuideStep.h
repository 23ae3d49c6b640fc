#pragma once
// One tutorial step on the overlay: the speaker with its line, the highlighted rectangle (cut out of
// the darkening, the only place touches reach the game), the arrow, and what the step's index adds
// (the scan picture of the third step, the bar scrolled for the team and home entries).

#include "engine/base/CallFunc.h"
#include "engine/base/Ref.h"
#include "engine/base/Geometry.h"
#include "guilde/GuideConfig.h"

class GUIClippingLayer;
namespace engine {
class Node;
}

class CGuideStep : public engine::Ref {
public:
    // Children of the overlay that belong to one step.
    static constexpr int kSpeakerTag = 1;
    static constexpr int kPictureTag = 2;
    static constexpr int kArrowTag = 3;
    static constexpr int kFrameTag = 4;
    static constexpr int kPictureIndex = 2;     // the scan picture with its OK button
    static constexpr int kTeamEntryIndex = 3;   // the bar scrolls to the team entry
    static constexpr int kHomeEntryIndex = 16;  // the bar scrolls back to the top
    static constexpr float kTeamEntryScroll = 330;
    static constexpr float kBarTop = -800;
    static constexpr const char* kArrowPicture = "ui/loading/xiaojiantou.png";
    static constexpr const char* kFramePicture = "liangkuang.png";
    static constexpr const char* kDefaultMask = "yindaokong.png";
    static constexpr const char* kBubblePicture = "yindaoqipao.png";

    // Not autoreleased: the caller owns the one reference.
    static CGuideStep* create(const sGuideStepInfo& info, int index);
    ~CGuideStep() override;

    void runStep(GUIClippingLayer* overlay);
    // The OK button of the scan picture.
    void onScanBtnTouch(engine::Node* node);

    const sGuideStepInfo& getInfo() const { return m_info; }
    int getIndex() const { return m_index; }
    // The highlight's centre (0, 0 when its point is missing).
    const engine::Vec2& getCentre() const { return m_centre; }
    // Whether the last runStep found its highlight point (the gate is off for a step without one).
    bool hasHighlight() const { return m_hasHighlight; }

    engine::CallFuncN* getEndCallback() const { return m_endCallback; }
    void setEndCallback(engine::CallFuncN* callback);

private:
    CGuideStep(const sGuideStepInfo& info, int index) : m_info(info), m_index(index) {}
    void addSpeaker(GUIClippingLayer* overlay, const CGuideConfigManager& config);
    void addHighlight(GUIClippingLayer* overlay, const CGuideConfigManager& config);
    void addArrow(GUIClippingLayer* overlay, const CGuideConfigManager& config);
    void addScanPicture(GUIClippingLayer* overlay);

    sGuideStepInfo m_info;
    int m_index = 0;
    engine::Vec2 m_centre;
    bool m_hasHighlight = false;
    engine::CallFuncN* m_endCallback = nullptr;
};
