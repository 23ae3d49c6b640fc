#include "protocol/ExternalReader.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>

#include "protocol/FrameCodec.h"
#include "protocol/FrameLog.h"

namespace {
const char kSourceName[] = "Classes/Net/ExternalReader";
// Consumed bytes are dropped in bulk once there are at least this many and they outweigh the rest.
constexpr std::size_t kCompactMinimum = 64 * 1024;
}  // namespace

void CExternalReader::Init(std::uint32_t key, std::uint32_t serial, std::uint32_t chain) {
    m_key = key;
    m_serial = serial;
    m_chain = chain;
    m_error = kErrNone;
    m_state = kStateHead0;
    m_broken = false;
    m_msgCode = 0;
    m_rawSerial = 0;
    m_bodyLength = 0;
}

void CExternalReader::ClearBuffer() {
    m_buffer.clear();
    m_offset = 0;
    // Without bytes there is no current frame to finish.
    m_state = kStateHead0;
}

void CExternalReader::Fail(int error) {
    m_error = error;
    m_broken = true;
}

void CExternalReader::Consume(std::size_t n) {
    m_offset += n;
    if (m_offset >= m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
}

bool CExternalReader::AppendBuffer(const void* bytes, std::size_t length) {
    if (m_broken) return false;
    if (length > kMaxBufferedBytes - GetBufferSize()) {
        Fail(kErrBufferFull);
        return false;
    }
    if (m_offset >= kCompactMinimum && m_offset * 2 >= m_buffer.size()) {
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(static_cast<const char*>(bytes), length);
    return true;
}

bool CExternalReader::ReadHead() {
    if (m_broken) return false;
    if (m_state == kStateBodyReady) SkipBody();  // nobody read the previous body

    if (m_state <= kStateHead2) {
        const std::uint8_t* p = Front();
        const std::size_t avail = GetBufferSize();
        std::size_t pos = 0;
        std::uint32_t words[3];
        m_state = kStateHead0;
        for (int i = 0; i < 3; ++i) {
            std::size_t used = 0;
            const netframe::VarintResult r = netframe::readVarint32(p + pos, avail - pos, &words[i], &used);
            if (r == netframe::VarintResult::kTooLong) {
                Fail(kErrHeaderTooLong);
                return false;
            }
            if (r == netframe::VarintResult::kIncomplete) {
                // Nothing consumed: the whole header is read again once more bytes are in.
                m_state = kStateHead0;
                return false;
            }
            pos += used;
            m_state = i + 1;
        }
        Consume(pos);

        const std::uint32_t code = words[0] ^ m_key ^ m_chain;
        m_rawSerial = words[1] ^ m_key ^ code;
        m_chain = words[2] ^ m_key ^ m_rawSerial;
        m_msgCode = static_cast<std::int32_t>(code);
        m_bodyLength = static_cast<std::uint32_t>(static_cast<std::int32_t>(m_chain) >> 1);
        m_state = kStateHeadDone;

        if (m_bodyLength > kMaxBodyLength) {
            Fail(kErrBodyTooLong);
            return false;
        }
        m_serial = netframe::nextSerial(m_serial);
        if (m_rawSerial != m_serial) {
            Fail(kErrSerialMismatch);
            return false;
        }
    }

    if (m_state == kStateHeadDone && GetBufferSize() >= m_bodyLength) {
        m_state = kStateBodyReady;
        return true;
    }
    return false;
}

bool CExternalReader::CheckBody(const char* function, int stateLine, int sizeLine) const {
    bool ok = true;
    if (m_state != kStateBodyReady) {
        netframe::assertLine(kSourceName, function, stateLine);
        ok = false;
    }
    if (GetBufferSize() < m_bodyLength) {
        netframe::assertLine(kSourceName, function, sizeLine);
        ok = false;
    }
    return ok;
}

// Outside state 4 there is no current body: consuming bytes then would cut into the next frame, so a
// misplaced call only logs and leaves the stream alone.

void CExternalReader::SkipBody() {
    if (!CheckBody("SkipBody", 100, 101)) return;
    m_state = kStateHead0;
    Consume(m_bodyLength);
}

bool CExternalReader::ReadBody() {
    if (!CheckBody("ReadBody", 111, 112)) return false;
    m_state = kStateHead0;
    if (m_bodyLength == 0) return true;
    Consume(m_bodyLength);
    m_error = kErrUnexpectedBody;
    return false;
}

bool CExternalReader::ReadBody(google::protobuf::MessageLite& message) {
    if (!CheckBody("ReadBody", 125, 126)) return false;
    m_state = kStateHead0;
    const int length = static_cast<int>(m_bodyLength);
    // Fast path: a whole, complete body decodes straight from the buffer.
    bool ok = message.ParsePartialFromArray(Front(), length) && message.IsInitialized();
    if (!ok) {
        // Tell a body that does not decode from one whose decoding stops before its end.
        google::protobuf::io::CodedInputStream input(Front(), length);
        message.Clear();
        const bool decoded = message.MergePartialFromCodedStream(&input) && message.IsInitialized();
        m_error = decoded && (!input.ConsumedEntireMessage() || input.CurrentPosition() != length)
                      ? kErrBodyNotConsumed
                      : kErrBadBody;
    }
    // Removed in every case, so the next header is read from the right place.
    Consume(m_bodyLength);
    return ok;
}

bool CExternalReader::ReadBody(std::string& text) {
    if (!CheckBody("ReadBody", 148, 149)) return false;
    m_state = kStateHead0;
    text.assign(reinterpret_cast<const char*>(Front()), m_bodyLength);
    Consume(m_bodyLength);
    return true;
}
