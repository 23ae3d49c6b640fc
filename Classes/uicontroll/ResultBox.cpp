/*
 * Builds one-button message boxes titled from the string table. Both showResultBox forms end in
 * makeResultBox, and a failed creation comes back as null before anything is set or shown.
 */
#include "uicontroll/ResultBox.h"

#include "TextFormat.h"
#include "uicontroll/GUIMessageBox.h"

namespace uictl {

GUIMessageBox* makeResultBox(const std::string& key) {
    GUIMessageBox* box =
        GUIMessageBox::createWithOneButton(GUIMessageBox::kDefaultPanel, kResultBoxWidth, kResultBoxHeight);
    if (box != nullptr) box->setTitle(tableString(key));
    return box;
}

GUIMessageBox* showResultBox(const std::string& key, engine::CallFuncN* onOk) {
    GUIMessageBox* box = makeResultBox(key);
    if (box == nullptr) return nullptr;
    if (onOk != nullptr) box->setCallBack(onOk);
    box->show(nullptr);
    return box;
}

GUIMessageBox* showResultBox(const std::string& prefix, int result, engine::CallFuncN* onOk) {
    // A negative result keeps its sign in the key: "apBuyResult" and -1 give "apBuyResult-1".
    return showResultBox(prefix + std::to_string(result), onOk);
}

}  // namespace uictl
