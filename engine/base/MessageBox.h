#pragma once
// The engine message box. Every box is recorded (tests read the list); a window backend may
// also show it through the display hook.

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct MessageBoxRecord {
    std::string text;
    std::string title;
};

void messageBox(const std::string& text, const std::string& title);
// Boxes shown since the last clear, oldest first. Main thread.
const std::vector<MessageBoxRecord>& getMessageBoxes();
void clearMessageBoxes();
// Called for every box after it is recorded (the window backend shows it). Null removes it.
void setMessageBoxHook(std::function<void(const std::string& text, const std::string& title)> hook);

}  // namespace engine
