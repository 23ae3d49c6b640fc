#pragma once
// The reference scene of the render layer: sprites from files and from a sheet, grey mode,
// mirrored and nested transforms, a nine-slice panel, labels (wrapped and aligned), a
// character-atlas label, a progress bar, a clipped area, a button, a slider, a table view, an
// armature and primitives. Used by the render tests, the frame-time benchmark and the window demo.

#include <string>
#include <vector>

#include "TestAssets.h"
#include "engine/base/Geometry.h"
#include "engine/ui/TableView.h"

namespace engine {
class Armature;
class ControlButton;
class ControlSlider;
class LabelTTF;
class Scene;
}  // namespace engine

namespace rendertest {

// Writes every picture, sheet and armature file of the scene into `folder` (ending in "/").
bool writeSceneAssets(const std::string& folder);

// A point of the frame (design coordinates, y up) and the colour expected there.
struct Probe {
    const char* what;
    engine::Vec2 at;
    Rgba expect;
};

class TestScene : public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    // Assets must be on the search paths. Builds the scene (not yet run).
    TestScene();
    ~TestScene() override;

    engine::Scene* scene() const { return m_scene; }
    const std::vector<Probe>& probes() const { return m_probes; }

    // Where to tap.
    engine::Vec2 buttonCentre() const { return m_buttonCentre; }
    engine::Vec2 sliderPoint(float fraction) const;
    engine::Vec2 tableCellPoint(int visibleRow) const;

    int buttonClicks = 0;
    std::vector<float> sliderValues;
    std::vector<long> touchedCells;
    std::vector<int> cellsMade;

    engine::ControlButton* button = nullptr;
    engine::ControlSlider* slider = nullptr;
    engine::TableView* table = nullptr;
    engine::Armature* armature = nullptr;
    engine::LabelTTF* wrapped = nullptr;
    engine::LabelTTF* centred = nullptr;

    // TableView data source and delegate.
    engine::Size cellSizeForTable(engine::TableView*) override { return engine::Size(200, 50); }
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned int idx) override;
    unsigned int numberOfCellsInTableView(engine::TableView*) override { return cellCount; }
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;

    unsigned int cellCount = 10;
    static Rgba cellColour(long idx);

private:
    engine::Scene* m_scene = nullptr;  // retained
    std::vector<Probe> m_probes;
    engine::Vec2 m_buttonCentre;
};

}  // namespace rendertest
