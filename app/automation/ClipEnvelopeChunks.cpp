#include "ClipEnvelopeChunks.h"
#include "StoredFields.h"

#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "tonehub/tempo/CEnvelope.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
constexpr double kVersionCurrent = 9.0;
constexpr double kVersionOld = 1.0;

double ClampPivot(double pivot) { return pivot >= 0.0 ? std::min(pivot, 1.0) : 0.0; }

// The layouts the reader knows.
struct TRecordLayout
{
    int recordSize;
    int lastType;
    bool withCurve;
    bool intTime;
    const char* adjustedLog;
    const char* skippedLog;
};

const TRecordLayout kLayoutCurrent{kClipEnvelopeRecordSize, kClipEnvPitch, true, false,
                                   "CGuiEnvelope::Load -> Adjusted point in envelope - was not one mil from "
                                   "previous pt %d",
                                   "GuiEnvelope::LoadNew Error -> point @ %g for envtype:%d (SKIPPING)"};
const TRecordLayout kLayoutV1{kClipEnvelopeV1RecordSize, kClipEnvHighPassResonance, false, false,
                              "CGuiEnvelope::Load V8 error -> Adjusted point in envelope - was not one mil from "
                              "previous pt %d",
                              "GuiEnvelope::LoadNew V8 Error -> point @ %g for envtype:%d (SKIPPING)"};
const TRecordLayout kLayoutOld{kClipEnvelopeOldRecordSize, kClipEnvHighPassResonance, false, true,
                               "CGuiEnvelope::LoadOld -> Adjusted point in envelope - was not one mil from "
                               "previous pt %d",
                               "GuiEnvelope::LoadOld Error -> point @ %g for envtype:%d (SKIPPING)"};

void ApplyRecords(const BYTE* data, std::size_t size, const TRecordLayout& layout, IClipEnvelopeHost& clip)
{
    const std::int32_t stored = ReadStored<std::int32_t>(data + 8);
    const std::size_t fit =
        size > kClipEnvelopeHeaderSize ? (size - kClipEnvelopeHeaderSize) / layout.recordSize : 0;
    const std::size_t count = std::min<std::size_t>(stored > 0 ? static_cast<std::size_t>(stored) : 0, fit);
    if (stored > 0 && static_cast<std::size_t>(stored) > fit)
        LogFmtA("CGuiEnvelope::Load -> chunk holds %d point records, %d fit its length", stored,
                static_cast<int>(fit));

    int currentType = -1;
    CEnvelope* envelope = nullptr;
    double previous = -1.0;
    for (std::size_t k = 0; k < count; ++k)
    {
        const BYTE* record = data + kClipEnvelopeHeaderSize + k * static_cast<std::size_t>(layout.recordSize);
        const std::int32_t type = ReadStored<std::int32_t>(record);
        if (type < 0 || type > layout.lastType)
            continue;
        if (type != currentType)
        {
            currentType = type;
            envelope = clip.GetClipEnvelope(type);
            if (envelope != nullptr)
                envelope->RemoveAll();
            previous = -1.0;
        }
        if (envelope == nullptr)
            continue;

        double time;
        double value;
        EnvPointLineType lineType = EnvLineLinear;
        double pivotValue = 0.5;
        double pivotOffset = 0.5;
        if (layout.intTime)
        {
            time = ReadStored<std::int32_t>(record + 4);
            value = ReadStored<double>(record + 8);
        }
        else
        {
            time = ReadStored<double>(record + 8);
            value = ReadStored<double>(record + 16);
        }
        if (layout.withCurve)
        {
            lineType = static_cast<EnvPointLineType>(ReadStored<std::int32_t>(record + 24));
            pivotValue = ClampPivot(ReadStored<double>(record + 32));
            pivotOffset = ClampPivot(ReadStored<double>(record + 40));
        }
        if (!(time >= 0.0))
        {
            LogFmtA(layout.skippedLog, time, type);
            continue;
        }
        if (time <= previous)
        {
            time = previous + 1.0;
            LogFmtA(layout.adjustedLog, static_cast<int>(k));
        }
        envelope->Insert(time, value, -1, lineType, pivotValue, pivotOffset, true);
        previous = time;
    }
}

// Envelopes left with fewer than 2 points go back to their default; with
// report, the others are told to the clip and spanned from the reference start.
void FinishEnvelopes(IClipEnvelopeHost& clip, int lastType, bool report)
{
    for (int type = 0; type <= lastType; ++type)
    {
        CEnvelope* envelope = clip.GetClipEnvelope(type);
        if (envelope == nullptr)
            continue;
        if (envelope->GetNumPoints() < 2)
        {
            envelope->ResetEnvelope();
            continue;
        }
        if (!report)
            continue;
        clip.OnClipEnvelopeChanged(type);
        envelope->SetEnvelopeStartMs(clip.GetEnvelopeReferenceStart(), 1, 0);
        const int n = envelope->GetNumPoints();
        if (CEnvelopePoint* last = envelope->GetPointAtIndex(n - 1))
            envelope->SetEnvelopeEndMs(last->Time, 0, 0);
    }
}

// Reads the current chunk wholly into a zeroed buffer of at least the header's size.
bool ReadWholeChunk(CRIFF* riff, std::vector<BYTE>& data, std::size_t& size)
{
    _chunkInfo master{};
    _subChunk sub{};
    riff->GetCurrentChunkInfo(&master, &sub);
    CRefObj* stream = riff->GetRefObj();
    if (sub.chunkSize > static_cast<DWORD>(INT_MAX) ||
        (stream != nullptr && static_cast<std::int64_t>(sub.chunkSize) > stream->Size()))
        return false;
    size = sub.chunkSize;
    data.assign(std::max<std::size_t>(size, kClipEnvelopeHeaderSize), 0);
    if (riff->ReadCurrentSubChunk(data.data(), static_cast<int>(size)) < static_cast<int>(size))
        return false;
    riff->SeekToNextChunk();
    return true;
}

bool CurrentChunkHolds(CRIFF* riff, DWORD id)
{
    _chunkInfo master{};
    _subChunk sub{};
    riff->GetCurrentChunkInfo(&master, &sub);
    return sub.chunkID == id && sub.chunkSize >= 8;
}
} // namespace

std::vector<BYTE> EncodeClipEnvelopes(IClipEnvelopeHost& clip)
{
    std::vector<BYTE> data(kClipEnvelopeHeaderSize, 0);
    std::int32_t written = 0;
    for (int type = 0; type < kClipEnvelopeCount; ++type)
    {
        CEnvelope* envelope = clip.GetClipEnvelope(type);
        if (envelope == nullptr)
            continue;
        CSmartLock guard(envelope);
        double previous = -1.0;
        for (int i = 0; i < envelope->GetNumPoints(); ++i)
        {
            const CEnvelopePoint* point = envelope->GetPointAtIndex(i);
            if (point == nullptr)
                continue;
            double time = point->Time;
            if (!(time >= 0.0))
            {
                LogFmtA("GuiEnvelope::Save Error -> point @ %g for envtype:%d (SKIPPING)", time, type);
                continue;
            }
            if (time <= previous)
            {
                time = previous + 1.0;
                LogFmtA("CGuiEnvelope::Save -> Adjusted point in envelope - was not one mil from previous pt %d", i);
            }
            previous = time;
            BYTE record[kClipEnvelopeRecordSize] = {};
            WriteStored<std::int32_t>(record, type);
            WriteStored<double>(record + 8, time);
            WriteStored<double>(record + 16, point->Value);
            WriteStored<std::int32_t>(record + 24, point->LineType);
            WriteStored<double>(record + 32, point->PivotY);
            WriteStored<double>(record + 40, point->PivotX);
            data.insert(data.end(), record, record + kClipEnvelopeRecordSize);
            ++written;
        }
    }
    WriteStored<double>(data.data(), kVersionCurrent);
    WriteStored<std::int32_t>(data.data() + 8, written);
    return data;
}

bool SaveClipEnvelopes(CRIFF* riff, IClipEnvelopeHost& clip, bool saveCancelled)
{
    if (saveCancelled)
    {
        Log("Project Save cancelled.");
        return false;
    }
    if (riff == nullptr)
        return false;
    const std::vector<BYTE> data = EncodeClipEnvelopes(clip);
    return riff->WriteSubChunk(kEnv4ChunkID, data.data(), static_cast<DWORD>(data.size())) != 0;
}

bool ApplyClipEnvelopeData(const BYTE* data, std::size_t size, bool oldChunk, IClipEnvelopeHost& clip)
{
    // Shorter data reads as zeros past its end, like the chunk buffer.
    std::vector<BYTE> block(std::max<std::size_t>(size, kClipEnvelopeHeaderSize), 0);
    if (data != nullptr && size > 0)
        std::memcpy(block.data(), data, size);
    const double version = size >= 8 ? ReadStored<double>(block.data()) : 0.0;
    if (oldChunk)
    {
        if (size < 8 || version != kVersionOld)
            return false;
        ApplyRecords(block.data(), size, kLayoutOld, clip);
        FinishEnvelopes(clip, kClipEnvHighPassResonance, false);
        return true;
    }
    if (size >= 8 && version == kVersionCurrent)
    {
        ApplyRecords(block.data(), size, kLayoutCurrent, clip);
        FinishEnvelopes(clip, kClipEnvPitch, true);
        return true;
    }
    if (size >= 8 && version == kVersionOld)
        ApplyRecords(block.data(), size, kLayoutV1, clip);
    FinishEnvelopes(clip, kClipEnvHighPassResonance, true);
    return true;
}

bool LoadNewClipEnvelopes(CRIFF* riff, IClipEnvelopeHost& clip)
{
    if (riff == nullptr || !CurrentChunkHolds(riff, kEnv4ChunkID))
        return ApplyClipEnvelopeData(nullptr, 0, false, clip);
    std::vector<BYTE> data;
    std::size_t size = 0;
    if (!ReadWholeChunk(riff, data, size))
        return false;
    return ApplyClipEnvelopeData(data.data(), size, false, clip);
}

bool LoadOldClipEnvelopes(CRIFF* riff, IClipEnvelopeHost& clip)
{
    if (riff == nullptr || !CurrentChunkHolds(riff, kEnvlChunkID))
        return false;
    std::vector<BYTE> data;
    std::size_t size = 0;
    if (!ReadWholeChunk(riff, data, size))
        return false;
    return ApplyClipEnvelopeData(data.data(), size, true, clip);
}

bool LoadClipEnvelopes(CRIFF* riff, IClipEnvelopeHost& clip, bool loadCancelled)
{
    if (loadCancelled || riff == nullptr)
        return false;
    if (riff->SeekToChunk(kEnv4ChunkID, 0, 1))
        return LoadNewClipEnvelopes(riff, clip);
    if (riff->SeekToChunk(kEnvlChunkID, 0, 1))
        return LoadOldClipEnvelopes(riff, clip);
    return false;
}
