#include "TrackChunkRecord.h"

#include "TrackSettings.h"

#include "fileutil/Log.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstring>

namespace
{
// The length of text that fits in `room` bytes without splitting a UTF-8 character.
std::size_t Utf8Cut(const char* text, std::size_t room)
{
    std::size_t length = ::strnlen(text, room + 1);
    if (length <= room)
        return length;
    length = room;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}
}

// ---- writing ----

TrackChunkWriter::TrackChunkWriter(DWORD chunkID, std::size_t size, double version)
    : m_id(chunkID), m_bytes(std::max<std::size_t>(size, 8), 0)
{
    PutDouble(0, version);
}

void TrackChunkWriter::PutBytes(std::size_t offset, const void* data, std::size_t size)
{
    if (offset + size <= m_bytes.size() && data != nullptr)
        std::memcpy(m_bytes.data() + offset, data, size);
}

void TrackChunkWriter::PutDouble(std::size_t offset, double value) { PutBytes(offset, &value, sizeof value); }
void TrackChunkWriter::PutI32(std::size_t offset, std::int32_t value) { PutBytes(offset, &value, sizeof value); }
void TrackChunkWriter::PutU32(std::size_t offset, std::uint32_t value) { PutBytes(offset, &value, sizeof value); }
void TrackChunkWriter::PutU8(std::size_t offset, std::uint8_t value) { PutBytes(offset, &value, sizeof value); }
void TrackChunkWriter::PutU64(std::size_t offset, std::uint64_t value) { PutBytes(offset, &value, sizeof value); }

void TrackChunkWriter::PutText(std::size_t offset, std::size_t width, const char* text)
{
    if (width == 0 || offset + width > m_bytes.size())
        return;
    std::memset(m_bytes.data() + offset, 0, width);
    if (text != nullptr)
        PutBytes(offset, text, Utf8Cut(text, width - 1));
}

bool TrackChunkWriter::Write(CRIFF* riff) const
{
    return riff != nullptr && riff->WriteSubChunk(m_id, m_bytes.data(), static_cast<DWORD>(m_bytes.size())) != 0;
}

// ---- reading ----

TrackChunkRecord::ReadResult TrackChunkRecord::ReadBytes(const BYTE* data, std::size_t size, std::size_t currentSize)
{
    m_bytes.assign(std::max(size, currentSize), 0);
    m_storedSize = size;
    m_version = 0.0;
    if (data == nullptr || size < 8)
        return ReadResult::WrongChunk;
    std::memcpy(m_bytes.data(), data, size);
    m_version = GetDouble(0);
    return ReadResult::Ok;
}

TrackChunkRecord::ReadResult TrackChunkRecord::Read(CRIFF* riff, DWORD chunkID, std::size_t currentSize,
                                                    std::size_t maxSize)
{
    m_bytes.assign(currentSize, 0);
    m_storedSize = 0;
    m_version = 0.0;
    if (riff == nullptr || riff->SeekToChunk(chunkID, 0, 0) == 0)
        return ReadResult::NotFound;
    _subChunk current{};
    riff->GetCurrentChunkInfo(nullptr, &current);
    if (current.chunkID != chunkID || current.chunkSize < 8 || current.chunkSize > maxSize)
        return ReadResult::WrongChunk;
    std::vector<BYTE> data(current.chunkSize);
    const int got = riff->ReadCurrentSubChunk(data.data(), static_cast<int>(data.size()));
    if (got < 0 || static_cast<std::size_t>(got) != current.chunkSize)
        return ReadResult::ShortRead;
    return ReadBytes(data.data(), data.size(), currentSize);
}

void TrackChunkRecord::GetBytes(std::size_t offset, void* out, std::size_t size) const
{
    if (out == nullptr)
        return;
    if (offset + size <= m_bytes.size())
        std::memcpy(out, m_bytes.data() + offset, size);
    else
        std::memset(out, 0, size);
}

double TrackChunkRecord::GetDouble(std::size_t offset) const { return Value<double>(offset); }
std::int32_t TrackChunkRecord::GetI32(std::size_t offset) const { return Value<std::int32_t>(offset); }
std::uint32_t TrackChunkRecord::GetU32(std::size_t offset) const { return Value<std::uint32_t>(offset); }
std::uint8_t TrackChunkRecord::GetU8(std::size_t offset) const { return Value<std::uint8_t>(offset); }
std::uint64_t TrackChunkRecord::GetU64(std::size_t offset) const { return Value<std::uint64_t>(offset); }

std::string TrackChunkRecord::GetText(std::size_t offset, std::size_t width) const
{
    if (offset >= m_bytes.size())
        return {};
    width = std::min(width, m_bytes.size() - offset);
    const char* start = reinterpret_cast<const char*>(m_bytes.data() + offset);
    return std::string(start, ::strnlen(start, width));
}

int BoundedCount(std::int32_t stored, int limit)
{
    if (stored <= 0)
        return 0;
    return stored > limit ? limit : static_cast<int>(stored);
}

bool ReadFixedSubChunk(CRIFF* riff, DWORD chunkID, void* out, std::size_t size)
{
    if (riff == nullptr || riff->SeekToChunk(chunkID, 0, 0) == 0)
        return false;
    _subChunk current{};
    riff->GetCurrentChunkInfo(nullptr, &current);
    bool ok = false;
    if (current.chunkID == chunkID && current.chunkSize == size)
        ok = riff->ReadCurrentSubChunk(out, static_cast<int>(size)) == static_cast<int>(size);
    riff->SeekToNextChunk();
    return ok;
}

std::uint32_t SwapRedBlue(std::uint32_t colour)
{
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// ---- load errors ----

ITrackLoadErrorLog*& TrackLoadErrorLog()
{
    static ITrackLoadErrorLog* log = nullptr;
    return log;
}

void AddTrackLoadError(const char* key)
{
    char text[1024] = {};
    MyLoadString(key, text, sizeof text);
    LogFmtA("Load error: %s", text);
    if (ITrackLoadErrorLog* log = TrackLoadErrorLog())
        log->AddMessage(text);
}

void TrackLoadErrorList::AddMessage(const std::string& text)
{
    if (std::find(m_messages.begin(), m_messages.end(), text) == m_messages.end())
        m_messages.push_back(text);
}

void PutStripBlock(TrackChunkWriter& w, std::size_t at, const TrackSettings& s)
{
    w.PutDouble(at + 0, s.peqLowGain);
    w.PutDouble(at + 8, s.peqLowFrequency);
    w.PutFlag(at + 16, s.peqLowShelf);
    w.PutDouble(at + 24, s.peqMid1Gain);
    w.PutDouble(at + 32, s.peqMid1Frequency);
    w.PutDouble(at + 40, s.peqMid1Q);
    w.PutDouble(at + 48, s.peqMid2Gain);
    w.PutDouble(at + 56, s.peqMid2Frequency);
    w.PutDouble(at + 64, s.peqMid2Q);
    w.PutDouble(at + 72, s.peqHighGain);
    w.PutDouble(at + 80, s.peqHighFrequency);
    w.PutFlag(at + 88, s.peqHighShelf);
    w.PutFlag(at + 89, s.compressorActive);
    w.PutFlag(at + 90, s.preampActive);
    w.PutFlag(at + 91, s.peqActive);
    w.PutDouble(at + 96, (s.gain - 0.5) * 30.0);
}

void GetStripBlock(const TrackChunkRecord& r, std::size_t at, TrackSettings& s)
{
    s.peqLowGain = r.GetDouble(at + 0);
    s.peqLowFrequency = r.GetDouble(at + 8);
    s.peqLowShelf = r.GetFlag(at + 16);
    s.peqMid1Gain = r.GetDouble(at + 24);
    s.peqMid1Frequency = r.GetDouble(at + 32);
    s.peqMid1Q = r.GetDouble(at + 40);
    s.peqMid2Gain = r.GetDouble(at + 48);
    s.peqMid2Frequency = r.GetDouble(at + 56);
    s.peqMid2Q = r.GetDouble(at + 64);
    s.peqHighGain = r.GetDouble(at + 72);
    s.peqHighFrequency = r.GetDouble(at + 80);
    s.peqHighShelf = r.GetFlag(at + 88);
    s.compressorActive = r.GetFlag(at + 89);
    s.preampActive = r.GetFlag(at + 90);
    s.peqActive = r.GetFlag(at + 91);
    s.gain = r.GetDouble(at + 96) / 30.0 + 0.5;
}

void DefaultStripBlock(TrackSettings& s)
{
    s.peqLowGain = s.peqLowFrequency = s.peqMid1Gain = s.peqMid1Frequency = s.peqMid1Q = 0.5;
    s.peqMid2Gain = s.peqMid2Frequency = s.peqMid2Q = s.peqHighGain = s.peqHighFrequency = 0.5;
    s.peqLowShelf = s.peqHighShelf = true;
    s.compressorActive = s.preampActive = s.peqActive = false;
    s.gain = 0.5;
}
