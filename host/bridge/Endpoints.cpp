/*
 * Asks the host's static methods for each setting and substitutes the deployment constant when a
 * call yields no value.
 */
#include "host/bridge/Endpoints.h"

#include "deployment/Deployment.h"
#include "host/bridge/HostMethods.h"

namespace host {

std::string gateAddress() {
    return callStaticString(kDevSettingsClass, "gateAddress", "()Ljava/lang/String;")
        .value_or(deployment::kGlobalServerIp);
}

std::uint16_t gatePort() {
    auto port = callStaticInt(kDevSettingsClass, "gatePort", "()I");
    // Checked before the narrowing cast, which would turn 70000 into 4464.
    if (!port || *port <= 0 || *port > 65535) return deployment::kGatePort;
    return static_cast<std::uint16_t>(*port);
}

std::string updateUrl() {
    std::string url = callStaticString(kDevSettingsClass, "updateUrl", "()Ljava/lang/String;")
                          .value_or(deployment::kUpdateUrl);
    // Tested first because back() needs a non-empty string.
    if (url.empty()) return deployment::kUpdateUrl;
    if (url.back() != '/') url += '/';
    return url;
}

}  // namespace host
