# Every deployment setting of the game in one place. The client, the development server and the
# resource packer all read these values through the generated header deployment/Deployment.h.

# Global (gate) server: dotted IPv4 text, no name lookup is done.
set(DEPLOY_GLOBAL_SERVER_IP "127.0.0.1" CACHE STRING "Address of the global server")
set(DEPLOY_GATE_PORT 9999 CACHE STRING "Port of the global server (server list)")
# Game server the development server runs by default, listed by the gate.
set(DEPLOY_GAME_SERVER_PORT 9100 CACHE STRING "Default port of the development game server")
# Update server: version file and packages are fetched below this URL.
set(DEPLOY_UPDATE_URL "http://127.0.0.1:9080/" CACHE STRING "Base URL of the update server")
set(DEPLOY_UPDATE_PORT 9080 CACHE STRING "Port of the development update server")

# Frame scrambling. Client to server: the client's writer and the server's reader.
set(DEPLOY_C2S_KEY    "0x5A3C96E1u")
set(DEPLOY_C2S_SERIAL "0x1F2E3D4Cu")
set(DEPLOY_C2S_CHAIN  "0x1F2E3D4Cu")
# Server to client: the server's writer and the client's reader.
set(DEPLOY_S2C_KEY    "0x3C71A5D2u")
set(DEPLOY_S2C_SERIAL "0x0BADF00Du")
set(DEPLOY_S2C_CHAIN  "0x0BADF00Du")
# Serial step next(S) = S * M + A (mod 2^32), shared by both directions.
set(DEPLOY_SERIAL_MUL "1103515245u")
set(DEPLOY_SERIAL_ADD "12345u")

# One-byte mask applied to every resource file but ver.txt.
set(DEPLOY_RESOURCE_MASK "0x5Bu")

set(DEPLOY_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Deployment.h.in ${DEPLOY_GENERATED_DIR}/deployment/Deployment.h @ONLY)
add_library(deployment INTERFACE)
target_include_directories(deployment INTERFACE ${DEPLOY_GENERATED_DIR})
