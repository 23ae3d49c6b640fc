#pragma once
// The selection dialog is shared by many screens and holds their callbacks: a screen that leaves lets go of
// the ones that call it, and only those, so a screen that already installed its own keeps them.

namespace engine {
class Ref;
}

void releaseSelectCallbacks(engine::Ref* owner);
