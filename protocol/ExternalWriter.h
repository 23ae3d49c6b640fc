#pragma once
// Builds outgoing frames: three scrambled header varints (code, serial, twice the body length) and the body.

#include <cstddef>
#include <cstdint>
#include <string>

namespace google {
namespace protobuf {
class MessageLite;
}
}  // namespace google

class CExternalWriter {
public:
    CExternalWriter() = default;

    // K = key, S = P = serial. The second argument is not used.
    void Init(std::uint32_t key, std::uint32_t ignored, std::uint32_t serial);

    // Each Write replaces the previous frame.
    void Write(std::int32_t code);
    void Write(std::int32_t code, const void* bytes, std::size_t length);
    void Write(std::int32_t code, const std::string& text);
    // A message lacking required fields is reported through the assertion log and sent all the same.
    void Write(std::int32_t code, const google::protobuf::MessageLite& message);

    const char* GetBuffer() const { return m_buffer.data(); }
    std::size_t GetSize() const { return m_frameSize; }
    void ClearBuffer();

    // S = next(S).
    void makeSerial();

    std::uint32_t GetKey() const { return m_key; }
    std::uint32_t GetSerial() const { return m_serial; }
    std::uint32_t GetChain() const { return m_chain; }

private:
    // Writes the header for a body of `length` bytes and sizes the buffer; returns where the body goes.
    std::uint8_t* BeginFrame(std::int32_t code, std::size_t length);

    std::string m_buffer;
    std::uint32_t m_key = 0;
    std::uint32_t m_serial = 0;
    std::uint32_t m_chain = 0;
    std::size_t m_frameSize = 0;
};
