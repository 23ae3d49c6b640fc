/*
 * Builds one outgoing frame at a time in a reused string buffer. The Write overloads all end in
 * BeginFrame, which masks the header words with the key and the running serial state and returns
 * the spot for the body. Init has to set key and serial before the first Write, and each frame's
 * header depends on the frames written before it.
 */
#include "protocol/ExternalWriter.h"

#include <cstring>

#include <google/protobuf/message_lite.h>

#include "protocol/FrameCodec.h"
#include "protocol/FrameLog.h"

void CExternalWriter::Init(std::uint32_t key, std::uint32_t /*ignored*/, std::uint32_t serial) {
    m_key = key;
    m_serial = serial;
    m_chain = serial;
}

void CExternalWriter::makeSerial() { m_serial = netframe::nextSerial(m_serial); }

void CExternalWriter::ClearBuffer() {
    // Drops the frame but leaves m_serial and m_chain, so the sequence goes on.
    m_buffer.clear();
    m_frameSize = 0;
}

std::uint8_t* CExternalWriter::BeginFrame(std::int32_t code, std::size_t length) {
    const std::uint32_t c = static_cast<std::uint32_t>(code);
    const std::uint32_t twice = static_cast<std::uint32_t>(length) * 2u;
    // Must precede makeSerial and use the old chain; the other two words take the advanced serial.
    // A 10-byte body leaves m_chain at 20 for the next frame.
    const std::uint32_t w1 = c ^ m_key ^ m_chain;
    makeSerial();
    const std::uint32_t w2 = c ^ m_key ^ m_serial;
    const std::uint32_t w3 = twice ^ m_key ^ m_serial;
    m_chain = twice;

    std::uint8_t header[netframe::kMaxHeaderBytes];
    std::size_t n = netframe::writeVarint32(w1, header);
    n += netframe::writeVarint32(w2, header + n);
    n += netframe::writeVarint32(w3, header + n);

    m_frameSize = n + length;
    m_buffer.resize(m_frameSize);
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(&m_buffer[0]);
    std::memcpy(out, header, n);
    return out + n;
}

void CExternalWriter::Write(std::int32_t code) { BeginFrame(code, 0); }

void CExternalWriter::Write(std::int32_t code, const void* bytes, std::size_t length) {
    std::uint8_t* body = BeginFrame(code, length);
    if (length > 0) std::memcpy(body, bytes, length);
}

void CExternalWriter::Write(std::int32_t code, const std::string& text) {
    Write(code, text.data(), text.size());
}

void CExternalWriter::Write(std::int32_t code, const google::protobuf::MessageLite& message) {
    if (!message.IsInitialized()) {
        // Same wording as the protobuf library's own serialization check.
        const std::string text =
            "Can't serialize message of type \"" + message.GetTypeName() +
            "\" because it is missing required fields: " + message.InitializationErrorString();
        netframe::assertText(text.c_str());
    }
    // ByteSizeLong also caches the sizes that SerializeWithCachedSizesToArray relies on, so it
    // must run first.
    const std::size_t size = message.ByteSizeLong();
    std::uint8_t* body = BeginFrame(code, size);
    message.SerializeWithCachedSizesToArray(body);
}
