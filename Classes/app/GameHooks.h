#pragma once
// Wires the connection layer to the game's own screens: its "lianjieshibai" boxes are real message
// boxes, a failed connection hides the busy indicator, and whether a close was expected comes from the
// public data, the log-off leads back to the login screen, and the guide goes with a lost connection.

void installGameHooks();
