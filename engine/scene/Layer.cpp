#include "engine/scene/Layer.h"

#include "engine/scene/Director.h"
#include "engine/scene/RenderInterface.h"

namespace engine {

Layer::Layer() = default;
Layer::~Layer() = default;

Layer* Layer::create() {
    Layer* l = new Layer();
    l->init();
    // The caller gets no reference of its own: add the layer to a parent or retain it before the
    // pool drains.
    l->autorelease();
    return l;
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The position places the bottom-left corner, while scaling and rotation still turn about the
    // centre. A 960 x 640 layer at (0, 0) with scale 0.5 spans 240 to 720 across and 160 to 480
    // up.
    setIgnoreAnchorPointForPosition(true);
    return true;
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    if (m_touchMode == TouchMode::OneByOne)
        d->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
    else
        d->addStandardDelegate(this, m_touchPriority);
    m_touchRegistered = true;
}

void Layer::unregisterWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    m_touchRegistered = false;
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == m_touchEnabled) return;
    m_touchEnabled = enabled;
    // Off the stage the flag is enough, since onEnter registers from it.
    if (!m_running) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        unregisterWithTouchDispatcher();
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == m_touchMode) return;
    m_touchMode = mode;
    if (m_running && m_touchEnabled) {
        // Each mode has its own registration call, so a live layer has to leave and join again.
        unregisterWithTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

void Layer::setTouchPriority(int priority) {
    if (priority == m_touchPriority) return;
    m_touchPriority = priority;
    if (m_running && m_touchEnabled)
        Director::getInstance()->getTouchDispatcher()->setPriority(priority, this);
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallows == m_swallowsTouches) return;
    m_swallowsTouches = swallows;
    // The flag is handed over at registration, so a live targeted layer must register again. In
    // the other mode it is just stored.
    if (m_running && m_touchEnabled && m_touchMode == TouchMode::OneByOne) {
        unregisterWithTouchDispatcher();
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == m_keypadEnabled) return;
    m_keypadEnabled = enabled;
    if (!m_running) return;
    KeypadDispatcher* k = Director::getInstance()->getKeypadDispatcher();
    if (enabled)
        k->addDelegate(this);
    else
        k->removeDelegate(this);
    // onExit goes by this record of what was done when it removes the delegate.
    m_keypadRegistered = enabled;
}

void Layer::onEnter() {
    // Registered before the children, so that at equal priority children (registered later) go first.
    if (m_touchEnabled) registerWithTouchDispatcher();
    if (m_keypadEnabled) {
        Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
        m_keypadRegistered = true;
    }
    Node::onEnter();
}

void Layer::onExit() {
    // Input is cut off before the node and its children are told to exit.
    if (m_touchEnabled) unregisterWithTouchDispatcher();
    if (m_keypadRegistered) {
        Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
        m_keypadRegistered = false;
    }
    Node::onExit();
}

// --- LayerColor ---
LayerColor* LayerColor::create() {
    LayerColor* l = new LayerColor();
    // Alpha 0 makes draw return early, so nothing shows until the opacity is raised.
    l->initWithColor(Color4B(0, 0, 0, 0));
    l->autorelease();
    return l;
}

LayerColor* LayerColor::create(const Color4B& color) {
    LayerColor* l = new LayerColor();
    l->initWithColor(color);
    l->autorelease();
    return l;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* l = new LayerColor();
    l->initWithColor(color, width, height);
    l->autorelease();
    return l;
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Must come before setContentSize, because it sets the size to the whole window.
    Layer::init();
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, m_contentSize.height)); }
void LayerColor::changeHeight(float height) { setContentSize(Size(m_contentSize.width, height)); }
void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const Color3B c = getDisplayedColor();
    const Color4B color(c, getDisplayedOpacity());
    // The opacity includes the parents' where they cascade, so a faded-out parent skips this
    // drawing too.
    if (color.a == 0) return;
    const float w = m_contentSize.width, h = m_contentSize.height;
    Vertex v[4];
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        v[i].position = nodeToWorld.apply(corners[i]);
        v[i].color = color;
    }
    // Corners run bottom-left, bottom-right, top-left, top-right. The two triangles share the
    // diagonal 1-2 and both wind counter-clockwise.
    static const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    DrawState state;
    // Values other than 0 are cast unchecked, so they must be valid BlendMode values.
    state.blend = m_blendMode == 0 ? BlendMode::Alpha : static_cast<BlendMode>(m_blendMode);
    renderer.drawTriangles(nullptr, v, 4, indices, 6, state);
}

}  // namespace engine
