/*
 * Feeds keys, typed text and audio calls into the engine and checks who received them. Keys and
 * text are injected through the director and looked at after a step, when the layers on the stage
 * or the attached text field have had them. Attaching, detaching and the audio calls are checked
 * without stepping. Receivers write down what reaches them, in order, and the tests compare whole
 * lists, so an extra call fails as surely as a missing one.
 */
#include "EngineFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/IMEDispatcher.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;
using enginetest::EngineTest;

namespace {
// One list for all layers, so that it shows which layers were reached and in what order. Cleared
// before each keypad test and between the phases of one.
std::vector<std::string> g_keys;

struct KeyLayer : Layer {
    static KeyLayer* create(const std::string& name) {
        auto* l = new KeyLayer();
        l->init();
        l->autorelease();
        l->name = name;
        // Asks for keys before the layer is on any stage. That alone delivers nothing; the layer
        // must also belong to the running scene.
        l->setKeypadEnabled(true);
        return l;
    }
    void keyBackClicked() override {
        g_keys.push_back(name + ":back");
        // Calls a copy of the handler, so the code being run stays alive even if the handler
        // replaces onBack or gets the layer destroyed. An empty onBack is skipped.
        if (auto f = onBack) f();
    }
    void keyMenuClicked() override { g_keys.push_back(name + ":menu"); }
    std::string name;
    std::function<void()> onBack;
};

class KeypadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_keys.clear();
    }
};
}  // namespace

TEST_F(KeypadTest, BackAndMenuReachLayersOnTheStageOnly) {
    Scene* scene = Scene::create();
    KeyLayer* a = KeyLayer::create("a");
    KeyLayer* b = KeyLayer::create("b");
    // Frames pass before `b` gets a parent, and each drains the pool; this reference keeps it
    // alive until the release at the end.
    b->retain();  // added later
    scene->addChild(a);
    director()->runWithScene(scene);
    step();
    director()->injectBackKey();
    director()->injectMenuKey();
    step();
    // `b` has the keypad enabled too but belongs to no scene, so it hears neither key.
    EXPECT_EQ(g_keys, (std::vector<std::string>{"a:back", "a:menu"}));
    g_keys.clear();

    // Changes made while the key is dispatched apply after it.
    a->onBack = [&] {
        // Runs in the middle of dispatching the key. The key on its way must not reach the newly
        // added `b`; from the next key on, `b` answers and `a` is silent.
        scene->addChild(b);
        a->setKeypadEnabled(false);
    };
    director()->injectBackKey();
    step();
    EXPECT_EQ(g_keys, (std::vector<std::string>{"a:back"}));
    g_keys.clear();
    director()->injectBackKey();
    step();
    EXPECT_EQ(g_keys, (std::vector<std::string>{"b:back"}));
    g_keys.clear();
    // `b` is still alive and enabled here; being off the stage is enough to stop its keys.
    scene->removeChild(b);
    director()->injectBackKey();
    step();
    EXPECT_TRUE(g_keys.empty());
    b->release();
}

namespace {
// A text receiver that keeps its text and logs its notices. allowAttach lets a test make the field
// refuse the keyboard.
struct Field : IMEDelegate {
    explicit Field(std::string n) : name(std::move(n)) {}
    bool canAttachIME() override { return allowAttach; }
    void didAttachIME() override { events.push_back("attached"); }
    void didDetachIME() override { events.push_back("detached"); }
    void insertText(const std::string& t) override { text += t; }
    void deleteBackward() override {
        // pop_back on an empty string is undefined, so deleting with nothing typed is ignored.
        if (!text.empty()) text.pop_back();
    }
    void keyboardShown() override { events.push_back("shown"); }
    void keyboardHidden() override { events.push_back("hidden"); }
    std::string name, text;
    bool allowAttach = true;
    std::vector<std::string> events;
};
using IMETest = EngineTest;
}  // namespace

TEST_F(IMETest, OneAttachedFieldGetsTheTyping) {
    std::vector<bool> keyboard;
    IMEDispatcher::getInstance()->setKeyboardHook([&](bool show) { keyboard.push_back(show); });
    Field a("a"), b("b");
    EXPECT_TRUE(a.attachIME());
    director()->injectText("ab");
    director()->injectText("c");
    director()->injectDeleteBackward();
    step();
    // Injected input is handled in order within one step: "ab", then "c" makes "abc", then the
    // delete leaves "ab".
    EXPECT_EQ(a.text, "ab");
    EXPECT_EQ(a.events, (std::vector<std::string>{"attached", "shown"}));
    // Keyboard notices go to fields that are not attached as well; the attach notice goes to `a`
    // alone.
    EXPECT_EQ(b.events, (std::vector<std::string>{"shown"}));

    // Attaching another detaches the first; the keyboard stays up.
    EXPECT_TRUE(b.attachIME());
    director()->injectText("x");
    step();
    EXPECT_EQ(a.text, "ab");
    EXPECT_EQ(b.text, "x");
    EXPECT_EQ(a.events.back(), "detached");
    EXPECT_TRUE(b.isAttachedIME());

    b.allowAttach = true;
    // A field that refuses must not cost the current one its place: the attempt fails and `b`
    // stays attached.
    a.allowAttach = false;
    EXPECT_FALSE(a.attachIME());
    EXPECT_TRUE(b.isAttachedIME());

    EXPECT_TRUE(b.detachIME());
    // Detaching a second time finds nothing to detach and says so.
    EXPECT_FALSE(b.detachIME());
    // With no field attached the text has no receiver and is dropped.
    director()->injectText("lost");
    step();
    EXPECT_EQ(b.text, "x");
    EXPECT_EQ(b.events.back(), "hidden");
    // One show and one hide for the whole test: moving from `a` to `b` did not touch the keyboard.
    EXPECT_EQ(keyboard, (std::vector<bool>{true, false}));
    // The hook refers to the local `keyboard`, so it comes off before that goes out of scope.
    IMEDispatcher::getInstance()->setKeyboardHook(nullptr);
}

TEST_F(IMETest, DestroyedWhileAttachedClosesTheKeyboard) {
    Field watcher("w");
    {
        Field gone("g");
        // The field leaves scope while attached, without detachIME. Its destruction has to clear
        // the attached pointer and close the keyboard, which the surviving watcher sees as
        // "hidden".
        gone.attachIME();
    }
    EXPECT_EQ(IMEDispatcher::getInstance()->getAttached(), nullptr);
    EXPECT_FALSE(IMEDispatcher::getInstance()->isKeyboardShown());
    EXPECT_EQ(watcher.events, (std::vector<std::string>{"shown", "hidden"}));
    director()->injectText("no crash");
    step();
}

using AudioTest = EngineTest;

TEST_F(AudioTest, NullDeviceRecordsEveryCall) {
    AudioEngine* audio = AudioEngine::getInstance();
    // A null device selects the recording one, so nothing is really played.
    audio->setDevice(nullptr);
    NullAudioDevice* dev = audio->getNullDevice();
    ASSERT_NE(dev, nullptr);
    audio->preloadBackgroundMusic("mainScene");
    audio->playBackgroundMusic("mainScene", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    audio->setBackgroundMusicVolume(1.5f);
    // Volume is limited to the top of its range: 1.5 comes back as 1.
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.f);
    unsigned int id = audio->playEffect("sound/hit.ogg");
    audio->stopEffect(id);
    audio->end();
    std::vector<std::string> ops;
    // Only commands are logged. The questions about playing state and volume asked above leave no
    // entry, which gives eight operations. Index 1 is therefore the play call and index 6 the
    // stopEffect checked below.
    for (const auto& c : dev->calls()) ops.push_back(c.op);
    EXPECT_EQ(ops, (std::vector<std::string>{"preloadBackgroundMusic", "playBackgroundMusic",
                                             "pauseBackgroundMusic", "resumeBackgroundMusic",
                                             "setBackgroundMusicVolume", "playEffect", "stopEffect", "end"}));
    EXPECT_TRUE(dev->calls()[1].loop);
    EXPECT_EQ(dev->calls()[1].path, "mainScene");
    EXPECT_EQ(dev->calls()[6].id, id);
    // The music had been resumed and was playing, so it is end() that stopped it.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}
