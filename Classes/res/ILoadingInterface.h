#pragma once
#include <string>

// A configuration loader the loading scene queues: it is given its file, then asked to load it once.
class ILoadingInterface {
public:
    virtual void setLoadingFile(const std::string& path) { m_loadingFile = path; }
    virtual void Loading() = 0;
    virtual ~ILoadingInterface() = default;

    const std::string& getLoadingFile() const { return m_loadingFile; }

protected:
    std::string m_loadingFile;
};
