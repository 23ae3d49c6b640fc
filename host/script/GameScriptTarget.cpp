/*
 * Lets a script drive the running client by looking up labels and pictures, injecting input and
 * stepping the app. Each input method first calls ready(), which refuses once the app has
 * finished, and steps at least one frame after injecting, so the next command sees a game that has
 * had time to react. Saved screenshots are also gathered in m_sheet, which writeContactSheet()
 * writes at the end.
 */
#include "GameScriptTarget.h"

#include "SceneQuery.h"
#include "engine/base/Log.h"
#include "engine/input/IMEDispatcher.h"
#include "engine/scene/Director.h"

namespace testsupport {

namespace {
std::string someLabels() {
    std::vector<std::string> texts = shownLabelTexts();
    std::string out;
    // Lists at most twelve texts, so the error for a label that was not found stays readable.
    for (size_t i = 0; i < texts.size() && i < 12; ++i) out += (i ? ", \"" : "\"") + texts[i] + "\"";
    return out.empty() ? "no labels shown" : "shown: " + out;
}
}  // namespace

GameScriptTarget::GameScriptTarget(host::desktop::ClientApp& app, std::string screenshotFolder)
    : m_app(app), m_shots(std::move(screenshotFolder)) {}

bool GameScriptTarget::ready(std::string& error) {
    if (m_app.finished()) {
        error = m_app.frameLimitReached() ? "the frame limit was reached" : "the game has ended";
        return false;
    }
    return true;
}

void GameScriptTarget::step(long frames) { m_app.step(frames); }
bool GameScriptTarget::hasLabel(const std::string& text) { return findLabel(text) != nullptr; }
bool GameScriptTarget::hasPicture(const std::string& name) { return findPicture(name) != nullptr; }
bool GameScriptTarget::logContains(const std::string& text) { return m_app.logContains(text); }

bool GameScriptTarget::tapLabel(const std::string& text, std::string& error) {
    if (!ready(error)) return false;
    engine::Node* n = findLabel(text);
    if (!n) {
        error = "no label \"" + text + "\" (" + someLabels() + ")";
        return false;
    }
    injectTap(centreOf(n));
    m_app.step(1);
    return true;
}

bool GameScriptTarget::tapPicture(const std::string& name, std::string& error) {
    if (!ready(error)) return false;
    engine::Node* n = findPicture(name);
    if (!n) {
        error = "no picture \"" + name + "\" shown";
        return false;
    }
    injectTap(centreOf(n));
    m_app.step(1);
    return true;
}

bool GameScriptTarget::tapAt(float x, float y, std::string& error) {
    if (!ready(error)) return false;
    injectTap(engine::Vec2(x, y));
    m_app.step(1);
    return true;
}

bool GameScriptTarget::drag(float x1, float y1, float x2, float y2, long frames, std::string& error) {
    if (!ready(error)) return false;
    if (frames < 1) {
        error = "a drag needs at least one frame";
        return false;
    }
    // Every drag gets a new touch id, counted across all targets in the process, so two drags are
    // not taken for one touch.
    static int nextId = 5000;
    const int id = nextId++;
    engine::Director* d = engine::Director::getInstance();
    d->injectTouchBegan(id, engine::Vec2(x1, y1));
    m_app.step(1);
    for (long i = 1; i <= frames; ++i) {
        // Runs from 1/frames to exactly 1, so the last move lands on the end point: x from 100 to
        // 200 in 4 frames gives 125, 150, 175, 200. With the steps for press and release, a drag
        // takes frames + 2 steps.
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        d->injectTouchMoved(id, engine::Vec2(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t));
        m_app.step(1);
    }
    d->injectTouchEnded(id, engine::Vec2(x2, y2));
    m_app.step(1);
    return true;
}

bool GameScriptTarget::type(const std::string& text, std::string& error) {
    if (!ready(error)) return false;
    // Checked before injecting, so a script that has not opened a text field fails here with a
    // reason.
    if (!engine::IMEDispatcher::getInstance()->getAttached()) {
        error = "no text field is attached";
        return false;
    }
    engine::Director::getInstance()->injectText(text);
    m_app.step(1);
    return true;
}

bool GameScriptTarget::back(std::string& error) {
    if (!ready(error)) return false;
    engine::Director::getInstance()->injectBackKey();
    m_app.step(1);
    return true;
}

bool GameScriptTarget::screenshot(const std::string& name, std::string& error) {
    if (m_shots.empty()) {
        // A skipped screenshot counts as success, so the same script also plays without a folder.
        engine::log("script: screenshot %s skipped (no screenshot folder)", name.c_str());
        return true;
    }
    const std::string path = m_shots + "/" + name + ".png";
    if (!m_app.saveScreenshot(path)) {
        error = "cannot save " + path;
        return false;
    }
    engine::RawImage frame;
    // If the frame cannot be read back, the command still succeeds, as the file is saved; only the
    // contact sheet lacks the picture.
    if (m_app.readFrame(frame)) m_sheet.add(name, frame);
    return true;
}

bool GameScriptTarget::writeContactSheet(std::string& error) const {
    // Having nothing to write is a success, so the caller need not check for a folder first.
    if (m_shots.empty() || m_sheet.size() == 0) return true;
    const std::string path = m_shots + "/" + kContactSheet + ".png";
    if (!m_sheet.write(path)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool GameScriptTarget::setScanCode(const std::string& code, std::string&) {
    m_app.host().setScanCode(code);
    return true;
}

}  // namespace testsupport
