#pragma once
// Layers take input: touches (one at a time through the targeted path, or all at once through the
// standard path) and the keypad. They register with the dispatchers when they enter the stage
// and unregister when they leave. A layer covers the window and is placed by its bottom-left.

#include "engine/base/Color.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Node.h"

namespace engine {

enum class TouchMode { OneByOne, AllAtOnce };

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    bool init() override;
    ~Layer() override;

    // Takes effect at once while on the stage.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return m_touchMode; }
    // Lower runs first. Changing it while registered moves the layer in the dispatcher.
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    // Targeted mode: a claimed touch is hidden from later handlers.
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    // Registration used on entering the stage; override to register differently.
    virtual void registerWithTouchDispatcher();
    virtual void unregisterWithTouchDispatcher();

    virtual void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }

    void onEnter() override;
    void onExit() override;

protected:
    Layer();
    bool m_touchEnabled = false;
    bool m_touchRegistered = false;
    TouchMode m_touchMode = TouchMode::AllAtOnce;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
    bool m_keypadEnabled = false;
    bool m_keypadRegistered = false;
};

// A layer filled with one colour (drawn as two triangles).
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);
    // A BlendMode value (0 = straight alpha).
    void setBlendMode(int mode) { m_blendMode = mode; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor() = default;
    int m_blendMode = 0;
};

}  // namespace engine
