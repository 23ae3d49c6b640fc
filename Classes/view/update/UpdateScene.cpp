/*
 * Runs the update dialogue as a loop of callbacks registered with the CResUpdate singleton.
 * checkUpdate() rereads "ver.txt" and asks the server, and the answer arrives in onHaveUpdate(),
 * onNoUpdate() or onUpdateError(). An accepted package goes through startPackage(), and
 * onUpdateEnd() then checks again, so several packages can follow one another. m_asking separates
 * the first check on the scene from those after a download has begun, and m_precheck keeps the
 * login view's check from opening a box.
 */
#include "view/update/UpdateScene.h"

#include "GameLog.h"
#include "TextFormat.h"
#include "Tools.h"
#include "VersionFile.h"
#include "data/LocalSettings.h"
#include "data/PublicDataManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/scene/Director.h"
#include "platform/JavaHelper.h"
#include "uicontroll/GUIButton.h"
#include "uicontroll/GUILabelFont.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/GUIProgressBar.h"
#include "uicontroll/ResultBox.h"
#include "update/ResUpdate.h"
#include "view/login/EntryCommon.h"

namespace {
void endApplication() { engine::Director::getInstance()->end(); }

// Strips the end only: "1.2\r\n" becomes "1.2", while leading blanks stay. The empty() test must
// come first, as back() on an empty string is undefined.
void trim(std::string& text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
}
}  // namespace

CUpdateScene::CUpdateScene() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::Node* bg = CTools::createWindowBackground("ui/jpgBackground/beijing.jpg")) addChild(bg);

    CResUpdate* update = CResUpdate::getHinstance();
    update->setHaveUpdateCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CUpdateScene::onHaveUpdate)));
    update->setNoUpdateCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CUpdateScene::onNoUpdate)));
    update->setUpdateEndCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CUpdateScene::onUpdateEnd)));
    update->setErrorCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CUpdateScene::onUpdateError)));
    update->setProgressCallback(
        engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CUpdateScene::onUpdateProgress)));

    if (engine::Scale9Sprite* panel = CTools::createScale9("dakuangkuangbeijing.png")) {
        panel->setContentSize(engine::Size(650, 250));
        panel->setPosition(win.width / 2, win.height / 2);
        addChild(panel);
    }
    GUIButton* cancel = GUIButton::create("green_normal_min.png", "green_down_min.png", "cancel_normal.png",
                                          "cancel_down.png");
    cancel->SetCallback(engine::CallFuncN::create(this, ENGINE_CALLFUNC_N(CUpdateScene::onCancelBtn)));
    // The panel is 250 high and centred, so it reaches 125 either way; the button at -60 and the
    // label at +60 both fall inside it, with the bar between them.
    cancel->setPosition(win.width / 2, win.height / 2 - 60);
    addChild(cancel);

    m_progressBar = GUIProgressBar::create("ui/loading/bar_1.png", "ui/loading/bar_0.png");
    m_progressBar->setPosition(win.width / 2, win.height / 2);
    m_progressBar->setPercentage(0);
    addChild(m_progressBar);

    m_progressLabel = GUILabelFont::create(formatFromTable("gengxinzhong", "d", 0), "", 25);
    m_progressLabel->setColor(engine::Color3B(0, 255, 0));
    m_progressLabel->setPosition(win.width / 2, win.height / 2 + 60);
    addChild(m_progressLabel);
}

CUpdateScene::~CUpdateScene() {
    // m_this is tested because the updater may not exist any more when the scene is destroyed.
    if (CResUpdate* update = CResUpdate::m_this) {
        // The call objects do not retain their target, so one left registered would call into a
        // destroyed scene.
        for (auto set : {&CResUpdate::setHaveUpdateCallback, &CResUpdate::setNoUpdateCallback,
                         &CResUpdate::setUpdateEndCallback, &CResUpdate::setErrorCallback,
                         &CResUpdate::setProgressCallback})
            (update->*set)(nullptr);
    }
}

// "12.3.4" gives "12". The results are compared as text, so "01" and "1" count as different
// majors.
std::string CUpdateScene::majorOf(const std::string& version) {
    const size_t dot = version.find('.');
    return dot == std::string::npos ? version : version.substr(0, dot);
}

bool CUpdateScene::loadVerConfig() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string folder;
    if (CPublicDataManager* data = CPublicDataManager::m_this) folder = data->getStoragePath();
    if (folder.empty()) folder = files->getWritablePath();
    std::string text;
    // Joined without a separator, so the folder has to end with one.
    const std::string local = folder + "ver.txt";
    bool found = files->isFileExist(local) && readVersionFile(local, text);
    // Also reached when the local file exists but cannot be read.
    if (!found) found = readVersionFile("ver.txt", text);
    // Nothing has been stored yet, so the members and settings keep their earlier values.
    // checkUpdate() ignores this result and asks the server all the same.
    if (!found) return false;
    trim(text);
    m_installedVersion = versionCodeOf(text);
    m_packageId = downloadedVersionTextOf(text);
    settings::setCurrentVersionCode(m_installedVersion);
    settings::setDownloadedVersionCode(m_packageId);
    settings::flush();
    CPublicDataManager::getHinstance()->setVersionCode(m_installedVersion);
    return true;
}

bool CUpdateScene::checkUpdate() {
    // Read again before every check, since an installed package may have changed the file;
    // onHaveUpdate() decides from the two values loaded here.
    loadVerConfig();
    return CResUpdate::getHinstance()->chechUpdate();
}

bool CUpdateScene::precheck() {
    // The flag covers only the duration of the call, which is enough because the check is
    // synchronous and onHaveUpdate() runs inside it.
    m_precheck = true;
    const bool found = checkUpdate();
    m_precheck = false;
    return found;
}

void CUpdateScene::onEnterTransitionDidFinish() {
    CSceneBase::onEnterTransitionDidFinish();
    // Must precede the check, whose callbacks read it. startPackage() clears it, so a scene
    // entered again needs it raised.
    m_asking = true;
    checkUpdate();
}

// The handler receives the box as its node; onUpdateResourcesSelect() and onRetry() read its tag,
// where 1 means go on. Callers ignore a null result, so without a box the flow simply waits.
GUIMessageBox* CUpdateScene::showBox(const std::string& key, bool twoButtons, engine::SEL_CallFuncN handler) {
    GUIMessageBox* box =
        twoButtons ? GUIMessageBox::createWithTwoButtons(GUIMessageBox::kDefaultPanel, uictl::kResultBoxWidth,
                                                         uictl::kResultBoxHeight)
                   : GUIMessageBox::createWithOneButton(GUIMessageBox::kDefaultPanel, uictl::kResultBoxWidth,
                                                        uictl::kResultBoxHeight);
    if (box == nullptr) return nullptr;
    box->setTitle(tableString(key));
    box->setCallBack(engine::CallFuncN::create(this, handler));
    box->show();
    return box;
}

void CUpdateScene::onHaveUpdate(engine::Node*) {
    CGameLog("onHaveUpdate,%d", m_asking ? 1 : 0);
    if (m_precheck) return;
    const std::string published = CResUpdate::getHinstance()->getAssetsManager()->getNewVersionCode();
    // Tested before m_asking, so a major change leads to the installer even in the middle of a
    // chain of packages. Installed "1.4" against published "2.0" compares "1" with "2" and stops
    // here; against "1.6" the majors match and a package is used.
    if (majorOf(m_installedVersion) != majorOf(published)) {
        showBox("xiazaiapk", true, ENGINE_CALLFUNC_N(CUpdateScene::onDownloadNewApkSelect));
        return;
    }
    if (m_asking) {
        showBox("xinshuju", true, ENGINE_CALLFUNC_N(CUpdateScene::onUpdateResourcesSelect));
        return;
    }
    // If package A leaves "ver.txt" naming B, B is not in the set and is downloaded next; if the
    // file still names A, the chain ends here.
    if (m_installedIds.count(m_packageId) != 0) {
        // This package was installed already and did not bring the published version: downloading it again
        // would not either.
        CGameLog("update stopped: package %s left version %s installed, %s is published", m_packageId.c_str(),
                 m_installedVersion.c_str(), published.c_str());
        m_gaveUp = true;
        showBox("gengxinbupipei", false, ENGINE_CALLFUNC_N(CUpdateScene::onGiveUp));
        return;
    }
    startPackage();
}

void CUpdateScene::startPackage() {
    CResUpdate* update = CResUpdate::getHinstance();
    if (!update->setPackageId(m_packageId)) {
        CGameLog("update stopped: package id %s refused", m_packageId.c_str());
        m_gaveUp = true;
        showBox("gengxinbupipei", false, ENGINE_CALLFUNC_N(CUpdateScene::onGiveUp));
        return;
    }
    // Kept apart from m_packageId, which the next loadVerConfig() overwrites.
    m_updatingId = m_packageId;
    // Cleared before the download starts, so that its callbacks take the later branches: an error
    // offers a retry, a further package needs no second question, and finding nothing new reports
    // success.
    m_asking = false;
    update->startUpdate();
}

void CUpdateScene::onUpdateResourcesSelect(engine::Node* box) {
    if (box != nullptr && box->getTag() == 1)
        startPackage();
    else
        endApplication();
}

void CUpdateScene::onDownloadNewApkSelect(engine::Node*) {
    CJavaHelper::callActivity("openUrl");
    endApplication();
}

void CUpdateScene::onUpdateProgress(engine::Node*) {
    const int percent = CResUpdate::getHinstance()->getProgress();
    m_progressBar->setPercentage(static_cast<float>(percent));
    m_progressLabel->updateData(formatFromTable("gengxinzhong", "d", percent));
}

void CUpdateScene::onUpdateEnd(engine::Node*) {
    CGameLog("update end");
    // Recorded before checkUpdate(), because that check can reach onHaveUpdate(), which looks the
    // id up in this set.
    if (!m_updatingId.empty()) m_installedIds.insert(m_updatingId);
    m_updatingId.clear();
    checkUpdate();
}

void CUpdateScene::onNoUpdate(engine::Node*) {
    // m_asking is false only once startPackage() has begun a download, so a first check that finds
    // nothing new opens no box.
    if (!m_asking) showBox("gengxinchenggong", false, ENGINE_CALLFUNC_N(CUpdateScene::onReboot));
    CGameLog("noupdate");
}

void CUpdateScene::onUpdateError(engine::Node*) {
    CGameLog("onUpdateError");
    if (m_asking) {
        // The check on this scene failed before anything was asked: back to the login screen.
        engine::Director* director = engine::Director::getInstance();
        // During precheck() another scene is running, so the first test keeps that one from being
        // popped; the second avoids popping on top of a scene change already queued.
        if (director->getRunningScene() == this && !director->hasPendingSceneChange()) director->popScene();
        return;
    }
    showBox("gengxinshibai", true, ENGINE_CALLFUNC_N(CUpdateScene::onRetry));
}

void CUpdateScene::onRetry(engine::Node* box) {
    if (box != nullptr && box->getTag() == 1)
        CResUpdate::getHinstance()->startUpdate();
    else
        endApplication();
}

void CUpdateScene::onReboot(engine::Node*) { endApplication(); }

void CUpdateScene::onCancelBtn(engine::Node*) { endApplication(); }

// Unlike the other closing handlers this returns to the scene below and the game goes on; m_gaveUp
// stays set, so shouldCheck() is false from then on.
void CUpdateScene::onGiveUp(engine::Node*) {
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene() == this) director->popScene();
}
