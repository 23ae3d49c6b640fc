#pragma once
// The hub's side of the tutorial: the navigation bar and the screens the tutorial drives when it
// resumes part way (the application installs it in the gate).

class IGuideScreens;

// The one instance, for CGuideGate::setScreens.
IGuideScreens* hubGuideScreens();
