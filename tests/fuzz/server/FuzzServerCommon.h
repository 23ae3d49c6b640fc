#pragma once
// What the server's fuzz targets share: a manual clock, the fuzz secret and the real tables.

#include <cstdint>
#include <string>
#include <vector>

#include "Game.h"
#include "Tables.h"
#include "devauth/DevAuth.h"

namespace fuzzsrv {

class ManualClock : public devserver::Clock {
public:
    std::int64_t now() override { return t; }
    std::int64_t t = 1700000000;
};

inline const devauth::Secret& secret() {
    static const devauth::Secret s = devauth::Secret::fromKey("fuzz-secret-of-thirty-two-bytes!");
    return s;
}

// Loaded once per process; the targets call it before the first input so that loading is not timed.
inline const devserver::Tables& tables() {
    static const devserver::Tables* t = [] {
        auto* loaded = new devserver::Tables();
        std::vector<std::string> warnings;
        loaded->load(DEVSERVER_FUZZ_CONFIG, &warnings);
        return loaded;
    }();
    return *t;
}

}  // namespace fuzzsrv
