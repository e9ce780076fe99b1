// Audio-file sound: normalisation from the peaks, the playback-settings chunk
// of older projects, the single-envelope chunk and the track-detection entry.
#include "tonehub/sounds/CPCMSound.h"
#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/PathHelpers.h"
#include "platform/lasterror.h"
#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "platform/win32/winuser.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/sounds/CMap.h"
#include "tonehub/sounds/CPCMBuffer.h"
#include "tonehub/sounds/CSoundLoaded.h"
#include "tonehub/sounds/SampleFormat.h"
#include "tonehub/sounds/IClipAudioBuffer.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/TrackDetection.h"
#include "tonehub/tempo/CEnvelope.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{
constexpr DWORD kPlaybackSettingsID = MakeChunkID('p', 'c', 'm', 'c');
constexpr DWORD kEnvelopeChunkID = MakeChunkID('e', 'n', 'v', 'c');
constexpr DWORD kSoundReferenceID = MakeChunkID('s', 'r', 'e', 'f');
constexpr DWORD kSoundReferenceSize = 260;
constexpr int kNoisePrintBlock = 8192;
constexpr int kNoisePrintAttempts = 100;
constexpr DWORD kEnvelopeListType = MakeChunkID('e', 'n', 'v', 'l');
constexpr DWORD kSoundListFormType = MakeChunkID('s', 'n', 'd', 'c');

// "pcmc": version, rate, pitch-correct flag, reserved, pitch shift.
constexpr DWORD kPlaybackSettingsSize = 32;
constexpr DWORD kPlaybackSettingsV10Size = 16;
// "envc": version, type, count, then 16 bytes per point and 24 reserved.
constexpr DWORD kEnvelopeHeaderSize = 16;
constexpr DWORD kEnvelopePointSize = 16;
constexpr DWORD kEnvelopeReservedPerPoint = 24;

double GetDouble(const BYTE* p)
{
    double v = 0.0;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

std::uint32_t GetU32(const BYTE* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The clip's envelope of a stored type; null for other types or when it has none.
CEnvelope* ClipEnvelope(IClipAudioBuffer* clip, std::uint32_t type)
{
    auto* node = dynamic_cast<CClipAudioBuffer*>(clip);
    if (node == nullptr)
        return nullptr;
    switch (type)
    {
    case 0:
        return node->GetVolumeEnv();
    case 1:
        return node->GetPanEnv();
    case 3:
        return node->GetLowPassCutOffEnvelope();
    case 4:
        return node->GetLowPassResonanceEnvelope();
    case 5:
        return node->GetHighPassCutOffEnvelope();
    case 6:
        return node->GetHighPassResonanceEnvelope();
    default:
        return nullptr;
    }
}

// Makes a path stored relative to the project absolute against the project's
// folder, in the stored backslash notation or in this system's.
void ResolveAgainstProject(const char* project, char* path, size_t room)
{
    char absolute[kSoundReferenceSize + 1] = {};
    if (RelativeToAbsolute(project, path, absolute) != 0 && absolute[0] != 0)
    {
        std::snprintf(path, room, "%s", absolute);
        return;
    }
    const char* slash = std::strrchr(project, '/');
    if (slash == nullptr)
        return;
    std::string joined(project, static_cast<size_t>(slash - project) + 1);
    for (const char* p = path[0] == '\\' ? path + 1 : path; *p != 0; ++p)
        joined += *p == '\\' ? '/' : *p;
    if (joined.size() < room && joined.size() <= kSoundReferenceSize)
        std::snprintf(path, room, "%s", joined.c_str());
}

void PutDouble(BYTE* p, double v)
{
    std::memcpy(p, &v, sizeof(v));
}

void PutU32(BYTE* p, std::uint32_t v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}
} // namespace

void CPCMSound::FeedNoisePrint(LONG from, LONG to)
{
    auto* clip = dynamic_cast<CClipAudioBuffer*>(GetClipBuffer());
    CFileObj* disk = dynamic_cast<CFileObj*>(mFile);
    if (clip == nullptr || disk == nullptr)
        return;
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer != nullptr)
        mixer->Lock();
    clip->ResetNoiseReductionNoisePrint();

    auto* probe = new (std::nothrow) CPCMSound(disk->FilePath(), 1);
    if (probe != nullptr && probe->GetBuffer() != nullptr)
    {
        probe->SetVirtualTimeStart(from, 1, 1);
        probe->SetVirtualLength(to - from, 1, 1);
        const double rate = mixer != nullptr ? mixer->GetFormat().nSamplesPerSec : 0.0;
        const auto frames = static_cast<std::int64_t>(rate * static_cast<float>((to - from) * 0.001));
        const std::int64_t blocks = frames > 0 ? frames / kNoisePrintBlock : 0;
        auto* probeClip = dynamic_cast<CClipAudioBuffer*>(probe->GetClipBuffer());
        if (blocks > 0 && probeClip != nullptr && probe->Load(0.0) != 0)
        {
            InterlacedAudioBuffer block;
            std::vector<float> samples(static_cast<size_t>(kNoisePrintBlock) * 2);
            for (std::int64_t n = 0; n < blocks; ++n)
            {
                block.Reset();
                int idle = 0;
                while (block.GetNumSamples() < kNoisePrintBlock && idle < kNoisePrintAttempts)
                {
                    probe->Idle(nullptr);
                    int readable = probeClip->GetNumReadableSamples();
                    const int missing = kNoisePrintBlock - block.GetNumSamples();
                    if (readable > missing)
                        readable = missing;
                    if (readable <= 0)
                    {
                        ++idle;
                        continue;
                    }
                    // The frames as buffered, before the clip's own processing.
                    if (TAudioBufferSet* set = probeClip->CAudioBuffer::Read(readable, 0))
                    {
                        for (int i = 0; i < set->count && i < 2; ++i)
                            if (set->buffers[i] != nullptr && set->buffers[i]->frames > 0)
                                block.AddSamples(set->buffers[i]->data, set->buffers[i]->frames);
                    }
                    else
                    {
                        ++idle;
                    }
                }
                if (block.ReadSamples(samples.data(), kNoisePrintBlock) == kNoisePrintBlock)
                    clip->AddToNoiseReductionNoisePrint(samples.data(), kNoisePrintBlock);
            }
        }
    }
    delete probe;
    if (mixer != nullptr)
        mixer->Unlock();
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

double CPCMSound::CalculateNormalizedVolume(double target)
{
    NewPeaks* peaks = GetNewPeaks();
    if (peaks == nullptr)
        return 1.0;
    const float left = peaks->GetMaxLeft();
    const float right = peaks->GetMaxRight();
    const double largest = left > right ? left : right;
    if (largest == 0.0)
        return 1.0;
    return target / largest;
}

int CPCMSound::ReadOtherData(CRIFF* reader)
{
    if (reader == nullptr)
        return 0;
    _subChunk current{};
    reader->GetCurrentChunkInfo(nullptr, &current);
    if (current.chunkID != kPlaybackSettingsID)
        return 0;

    if (current.chunkSize < kPlaybackSettingsV10Size)
    {
        LogFmtA("ERROR:  CPCMSound::ReadOtherData() \"pcmc\" chunk of %u bytes is too short.",
            static_cast<unsigned>(current.chunkSize));
        reader->SeekToNextChunk();
        return 0;
    }

    // Only the fixed record is used; anything a later version appends is passed over.
    BYTE block[kPlaybackSettingsSize] = {};
    const DWORD wanted = current.chunkSize < kPlaybackSettingsSize ? current.chunkSize : kPlaybackSettingsSize;
    const int got = reader->ReadCurrentSubChunk(block, static_cast<int>(wanted));
    const double version = GetDouble(block);
    IClipAudioBuffer* clip = GetClipBuffer();
    if (got < static_cast<int>(kPlaybackSettingsV10Size))
    {
        Log("ERROR:  CPCMSound::ReadOtherData() \"pcmc\" chunk could not be read.");
    }
    else if (version == 1.0)
    {
        if (clip != nullptr)
            clip->SetRate(GetDouble(block + 8));
    }
    else if (version == 1.1)
    {
        if (got < static_cast<int>(kPlaybackSettingsSize))
        {
            LogFmtA("ERROR:  CPCMSound::ReadOtherData() \"pcmc\" version 1.1 chunk of %d bytes is too short.", got);
        }
        else if (clip != nullptr)
        {
            clip->SetRate(GetDouble(block + 8));
            clip->SetRatePitchCorrect(block[16] != 0);
            clip->SetPitchShift(GetDouble(block + 24));
        }
    }
    reader->SeekToNextChunk();
    return 1;
}

int CPCMSound::Load(CRIFF* reader, int a, int b, int c, int d, int, TScanCallback callback, void* user)
{
    if (reader == nullptr || PreLoad(reader) == 0)
        return 0;
    // Reads "atom" (and an "smap" right after it) and moves on.
    CAudioAtom::Load(reader, a, b, c, d, 0, callback, user);
    const LONG dataStart = GetVirtualDataStart();

    int result = 0;
    _subChunk current{};
    reader->GetCurrentChunkInfo(nullptr, &current);
    if (current.chunkID == kSoundReferenceID)
    {
        char path[kSoundReferenceSize + 1] = {};
        const DWORD wanted = current.chunkSize < kSoundReferenceSize ? current.chunkSize : kSoundReferenceSize;
        const int got = wanted > 0 ? reader->ReadCurrentSubChunk(path, static_cast<int>(wanted)) : 0;
        path[got > 0 ? got : 0] = 0;
        if (path[0] != 0 && path[0] != '/' && IsNetworkPath(path) == 0 && IsRelativePath(path) != 0)
        {
            if (auto* project = dynamic_cast<CFileObj*>(reader->GetRefObj()))
                ResolveAgainstProject(project->FilePath(), path, sizeof(path));
        }

        if (path[0] == 0)
        {
            ErrorLoadingFile(SND_ERR_FILE_NOT_OPEN);
        }
        else
        {
            SoundLoadedLock();
            CPCMSound* found = SoundExists(path);
            if (found != nullptr)
            {
                if (callback != nullptr)
                    callback(0, user);
                if (CopyData(found, 0.0) != 0)
                {
                    if (GetLoopEnd() == 0.0)
                    {
                        SetLoopStart(0.0);
                        SetLoopEnd(found->GetMediaLength());
                    }
                    if (mBuffer != nullptr)
                        mBuffer->SetVirtualStart(static_cast<DWORD>(dataStart));
                    tWAVEFORMATEX* decoded = Format();
                    if (IsPCMOrACM(mDecoder) != 0 && mFile != nullptr && decoded != nullptr && mFileFormat != nullptr &&
                        decoded->nAvgBytesPerSec != 0)
                    {
                        const auto q = static_cast<std::uint32_t>(static_cast<double>(dataStart) /
                                                                  decoded->nAvgBytesPerSec *
                                                                  mFileFormat->nAvgBytesPerSec);
                        const LONG block = BlockSize(mFileFormat, mDecoder);
                        mFile->SetVirtualStart(block > 0 ? q - q % static_cast<std::uint32_t>(block) : q);
                    }
                    if (callback != nullptr && found->GetRefObj() != nullptr)
                        callback(static_cast<unsigned long>(found->GetRefObj()->DataSize()), user);
                    result = 1;
                }
                else
                {
                    ErrorLoadingFile(GetLastError());
                }
                SoundLoadedUnlock();
            }
            else
            {
                SoundLoadedUnlock();
                auto* file = new (std::nothrow) CFileObj();
                int opened = file != nullptr && file->Open(path, 0, 0) != 0 ? 1 : 0;
                if (file != nullptr && opened == 0)
                {
                    char foundPath[kSoundReferenceSize + 1] = {};
                    if (FindMissingFile(path, foundPath) == 1)
                        opened = file->Open(foundPath, 0, 0) != 0 ? 1 : 0;
                }
                if (opened != 0)
                    result = InitialLoad(file, 2000, a, b, b, c, d, callback, user, 0, 0, 0);
                if (result != 1)
                {
                    result = 0;
                    ErrorLoadingFile(opened != 0 ? GetLastError() : SND_ERR_FILE_NOT_OPEN);
                }
                if (file != nullptr)
                    DeleteRefObject(&file);
            }

            if (result == 1)
            {
                tWAVEFORMATEX* decoded = Format();
                if (decoded != nullptr && decoded->nAvgBytesPerSec != 0)
                    SetVirtualTimeStart(dataStart * 1000.0 / decoded->nAvgBytesPerSec, 1, 1);
                if (ReadEnvelopesNew(reader) == 0)
                {
                    ReadEnvelopes(reader);
                    reader->SeekToLevelBeginning();
                    reader->SeekToChunk(kSoundReferenceID, 0, 0);
                }
            }
        }
    }

    // Leave the reader behind the group in every case.
    if (reader->SeekToNextChunk() != 0)
        ReadOtherData(reader);
    PostLoad(reader);
    return result;
}

int CPCMSound::ReadEnvelopesNew(CRIFF* reader)
{
    if (reader == nullptr || reader->SeekToNextChunk() == 0)
        return 0;
    _subChunk current{};
    reader->GetCurrentChunkInfo(nullptr, &current);
    if (current.chunkID != FOURCC_LIST || reader->Descend() == 0)
        return 0;
    _chunkInfo master{};
    reader->GetCurrentChunkInfo(&master, &current);
    if (master.formType != kEnvelopeListType)
    {
        reader->Ascend();
        return 0;
    }

    const double limit = Length(0, 0.0, 0) + GetVirtualTimeStart();
    for (bool more = current.chunkID != 0; more; more = reader->SeekToNextChunk() != 0)
    {
        reader->GetCurrentChunkInfo(nullptr, &current);
        if (current.chunkID != kEnvelopeChunkID)
            continue;
        if (current.chunkSize < kEnvelopeHeaderSize)
        {
            LogFmtA("ERROR:  CPCMSound::ReadEnvelopesNew() \"envc\" chunk of %u bytes is too short.",
                    static_cast<unsigned>(current.chunkSize));
            continue;
        }
        // A size past the end of the stream is read only as far as the stream goes.
        std::int64_t size = current.chunkSize;
        if (CRefObj* stream = reader->GetRefObj())
            size = std::min(size, stream->Size() - (reader->GetCurrentSubChunkOffset() + 8));
        size = std::clamp<std::int64_t>(size, 0, INT_MAX);
        auto* block = static_cast<BYTE*>(std::malloc(static_cast<size_t>(size > 0 ? size : 1)));
        if (block == nullptr)
            continue;
        const int got = size > 0 ? reader->ReadCurrentSubChunk(block, static_cast<int>(size)) : 0;
        if (got >= static_cast<int>(kEnvelopeHeaderSize))
        {
            const std::uint32_t type = GetU32(block + 8);
            std::uint32_t count = GetU32(block + 12);
            // Only the whole points the chunk holds are read.
            const std::uint32_t room = (static_cast<std::uint32_t>(got) - kEnvelopeHeaderSize) /
                                       (kEnvelopePointSize + kEnvelopeReservedPerPoint);
            if (count > room)
            {
                LogFmtA("ERROR:  CPCMSound::ReadEnvelopesNew() \"envc\" holds %u of its %u points.", room, count);
                count = room;
            }
            if (CEnvelope* envelope = ClipEnvelope(GetClipBuffer(), type))
            {
                envelope->RemoveAll();
                for (std::uint32_t i = 0; i < count; ++i)
                {
                    const BYTE* at = block + kEnvelopeHeaderSize + static_cast<size_t>(i) * kEnvelopePointSize;
                    double time = GetDouble(at);
                    if (time > limit)
                        time = limit;
                    envelope->Insert(time, GetDouble(at + 8), 0, EnvLineLinear, 0.5, 0.5, true);
                }
            }
        }
        std::free(block);
    }
    reader->Ascend();
    return 1;
}

int CPCMSound::ReadEnvelopes(CRIFF* reader)
{
    if (reader == nullptr)
        return 0;
    reader->SeekToLevelBeginning();
    if (reader->SeekToChunk(FOURCC_SMAP, 0, 0) == 0)
        return 0;
    CMap map;
    if (map.ReadMap(reader) == 0)
        return 0;

    IClipAudioBuffer* clip = GetClipBuffer();
    CEnvelope* volume = ClipEnvelope(clip, 0);
    CEnvelope* pan = ClipEnvelope(clip, 1);
    if (volume != nullptr)
        volume->RemoveAll();
    if (pan != nullptr)
        pan->RemoveAll();
    const double start = GetVirtualTimeStart();
    int time = 0;
    for (int i = 0; const _tvol_pan_data* event = map.GetEventData(i, &time); ++i)
    {
        if (event->data == nullptr || event->length < sizeof(double))
            continue;
        CEnvelope* target = event->type == kMapVolume ? volume : event->type == kMapPan ? pan : nullptr;
        if (target != nullptr)
            target->Insert(time + start, GetDouble(static_cast<const BYTE*>(event->data)), 0, EnvLineLinear, 0.5,
                           0.5, true);
    }
    // The map keeps the first stored rate other than 1.0 as its legacy rate.
    const double rate = map.GetLegacyRate();
    if (rate != 1.0 && (clip == nullptr || clip->GetRate() == 1.0))
        Rate(rate);
    return 1;
}

int CPCMSound::PreSave(CRIFF* riff)
{
    if (riff == nullptr || riff->WriteListChunkHeader(kSoundListFormType) == 0)
        return 0;
    return riff->Descend();
}

int CPCMSound::PostSave(CRIFF* riff)
{
    return riff != nullptr ? riff->Ascend() : 0;
}

int CPCMSound::Save(CRIFF* riff, int flags)
{
    if (riff == nullptr)
        return 0;
    // The file reference must hold the whole path: a cut one would lose the sound.
    auto* file = dynamic_cast<CFileObj*>(mFile);
    const char* path = file != nullptr ? file->FilePath() : nullptr;
    if (path == nullptr || path[0] == 0 || std::strlen(path) >= kSoundReferenceSize)
    {
        LogFmtA("ERROR:  CPCMSound::Save() cannot store the sound \"%s\": %s.", AtomName(),
                path == nullptr || path[0] == 0 ? "it has no file" : "its path is too long");
        return 0;
    }
    if (PreSave(riff) == 0)
        return 0;
    int result = CAudioAtom::Save(riff, flags);

    char reference[kSoundReferenceSize] = {};
    std::memcpy(reference, path, std::strlen(path));
    if (result != 0)
        result = riff->WriteSubChunk(kSoundReferenceID, reference, kSoundReferenceSize) != 0 ? 1 : 0;

    IClipAudioBuffer* clip = GetClipBuffer();
    if (result != 0 && clip != nullptr)
    {
        // The envelopes as an "envl" list of "envc" chunks.
        result = 0;
        if (riff->WriteListChunkHeader(kEnvelopeListType) != 0 && riff->Descend() != 0)
        {
            for (const std::uint32_t type : {0u, 1u, 3u, 4u, 5u, 6u})
                if (CEnvelope* envelope = ClipEnvelope(clip, type))
                    WriteSingleEnvelope(riff, static_cast<int>(type), envelope);
            result = riff->Ascend() != 0 ? 1 : 0;
        }
        if (result != 0)
        {
            BYTE settings[kPlaybackSettingsSize] = {};
            PutDouble(settings, 1.1);
            PutDouble(settings + 8, clip->GetRate());
            settings[16] = clip->GetRatePitchCorrect() ? 1 : 0;
            PutDouble(settings + 24, clip->GetPitchShift());
            result = riff->WriteSubChunk(kPlaybackSettingsID, settings, kPlaybackSettingsSize) != 0 ? 1 : 0;
        }
    }
    if (PostSave(riff) == 0)
        result = 0;
    return result;
}

DWORD CPCMSound::SaveSize(int flags)
{
    DWORD size = CAudioAtom::SaveSize(flags) + kSoundReferenceSize + kPlaybackSettingsSize;
    if (IClipAudioBuffer* clip = GetClipBuffer())
        for (const std::uint32_t type : {0u, 1u, 3u, 4u, 5u, 6u})
            if (CEnvelope* envelope = ClipEnvelope(clip, type))
                size += kEnvelopeHeaderSize + static_cast<DWORD>(std::max(envelope->GetNumPoints(), 0)) *
                                                  (kEnvelopePointSize + kEnvelopeReservedPerPoint);
    return size;
}

int CPCMSound::WriteSingleEnvelope(CRIFF* writer, int type, CEnvelope* envelope)
{
    if (writer == nullptr || envelope == nullptr)
        return 1;
    const int count = envelope->GetNumPoints();
    const auto points = static_cast<std::uint32_t>(count > 0 ? count : 0);
    const size_t size = kEnvelopeHeaderSize + static_cast<size_t>(points) *
                                                  (kEnvelopePointSize + kEnvelopeReservedPerPoint);
    auto* block = static_cast<BYTE*>(std::calloc(1, size));
    if (block == nullptr)
        return 1;
    PutDouble(block, 1.0);
    PutU32(block + 8, static_cast<std::uint32_t>(type));
    PutU32(block + 12, points);
    for (std::uint32_t i = 0; i < points; ++i)
    {
        BYTE* at = block + kEnvelopeHeaderSize + static_cast<size_t>(i) * kEnvelopePointSize;
        if (const CEnvelopePoint* point = envelope->GetPointAtIndex(static_cast<int>(i)))
        {
            PutDouble(at, point->Time);
            PutDouble(at + 8, point->Value);
        }
    }
    writer->WriteSubChunk(kEnvelopeChunkID, block, static_cast<DWORD>(size));
    std::free(block);
    return 1;
}

std::vector<TrackInfo>* CPCMSound::AutoCreateMarkersBasedOnSound(int startTime, int stopTime, int thresholdPercent,
                                                                 double minTrackMinutes, int minSilence)
{
    return ::AutoCreateMarkersBasedOnSound(this, startTime, stopTime, thresholdPercent, minTrackMinutes,
                                           minSilence);
}
