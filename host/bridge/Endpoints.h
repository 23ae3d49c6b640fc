#pragma once
// Server addresses as the running host sets them. A development host may override the deployment
// settings (command-line options of the desktop client); it does so by registering the static methods
// below on kDevSettingsClass. A phone host has none of them, so the deployment values apply.

#include <cstdint>
#include <string>

namespace host {

inline constexpr const char* kDevSettingsClass = "cardgame/DevSettings";
// "gateAddress" "()Ljava/lang/String;", "gatePort" "()I", "updateUrl" "()Ljava/lang/String;"

std::string gateAddress();  // the global (gate) server's dotted IPv4 address
std::uint16_t gatePort();   // its port
std::string updateUrl();    // base URL of the update server, ending in "/"

}  // namespace host
