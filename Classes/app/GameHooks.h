#pragma once
// Wires the connection layer to the game's own screens: its "lianjieshibai" boxes are real message
// boxes, a failed connection hides the busy indicator, and whether a close was expected comes from the
// public data. The guide goes with a lost connection. Slots that belong to screens not built here (the
// settings' log-off) are left to those screens.

void installGameHooks();
