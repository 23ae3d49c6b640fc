#pragma once
// Pieces shared by the frame writer and reader: the serial step and the header varints.

#include <cstddef>
#include <cstdint>

#include "deployment/Deployment.h"

namespace netframe {

// next(S) = S * M + A (mod 2^32).
inline std::uint32_t nextSerial(std::uint32_t s) {
    return s * deployment::kSerialMul + deployment::kSerialAdd;
}

// A header word is an unsigned 32-bit varint: 1 to 5 bytes.
constexpr std::size_t kMaxVarintBytes = 5;
constexpr std::size_t kMaxHeaderBytes = 3 * kMaxVarintBytes;

inline std::size_t writeVarint32(std::uint32_t value, std::uint8_t* out) {
    std::size_t n = 0;
    while (value >= 0x80u) {
        out[n++] = static_cast<std::uint8_t>(value | 0x80u);
        value >>= 7;
    }
    out[n++] = static_cast<std::uint8_t>(value);
    return n;
}

enum class VarintResult { kComplete, kIncomplete, kTooLong };

// Reads one varint from at most `avail` bytes; on kComplete, *used is its length.
inline VarintResult readVarint32(const std::uint8_t* p, std::size_t avail, std::uint32_t* value,
                                 std::size_t* used) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < kMaxVarintBytes; ++i) {
        if (i >= avail) return VarintResult::kIncomplete;
        const std::uint8_t b = p[i];
        v |= static_cast<std::uint32_t>(b & 0x7Fu) << (7 * i);
        if ((b & 0x80u) == 0) {
            *value = v;
            *used = i + 1;
            return VarintResult::kComplete;
        }
    }
    return VarintResult::kTooLong;
}

}  // namespace netframe
