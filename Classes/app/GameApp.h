#pragma once
// The application object: made once, when the host first gives the core a drawing surface. Its launch
// sets up decoding, the display, the data folder and search paths, drops an obsolete downloaded patch,
// creates the public data and runs the loading scene. The host drives frames afterwards (the director's
// run loop, or stepFrame when headless) and reports background and foreground.

#include <string>

class CGameApp {
public:
    // The folder downloaded updates go to when the device has external storage.
    static constexpr const char* kExternalDataFolder = "/.zqvGameqdz/";

    CGameApp();
    // Ends the sound engine, then shuts the message library down.
    virtual ~CGameApp();
    CGameApp(const CGameApp&) = delete;
    CGameApp& operator=(const CGameApp&) = delete;

    // The single application (null before the first surface).
    static CGameApp* getInstance();

    // The start-up sequence, once. Returns true.
    virtual bool applicationDidFinishLaunching();
    virtual void applicationDidEnterBackground();
    virtual void applicationWillEnterForeground();

    // A newer installed package makes the downloaded data obsolete: it is deleted (the settings and the
    // log are never part of it).
    void checkNeedDeletePatch();

    // The folder downloads go to, ending in "/".
    const std::string& getDataFolder() const { return m_dataFolder; }
    // "ver.txt" of the installed package as the file loader returned it.
    const std::string& getPackagedVersion() const { return m_packagedVersion; }

    // Tests build and drop several applications in one process; the message library can only be shut
    // down once, at the very end.
    static void setShutdownLibrariesOnDestroy(bool on);

private:
    std::string m_dataFolder;
    std::string m_packagedVersion;
    bool m_launched = false;
};
