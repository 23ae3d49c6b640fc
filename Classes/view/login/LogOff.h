#pragma once
// The way back to the login screen from anywhere (the hub, a battle, role creation): the connection
// closed without a word, the awaited answers and the busy indicator gone, the home view's mail state and
// the player data cleared, and the login scene alone on the stage with the login view. The OK of the
// lost-connection box and of the kick box outside the login screen both lead here.

namespace entry {
void logOffToLogin();
}  // namespace entry
