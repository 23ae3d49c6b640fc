#pragma once
// What the tutorial asks of the hub's screens: it scrolls the navigation bar for its steps and, when it
// resumes part way, brings the screens into the state the step expects. The screens live above the
// tutorial in the library chain; the application installs their side (CGuideGate::setScreens).

class IGuideScreens {
public:
    virtual ~IGuideScreens() = default;

    // The main scene's content view `index` (View_Enum), when the main scene exists.
    virtual void switchHub(int index) = 0;
    // The navigation bar's content offset is (0, y); its current y; dragging it.
    virtual void moveNavBar(float y) = 0;
    virtual float navBarDistance() const = 0;
    virtual void setNavBarDrag(bool enabled) = 0;

    // The team view: member `slot` selected; the character choice opened for it; the choice's first row.
    virtual void selectTeamMember(int slot) = 0;
    virtual void openTeamChoice() = 0;
    virtual void chooseFirstListEntry() = 0;

    // The map view: city `city` entered, then its task point `point`, then the list's first task.
    virtual void enterCity(int city) = 0;
    virtual void enterTaskPoint(int point) = 0;
    virtual void chooseFirstTask() = 0;

    // The fight preparation on the stage; its item slot touched with the list's first entry chosen.
    virtual bool isPreparationShown() const = 0;
    virtual void touchPreparationSlot(int slot) = 0;
};
