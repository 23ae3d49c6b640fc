#pragma once
// Cuts the received byte stream into frames, one header and one body at a time, across any split.
// Not thread-safe by itself: the connection guards it with its lock.

#include <cstddef>
#include <cstdint>
#include <string>

namespace google {
namespace protobuf {
class MessageLite;
}
}  // namespace google

class CExternalReader {
public:
    enum EError {
        kErrNone = 0,
        kErrBodyTooLong = 1,      // the header announces more than kMaxBodyLength bytes
        kErrUnexpectedBody = 2,   // a body where the handler expects none
        kErrBadBody = 3,          // the body does not decode (or lacks required fields)
        kErrBodyNotConsumed = 4,  // decoding stopped before the end of the body
        // The stream cannot be trusted after these; the connection must close.
        kErrHeaderTooLong = 5,   // a header varint runs past 5 bytes
        kErrSerialMismatch = 6,  // the frame is out of sequence
        kErrBufferFull = 7,      // more unread bytes than kMaxBufferedBytes
    };

    // Reading state: 0..2 header words read, 3 header accepted, 4 body complete in the buffer.
    enum EState {
        kStateHead0 = 0,
        kStateHead1 = 1,
        kStateHead2 = 2,
        kStateHeadDone = 3,
        kStateBodyReady = 4
    };

    static constexpr std::uint32_t kMaxBodyLength = 200 * 1024;
    // Unread bytes allowed to pile up while the main thread is busy: many largest frames.
    static constexpr std::size_t kMaxBufferedBytes = 4 * 1024 * 1024;

    CExternalReader() = default;

    // Resets the whole reading state (error, state, stream fault) to a fresh connection's; keeps the bytes.
    void Init(std::uint32_t key, std::uint32_t serial, std::uint32_t chain);

    // False when the bytes would exceed kMaxBufferedBytes or the stream is already broken (nothing appended).
    bool AppendBuffer(const void* bytes, std::size_t length);
    void ClearBuffer();
    // Unread bytes.
    std::size_t GetBufferSize() const { return m_buffer.size() - m_offset; }

    // True when a whole frame (header and body) is at the front of the buffer.
    bool ReadHead();
    std::int32_t GetMsgCode() const { return m_msgCode; }
    int GetError() const { return m_error; }
    // After a too long header varint, an oversized body, a serial mismatch or a full buffer no frame is
    // ever delivered again until Init.
    bool IsBroken() const { return m_broken; }
    int GetState() const { return m_state; }
    std::uint32_t GetBodyLength() const { return m_bodyLength; }

    // Body operations: only in state 4; each returns the reader to state 0.
    bool ReadBody();  // no body expected: true if there is none, otherwise discards it (error 2)
    bool ReadBody(google::protobuf::MessageLite& message);
    bool ReadBody(std::string& text);
    void SkipBody();

    std::uint32_t GetKey() const { return m_key; }
    std::uint32_t GetSerial() const { return m_serial; }
    std::uint32_t GetChain() const { return m_chain; }

private:
    const std::uint8_t* Front() const {
        return reinterpret_cast<const std::uint8_t*>(m_buffer.data()) + m_offset;
    }
    void Consume(std::size_t n);
    void Fail(int error);
    bool CheckBody(const char* function, int stateLine, int sizeLine) const;

    // Bytes before m_offset are consumed; they are dropped when the buffer empties or, in bulk, when
    // they outweigh the unread rest, so a pass over many frames stays linear in their bytes.
    std::string m_buffer;
    std::size_t m_offset = 0;

    std::uint32_t m_key = 0;
    std::uint32_t m_serial = 0;
    std::uint32_t m_chain = 0;
    int m_error = kErrNone;
    int m_state = kStateHead0;
    bool m_broken = false;

    std::int32_t m_msgCode = 0;
    std::uint32_t m_rawSerial = 0;
    std::uint32_t m_bodyLength = 0;
};
