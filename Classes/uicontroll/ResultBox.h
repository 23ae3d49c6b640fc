#pragma once
// The server's result box: a one-button message box from the standard panel at 550 x 350, titled with
// a string-table text, shown on the running scene.
//
//   showResultBox("jinhuajieguo", msg.result());   // the text of "jinhuajieguo3"
//   showResultBox("lianjieshibai");

#include <string>

#include "engine/base/CallFunc.h"

class GUIMessageBox;

namespace uictl {
constexpr float kResultBoxWidth = 550;
constexpr float kResultBoxHeight = 350;

// The box titled with the text of `key`; `onOk` (retained, may be null) runs when its button is pressed.
// Null when the box cannot be made.
GUIMessageBox* showResultBox(const std::string& key, engine::CallFuncN* onOk = nullptr);
// The same with the key `prefix` followed by `result` ("apBuyResult" and 3 give "apBuyResult3").
GUIMessageBox* showResultBox(const std::string& prefix, int result, engine::CallFuncN* onOk = nullptr);
// Made but not shown (for callers that place it themselves).
GUIMessageBox* makeResultBox(const std::string& key);
}  // namespace uictl
