/*
 * Records message boxes, logs them and passes them to an optional display hook, in that order, so
 * a hook that reads the list already finds its own box there.
 */
#include "engine/base/MessageBox.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
// A function-local static is built on first use, so callers need not care about initialization
// order.
std::vector<MessageBoxRecord>& records() {
    static std::vector<MessageBoxRecord> list;
    return list;
}
std::function<void(const std::string&, const std::string&)>& hook() {
    static std::function<void(const std::string&, const std::string&)> h;
    return h;
}
}  // namespace

void messageBox(const std::string& text, const std::string& title) {
    records().push_back({text, title});
    log("message box: %s: %s", title.c_str(), text.c_str());
    if (hook()) hook()(text, title);
}

const std::vector<MessageBoxRecord>& getMessageBoxes() { return records(); }
void clearMessageBoxes() { records().clear(); }
void setMessageBoxHook(std::function<void(const std::string&, const std::string&)> h) {
    hook() = std::move(h);
}

}  // namespace engine
