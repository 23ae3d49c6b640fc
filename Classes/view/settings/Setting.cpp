/*
 * Connects two slider-and-mute-box rows to the audio engine and the stored settings, and takes the
 * player back to the login scene after an account switch. Showing the view copies the settings
 * into the controls; from then on, slider events set the volume at once and are saved only when
 * the player caused them and the sound is not muted. The mute handlers move the sliders themselves
 * under m_applying and then save the level and the mute flag together. A switch report first marks
 * the coming disconnect as expected, and a delayed step then closes the connection, clears the
 * player data and replaces the scene.
 */
#include "view/settings/Setting.h"

#include <cmath>

#include "GameLog.h"
#include "Net/NetServer.h"
#include "TextFormat.h"
#include "Tools.h"
#include "data/LocalSettings.h"
#include "data/PlayerDataManager.h"
#include "data/PublicDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/ui/ControlSlider.h"
#include "platform/GameSdk.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "view/login/EntryCommon.h"
#include "view/login/LoginScene.h"
#include "view/login/LoginView.h"
#include "view/main/HomeView.h"

// Static, so the levels outlive any one instance of the view. The separate flags are needed
// because 0 is also a level a slider can really have, so it cannot stand for "not remembered yet".
int CSetting::s_musicValue = 0;
int CSetting::s_effectValue = 0;
bool CSetting::s_musicRemembered = false;
bool CSetting::s_effectRemembered = false;

namespace {
constexpr float kPanelWidth = 610;
constexpr float kPanelHeight = 310;
// The rows' parts from the left of the panel: the name, the slider (its left end), the mute box.
constexpr float kNameX = 45;
constexpr float kSliderLeft = 150;
constexpr float kBoxX = 490;

// Rounds to the nearest whole number instead of cutting off: a slider at 69.6 is stored as 70, not
// 69.
int sliderInt(engine::ControlSlider* slider) { return static_cast<int>(std::lround(slider->getValue())); }

// Walks the tree depth first and includes the starting node itself. The dynamic_cast picks out the
// nodes that also take touches; the others are passed over, but their children are still searched.
void collectTouchDelegates(engine::Node* node, std::vector<engine::TouchDelegate*>& out) {
    if (engine::TouchDelegate* delegate = dynamic_cast<engine::TouchDelegate*>(node)) out.push_back(delegate);
    for (engine::Node* child : node->getChildren()) collectTouchDelegates(child, out);
}
}  // namespace

void CSetting::resetRemembered() {
    s_musicValue = s_effectValue = 0;
    s_musicRemembered = s_effectRemembered = false;
}

CSetting::CSetting() : CHubView(kSettingView) {
    // The switch is reported after the user centre was opened from here.
    CGameSdk::getHinstance()->setSwitchAccountCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CSetting::onSwitchAccount)));
}

CSetting::~CSetting() {
    // The instance pointer is read directly and tested, so this also works when there is no SDK
    // object. The callback is cleared only if it still targets this view; one registered since by
    // another object stays in place.
    if (CGameSdk* sdk = CGameSdk::m_this) {
        if (sdk->getSwitchAccountCallback() != nullptr &&
            sdk->getSwitchAccountCallback()->getTargetCallback() == this)
            sdk->setSwitchAccountCallback(nullptr);
    }
}

void CSetting::onSetUp() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::Node* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) addChild(bg);

    engine::Scale9Sprite* panel = CTools::createScale9("dakuangkuangbeijing.png");
    panel->setContentSize(engine::Size(kPanelWidth, kPanelHeight));
    // Left of the navigation bar, under the header.
    panel->setPosition((win.width - 110) / 2, win.height / 2 - 30);
    addChild(panel, 1);
    if (engine::Scale9Sprite* inner = CTools::createScale9("dikuang.png")) {
        inner->setContentSize(engine::Size(kPanelWidth - 40, kPanelHeight - 90));
        inner->setPosition(kPanelWidth / 2, kPanelHeight / 2);
        panel->addChild(inner, 0);
    }
    for (float x : {0.f, kPanelWidth}) {
        if (engine::Sprite* stud = CTools::createSprite("xiaokouzi.png")) {
            stud->setScale(0.6f);
            stud->setPosition(x < kPanelWidth / 2 ? 34 : kPanelWidth - 34, kPanelHeight - 34);
            panel->addChild(stud, 1);
        }
    }

    const float middle = kPanelHeight / 2;
    struct Row {
        const char* picture;
        const char* fill;
        float y;
        float boxDy;
        engine::ControlSlider** slider;
        GUICheckBox** box;
        engine::SEL_CallFuncN onBox;
        engine::Control::Handler onSlider;
    };
    // Each row carries the addresses of the members it fills, so one loop builds both. With a
    // panel height of 310 the middle is 155: the music row lies at 195 with its box at 200, the
    // effect row at 115 with its box at 110.
    const Row rows[] = {
        {"yinyue.png", "yinyuetiao.png", middle + 40, 5, &m_musicSlider, &m_musicBox,
         ENGINE_CALLFUNC_N(CSetting::onMusicCheckBox), ENGINE_CONTROL_SELECTOR(CSetting::musicValueChanged)},
        {"yinxiao.png", "yinxiaotiao.png", middle - 40, -5, &m_effectSlider, &m_effectBox,
         ENGINE_CALLFUNC_N(CSetting::onEffectCheckBox),
         ENGINE_CONTROL_SELECTOR(CSetting::effectValueChanged)},
    };
    for (const Row& row : rows) {
        if (engine::Sprite* name = CTools::createSprite(row.picture)) {
            name->setPosition(kNameX + name->getContentSize().width / 2, row.y);
            panel->addChild(name, 2);
        }
        // A slider that cannot be created is stored as null and its row goes without one. That is
        // why the handlers and onEnterView test the slider pointers before use.
        engine::ControlSlider* slider = engine::ControlSlider::create("cao.png", row.fill, "yinyueanniu.png");
        if (slider != nullptr) {
            slider->setMinimumValue(0);
            slider->setMaximumValue(kSliderMax);
            // Only a starting position, which onEnterView replaces with the stored level. It is
            // set before the handler is attached, so building the view changes no volume and saves
            // nothing.
            slider->setValue(kSliderInitial);
            // The slider is placed by its centre, so half its width is added to bring its left end
            // to kSliderLeft: a slider 300 wide is centred at 300.
            slider->setPosition(kSliderLeft + slider->getContentSize().width / 2, row.y);
            slider->addTargetWithActionForControlEvents(this, row.onSlider, engine::Control::VALUE_CHANGED);
            panel->addChild(slider, 2);
        }
        *row.slider = slider;
        GUICheckBox* box = GUICheckBox::create("checkbox1.png", "checkbox2.png");
        box->setPosition(kBoxX, row.y + row.boxDy);
        box->setCallback(engine::CallFuncN::create(this, row.onBox));
        panel->addChild(box, 2);
        *row.box = box;
        GUILabelFont* label = GUILabelFont::create(tableString("guanbi"), "", 24);
        label->setColor(engine::Color3B(255, 255, 255));
        label->setAnchorPoint(engine::Vec2(0, 0.5f));
        label->setPosition(box->getPositionX() + 30, row.y + row.boxDy);
        panel->addChild(label, 2);
    }

    m_userCenter =
        GUIButton::create("red_normal.png", "red_down.png", "yonghuzhongxin.png", "yonghuzhongxin.png");
    m_userCenter->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CSetting::onLogoff)));
    m_userCenter->setPosition(win.width / 2 - 50, 100);
    addChild(m_userCenter, 2);
}

// Needs onSetUp to have run, as the mute boxes are used without a null test. A muted sound is
// shown as a disabled slider at 0, while its stored level stays as it was.
void CSetting::onEnterView() {
    const bool musicClosed = settings::isMusicClosed();
    const bool effectClosed = settings::isEffectClosed();
    m_applying = true;
    if (m_musicSlider != nullptr) {
        m_musicSlider->setValue(musicClosed ? 0.f : static_cast<float>(settings::getMusicValue()));
        m_musicSlider->setEnabled(!musicClosed);
    }
    if (m_effectSlider != nullptr) {
        m_effectSlider->setValue(effectClosed ? 0.f : static_cast<float>(settings::getEffectValue()));
        m_effectSlider->setEnabled(!effectClosed);
    }
    m_applying = false;
    m_musicBox->setChecked(musicClosed);
    m_effectBox->setChecked(effectClosed);
    // The volumes are also set straight from the settings, so they do not depend on the sliders
    // existing or on a slider reporting a change.
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->setBackgroundMusicVolume(settings::musicVolume());
    audio->setEffectsVolume(settings::effectVolume());
}

// Turns the slider's 0 to 100 into the engine's 0 to 1: a value of 45 gives a volume of 0.45. The
// volume follows each change, but saving has further conditions.
void CSetting::applySliderValue(engine::ControlSlider* slider, bool music) {
    const float volume = slider->getValue() / kSliderMax;
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    if (music)
        audio->setBackgroundMusicVolume(volume);
    else
        audio->setEffectsVolume(volume);
    // Comes after the volume is set, so a move made by the view is still heard but never reaches
    // the settings.
    if (m_applying) return;
    if (music && !settings::isMusicClosed()) {
        settings::setMusicValue(sliderInt(slider));
        settings::flush();
    } else if (!music && !settings::isEffectClosed()) {
        settings::setEffectValue(sliderInt(slider));
        settings::flush();
    }
}

void CSetting::musicValueChanged(engine::Ref*, engine::Control::EventType) {
    if (m_musicSlider != nullptr) applySliderValue(m_musicSlider, true);
}

void CSetting::effectValueChanged(engine::Ref*, engine::Control::EventType) {
    if (m_effectSlider != nullptr) applySliderValue(m_effectSlider, false);
}

// Example: with the slider at 70, ticking the box keeps 70 in s_musicValue, moves the slider to 0
// and saves the level 70 with the mute flag on. Clearing the box again moves the slider back to 70
// and saves 70 with the flag off.
void CSetting::onMusicCheckBox(engine::Node*) {
    if (m_musicSlider == nullptr) return;
    if (!s_musicRemembered) {
        s_musicRemembered = true;
        s_musicValue = sliderInt(m_musicSlider);
    }
    const bool muted = m_musicBox->isChecked();
    m_musicSlider->setEnabled(!muted);
    // Moving the slider here is not the player's: it stores nothing by itself.
    m_applying = true;
    if (muted) {
        // The level has to be read before the slider is moved, or the 0 set on the next line would
        // be remembered instead.
        s_musicValue = sliderInt(m_musicSlider);
        m_musicSlider->setValue(0);
    } else {
        m_musicSlider->setValue(static_cast<float>(s_musicValue));
    }
    m_applying = false;
    // The remembered level is saved, not the slider's reading, which is 0 while muted. Level and
    // flag are both written before the one flush.
    settings::setMusicValue(s_musicValue);
    settings::setMusicClosed(muted);
    settings::flush();
}

// Works as onMusicCheckBox does, but with its own remembered level and flag, so muting one sound
// leaves the other alone.
void CSetting::onEffectCheckBox(engine::Node*) {
    if (m_effectSlider == nullptr) return;
    if (!s_effectRemembered) {
        s_effectRemembered = true;
        s_effectValue = sliderInt(m_effectSlider);
    }
    const bool muted = m_effectBox->isChecked();
    m_effectSlider->setEnabled(!muted);
    // Moving the slider here is not the player's: it stores nothing by itself.
    m_applying = true;
    if (muted) {
        s_effectValue = sliderInt(m_effectSlider);
        m_effectSlider->setValue(0);
    } else {
        m_effectSlider->setValue(static_cast<float>(s_effectValue));
    }
    m_applying = false;
    settings::setEffectValue(s_effectValue);
    settings::setEffectClosed(muted);
    settings::flush();
}

void CSetting::onLogoff(engine::Node*) { CGameSdk::getHinstance()->showUserCenter(); }

void CSetting::onSwitchAccount(engine::Node*) {
    // Set now rather than in _delayToLogin, so that the mark is already there when that step
    // closes the connection.
    CPublicDataManager::getHinstance()->setExpectedDisconnect(true);
    engine::Director::getInstance()->getScheduler()->scheduleOnce(ENGINE_SCHEDULE(CSetting::_delayToLogin),
                                                                  this, kSwitchDelaySeconds);
}

// The delegates are gathered first and removed afterwards, so the walk over the tree is finished
// before the dispatcher is changed.
void CSetting::removeOwnTouchDelegates() {
    std::vector<engine::TouchDelegate*> own;
    collectTouchDelegates(this, own);
    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    for (engine::TouchDelegate* delegate : own) touches->removeDelegate(delegate);
}

// The connection is closed before the player data is cleared, and this view's controls stop taking
// touches before the login scene replaces the current one.
void CSetting::_delayToLogin(float) {
    CGameLog("switch account: back to login");
    NetServer::Close();
    if (CHomeView* home = CHomeView::m_this) home->clearNewMsgState();
    CPlayerDataManager::getHinstance()->clearCurrentPlayerData();
    // Only this view's controls: the tutorial's touch gate and the dialogs of other screens keep theirs.
    removeOwnTouchDelegates();
    CLoginScene* scene = CLoginScene::getHinstance();
    scene->setDefaultView(scene);
    scene->runWithView(CLoginView::getHinstance());
    engine::Director::getInstance()->replaceScene(scene);
}
