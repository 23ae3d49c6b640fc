#pragma once
// Deterministic random numbers: every battle, drop and reward draws from a generator seeded by the
// server's seed and what is being decided, so the same seed and the same requests give the same game.

#include <cstdint>
#include <initializer_list>

namespace devserver {

inline std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Mixes several values into one seed.
inline std::uint64_t mixSeed(std::initializer_list<std::uint64_t> parts) {
    std::uint64_t state = 0x243F6A8885A308D3ull;
    std::uint64_t out = 0;
    for (std::uint64_t p : parts) {
        state ^= p;
        out ^= splitmix64(state);
    }
    return out;
}

// xoshiro256**
class Rng {
public:
    explicit Rng(std::uint64_t seed) {
        for (auto& s : m_s) s = splitmix64(seed);
    }

    std::uint64_t next() {
        const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
        const std::uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }

    // Uniform in [0, n); 0 when n is 0.
    std::uint32_t below(std::uint32_t n) {
        if (n == 0) return 0;
        return static_cast<std::uint32_t>((next() >> 32) * n >> 32);
    }

    // Uniform in [lo, hi].
    int range(int lo, int hi) {
        return hi <= lo ? lo : lo + static_cast<int>(below(static_cast<std::uint32_t>(hi - lo + 1)));
    }

    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

    bool chance(double p) { return unit() < p; }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_s[4];
};

}  // namespace devserver
