#pragma once
// Small helpers shared by the network tests: a writer/reader pair set up like the two ends of one
// direction, and a capture of the frame library's assertion lines.

#include <string>
#include <vector>

#include "protocol/ExternalReader.h"
#include "protocol/ExternalWriter.h"
#include "protocol/FrameLog.h"
#include "deployment/Deployment.h"

namespace nettest {

struct AssertCapture {
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void line(const char* file, const char* function, int lineNo) {
        lines().push_back(std::string(file) + " function:" + function + " line:" + std::to_string(lineNo));
    }
    static void text(const char* t) { lines().push_back(std::string("Assert failed: ") + t); }

    AssertCapture() {
        lines().clear();
        netframe::setAssertLog(&line, &text);
    }
    ~AssertCapture() { netframe::setAssertLog(nullptr, nullptr); }
};

// The server's writer and the client's reader of the server-to-client direction.
inline void initServerToClient(CExternalWriter& w, CExternalReader& r) {
    w.Init(deployment::kS2CKey, 0, deployment::kS2CSerial);
    r.Init(deployment::kS2CKey, deployment::kS2CSerial, deployment::kS2CChain);
}

inline std::string frameBytes(CExternalWriter& w, int code, const std::string& body) {
    w.Write(code, body);
    return std::string(w.GetBuffer(), w.GetSize());
}

}  // namespace nettest
