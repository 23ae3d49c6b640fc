#pragma once
// Splits a fuzz input into typed values. Numbers are taken from the end of the input and byte runs
// from its front, the way libFuzzer's data provider splits them, so corpora written for one read the
// same through the other. Our own so that the corpora also replay where that header is missing
// (GCC builds).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace fuzzinput {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t remaining() const { return m_size; }

    // A value in [min, max] from up to sizeof(T) bytes off the end; min when the input is used up.
    template <class T>
    T integralInRange(T min, T max) {
        static_assert(std::is_integral<T>::value, "integral types only");
        if (min > max) return min;
        using U = std::make_unsigned_t<T>;
        const std::uint64_t range = static_cast<std::uint64_t>(static_cast<U>(max) - static_cast<U>(min));
        std::uint64_t value = 0;
        for (std::size_t bits = 0; bits < sizeof(T) * 8 && (range >> bits) > 0 && m_size > 0; bits += 8) {
            --m_size;
            value = (value << 8) | m_data[m_size];
        }
        if (range != std::numeric_limits<std::uint64_t>::max()) value %= range + 1;
        return static_cast<T>(static_cast<std::uint64_t>(min) + value);
    }
    template <class T>
    T integral() {
        return integralInRange<T>(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    }
    bool boolean() { return (integral<std::uint8_t>() & 1) != 0; }

    // Up to n bytes off the front.
    std::string bytesAsString(std::size_t n) {
        if (n > m_size) n = m_size;
        std::string s(reinterpret_cast<const char*>(m_data), n);
        advance(n);
        return s;
    }
    // Text off the front up to a lone backslash (a doubled one stands for one backslash), at most
    // maxLength characters.
    std::string randomLengthString(std::size_t maxLength) {
        std::string s;
        for (std::size_t i = 0; i < maxLength && m_size > 0; ++i) {
            char c = static_cast<char>(m_data[0]);
            advance(1);
            if (c == '\\' && m_size > 0) {
                c = static_cast<char>(m_data[0]);
                advance(1);
                if (c != '\\') break;
            }
            s += c;
        }
        return s;
    }

private:
    void advance(std::size_t n) {
        m_data += n;
        m_size -= n;
    }
    const std::uint8_t* m_data;
    std::size_t m_size;
};

}  // namespace fuzzinput
