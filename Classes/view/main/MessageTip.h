#pragma once
// The mail indicator: an envelope with the number of new mails, shown only when there is one.

#include "Singleton.h"
#include "engine/base/CallFunc.h"
#include "engine/scene/Node.h"

class GUILabelFont;
class TouchableSprite;

class CMessageTip : public engine::Node, public CSingleton<CMessageTip> {
public:
    CMessageTip();

    void setCount(int count);
    int getCount() const { return m_count; }
    // The envelope's click.
    void setCallback(engine::CallFuncN* callback);

    TouchableSprite* getEnvelope() const { return m_envelope; }
    GUILabelFont* getCountLabel() const { return m_countLabel; }

private:
    TouchableSprite* m_envelope = nullptr;  // child
    GUILabelFont* m_countLabel = nullptr;   // child
    int m_count = 0;
};
