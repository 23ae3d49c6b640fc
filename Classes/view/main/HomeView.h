#pragma once
// The hub's home page.

#include "Singleton.h"
#include "engine/scene/Layer.h"

class CHomeView : public engine::Layer, public CSingleton<CHomeView> {
public:
    CHomeView();
    ~CHomeView() override;
};
