// Playback, mixing and recording of an audio-file sound.
#include "tonehub/sounds/CPCMSound.h"

#include "CPCMSoundRecording.h"
#include "fileutil/CFileObj.h"
#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/Log.h"
#include "platform/lasterror.h"
#include "tonehub/mixer/BufferType.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CPCMBuffer.h"
#include "tonehub/sounds/CShareData.h"
#include "tonehub/sounds/IClipAudioBuffer.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/sounds/SoundMixerLinks.h"
#include "tonehub/tempo/CEnvelope.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{
constexpr DWORD kWaveID = MakeChunkID('W', 'A', 'V', 'E');
constexpr DWORD kFmtID = MakeChunkID('f', 'm', 't', ' ');
constexpr double kPlayOnceLength = 24347886.0;
// Tries of MixData that do not count against the limit are bounded too.
constexpr int kMaxMixTries = 100;
constexpr int kMaxUncountedMixTries = 1000;

std::int64_t truncI64(double v)
{
    if (!(v > 0.0))
        return v < 0.0 && v > -9.2e18 ? static_cast<std::int64_t>(v) : 0;
    return v < 9.2e18 ? static_cast<std::int64_t>(v) : 0;
}

const char* pathOf(CRefObj* stream)
{
    if (stream != nullptr && stream->Type() == REFOBJ_TYPE_FILE)
        if (auto* file = dynamic_cast<CFileObj*>(stream))
            return file->FilePath();
    return "";
}
}

int CPCMSound::Play(LONG from, double value)
{
    Lock();
    if (from > Length(0, 0.0, 0) || Playing() != 0)
    {
        Unlock();
        return 0;
    }
    Unlock();
    const SoundMixerLinks& links = GetSoundMixerLinks();
    if (links.play == nullptr)
        return 0;
    return links.play(this, from, 0.0, value, 0);
}

int CPCMSound::Load(double from)
{
    Lock();
    if (mFile == nullptr || mBuffer == nullptr)
    {
        SetLastError(SND_ERR_NOTHING_TO_PLAY);
        Unlock();
        return 0;
    }
    SetLastError(0);
    if (mDecoder != nullptr && mDecoder->EnableStream(1) == 0)
    {
        SetLastError(SND_ERR_DECODER_STREAM);
        Unlock();
        return 0;
    }
    tWAVEFORMATEX* format = Format();
    if (format == nullptr || format->nBlockAlign == 0)
    {
        SetLastError(SND_ERR_NOTHING_TO_PLAY);
        Unlock();
        return 0;
    }
    const std::int64_t align = format->nBlockAlign;
    const double perSecond = format->nAvgBytesPerSec;
    double length = Length(0, 0.0, 0);
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->Reset(0);

    std::int64_t start = truncI64(perSecond * from * 0.001);
    start -= start % align;
    std::int64_t count = 0;
    const bool playOnce = GetPlayOnceMode() != 0;
    if (playOnce && mBuffer->IsLoadedOnce() != 0)
    {
        const CShareData* shared = mBuffer->GetShareData();
        const std::int64_t size = shared != nullptr ? shared->Size() : mBuffer->BufferSize();
        count = size - start;
    }
    else
    {
        if (playOnce)
        {
            mFile->SetDataMode(0);
            length = kPlayOnceLength;
        }
        else
        {
            mFile->SetDataMode(1);
        }
        if (from > length)
        {
            Unlock();
            return 0;
        }
        std::int64_t end = truncI64(perSecond * length * 0.001);
        const double rate = Rate();
        if (mCorrectRateAdjust != 0 && rate != 1.0)
            end = truncI64(rate * static_cast<double>(end));
        count = end - end % align - start;
    }
    if (count <= 0)
    {
        Unlock();
        return 0;
    }
    if (mBuffer->SetReadVariables(static_cast<DWORD>(start), length, static_cast<DWORD>(count), from) == 0)
    {
        SetLastError(SND_ERR_NOTHING_TO_PLAY);
        Unlock();
        return 0;
    }
    PushTempoAndPitchEvents(from);
    Unlock();
    return 1;
}

void CPCMSound::PushTempoAndPitchEvents(double from)
{
    IClipAudioBuffer* clip = GetClipBuffer();
    if (clip == nullptr || mFileFormat == nullptr || mFileFormat->nSamplesPerSec == 0)
        return;
    CEnvelope* envelope = clip->GetPitchEnvelope(false);
    const bool usesPitch = mObeyKeyMap || (envelope != nullptr && !envelope->IsDefault());
    if (!mObeyTempoMap && !usesPitch)
        return;

    const double tempo = GetSoundTempo(true, false);
    CPCMMixer* mixer = GetCurrentMixer();
    const double mixerRate = mixer != nullptr && mixer->GetFormat().nSamplesPerSec > 0
                                 ? mixer->GetFormat().nSamplesPerSec
                                 : 44100.0;
    double k = mixerRate / mFileFormat->nSamplesPerSec;
    if (mObeyTempoMap && tempo > 0.0)
        k = 120.0 / tempo * k;
    const double p = mFileFormat->nSamplesPerSec * 0.001;
    const double clipRate = clip->GetRate();
    const double r = mObeyTempoMap || clipRate == 0.0 ? 1.0 : 1.0 / clipRate;

    const int rateCount = mRateChanges.NumNodes();
    const int pitchCount = mPitchChanges.NumNodes();
    int rateLeft = rateCount;
    int pitchLeft = pitchCount;
    int rateIndex = 0;
    int pitchIndex = 0;
    double nextRate = 0.0;
    double nextPitch = 0.0;
    double currentRate = 1.0;
    double tempoPercent = 100.0;
    double currentPitch = 1.0;
    double previousPitch = 1.0;
    double pitchPercent = 100.0;
    bool firstPass = true;
    bool pushed = false;

    auto frameAt = [](double v) -> std::uint64_t { return v > 0.0 ? static_cast<std::uint64_t>(v) : 0; };
    for (;;)
    {
        const bool rateTakes = mObeyTempoMap && rateLeft > 0 && nextRate >= 0.0;
        const bool pitchTakes = usesPitch && pitchLeft > 0 && nextPitch >= 0.0;
        if (!rateTakes && !pitchTakes)
            break;
        double t = 0.0;
        if (rateTakes && pitchTakes)
            t = nextRate < nextPitch ? nextRate : nextPitch;
        else
            t = rateTakes ? nextRate : nextPitch;

        bool tempoChanged = false;
        bool pitchChanged = false;
        std::uint64_t position = 0;
        if (rateTakes && nextRate == t)
        {
            auto* entry = rateIndex < rateCount ? static_cast<RateChangeEntry*>(mRateChanges.Index(rateIndex)) : nullptr;
            ++rateIndex;
            if (entry == nullptr)
            {
                nextRate = -1.0;
                rateLeft = 0;
            }
            else
            {
                --rateLeft;
                nextRate = rateLeft > 0 ? static_cast<RateChangeEntry*>(mRateChanges.Index(rateIndex))->offset : -1.0;
                if (entry->rate != currentRate && entry->rate != 0.0)
                {
                    currentRate = entry->rate;
                    tempoPercent = 100.0 / currentRate;
                    tempoChanged = true;
                    position = firstPass ? 0 : frameAt(std::trunc((t - from) * k * p));
                }
            }
        }
        if (usesPitch && pitchLeft > 0 && nextPitch == t)
        {
            auto* entry =
                pitchIndex < pitchCount ? static_cast<PitchChangeEntry*>(mPitchChanges.Index(pitchIndex)) : nullptr;
            if (entry == nullptr)
                break;
            --pitchLeft;
            ++pitchIndex;
            nextPitch =
                pitchLeft > 0 ? static_cast<PitchChangeEntry*>(mPitchChanges.Index(pitchIndex))->offset : -1.0;
            if (entry->pitch != currentPitch)
            {
                previousPitch = currentPitch;
                currentPitch = entry->pitch;
                pitchPercent = 100.0 * currentPitch;
                pitchChanged = true;
                position = firstPass ? 0 : frameAt(std::trunc((t - from) * k * r * p));
            }
        }
        if ((tempoChanged || pitchChanged) && t - from >= 0.0)
        {
            if (!pushed && previousPitch != 1.0 && t - from > 0.0)
                clip->TempoEventPush(0, false, 1.0, true, 100.0 * previousPitch);
            clip->TempoEventPush(position, tempoChanged, tempoPercent, pitchChanged, pitchPercent);
            pushed = true;
        }
        firstPass = false;
    }
    if (!pushed && currentPitch != 1.0)
        clip->TempoEventPush(0, false, 1.0, true, 100.0 * currentPitch);
}

TRenderResult CPCMSound::MixData(int frames, tWAVEFORMATEX* format, LONG& bytes, CAudioBuffer* target, int thread,
                                 double offset)
{
    Lock();
    if (mDecoder != nullptr && mDecoder->EnableStream(1) == 0)
    {
        SetLastError(SND_ERR_DECODER_STREAM);
        Unlock();
        return kRenderFailed;
    }
    IClipAudioBuffer* clip = GetClipBuffer();
    if (clip == nullptr || format == nullptr || format->nSamplesPerSec == 0)
    {
        bytes = 0;
        Unlock();
        return kRenderFailed;
    }
    CPCMMixer* mixer = GetCurrentMixer();
    const double mixerRate = mixer != nullptr && mixer->GetFormat().nSamplesPerSec > 0
                                 ? mixer->GetFormat().nSamplesPerSec
                                 : 44100.0;
    int need = static_cast<int>(std::trunc(mixerRate / format->nSamplesPerSec * frames));
    if (clip->GetNumReadableSamples() < need)
    {
        Idle(nullptr);
        const int readable = clip->GetNumReadableSamples();
        if (need > readable)
            need = readable;
    }
    const int start = static_cast<int>(std::trunc(mixerRate * offset * 0.001));

    if (target != nullptr && need != 0)
    {
        const int n = need < frames - start ? need : frames - start;
        int readable = clip->GetNumReadableSamples();
        DWORD consumed = 0;
        CAudioBuffer* node = clip->GetNode();
        if (n > 0 && node != nullptr)
        {
            bool mixed = false;
            int counted = 0;
            int uncounted = 0;
            while (!mixed && counted < kMaxMixTries && uncounted < kMaxUncountedMixTries)
            {
                mixed = target->MixTo(*node, start, start + n, thread, nullptr, nullptr) != 0;
                if (mixed)
                    break;
                const int now = clip->GetNumReadableSamples();
                if (readable > now)
                    consumed += static_cast<DWORD>(readable - now);
                Idle(nullptr);
                readable = clip->GetNumReadableSamples();
                if (clip->IsNoiseReductionOn())
                    ++uncounted;
                else
                    ++counted;
            }
            if (!mixed)
                Log(" ************ IMPORTANT notify developers - Idle Loop was in infinite loop!!! ************** ");
        }
        const int now = clip->GetNumReadableSamples();
        if (readable > now)
            consumed += static_cast<DWORD>(readable - now);
        if (consumed != 0)
            mBuffer->UpdateReadOffset(consumed);
    }
    else
    {
        mBuffer->MarkAsFinished();
    }
    const int mixedFrames = need - start > 0 ? need - start : 0;
    bytes = static_cast<LONG>(mixedFrames * format->nBlockAlign);
    const TRenderResult result = mBuffer->BufferFinished() != 0 ? kRenderSourceFinished : kRenderDone;
    Unlock();
    return result;
}

int CPCMSound::Idle(tWAVEFORMATEX*)
{
    Lock();
    const int result = mBuffer != nullptr ? mBuffer->Fill() : 0;
    Unlock();
    return result;
}

bool CPCMSound::Pause()
{
    return mDecoder != nullptr ? mDecoder->Pause() : true;
}

bool CPCMSound::Resume()
{
    return mDecoder != nullptr ? mDecoder->Resume() : true;
}

LONG CPCMSound::CurrentPlayOffset()
{
    tWAVEFORMATEX* format = Format();
    if (mBuffer == nullptr || format == nullptr || format->nSamplesPerSec == 0)
        return 0;
    DWORD left = 0;
    mBuffer->SamplesLeftToRead(&left);
    const DWORD read = mBuffer->TotalSamplesToRead() - left;
    return static_cast<LONG>(static_cast<double>(read) / format->nSamplesPerSec * 1000.0);
}

int CPCMSound::FinishedWithPlayOnce()
{
    Lock();
    int result = 1;
    if (mBuffer != nullptr)
    {
        IClipAudioBuffer* clip = GetClipBuffer();
        const bool nothingUnread = clip == nullptr || clip->GetNumReadableSamples() == 0;
        if (mBuffer->IsLoadedOnce() != 0)
            result = nothingUnread ? 1 : 0;
        else
            result = (nothingUnread && mFile != nullptr && mFile->Tell() == mFile->GetDataEnd()) ? 1 : 0;
    }
    Unlock();
    return result;
}

DWORD CPCMSound::GetSourceBytesMixedInPlayOnceMode()
{
    Lock();
    DWORD result = 0;
    if (mFile != nullptr && mBuffer != nullptr)
    {
        if (mBuffer->IsLoadedOnce() != 0)
            result = static_cast<DWORD>(mFile->DataSize());
        else
            result = static_cast<DWORD>(mFile->Tell() - mFile->GetDataStart());
    }
    Unlock();
    return result;
}

void CPCMSound::NotifyOfNewLength()
{
    Lock();
    if (Playing() != 0 && mBuffer != nullptr)
        mBuffer->AdjustLength(std::trunc(Length(0, 0.0, 0)));
    Unlock();
    CAudioAtom::NotifyOfNewLength();
    mNotedLength = Length(0, 0.0, 0);
}

void CPCMSound::NotifySoundPlaybackComplete()
{
    if (IClipAudioBuffer* clip = GetClipBuffer())
        clip->NotifySoundPlaybackComplete();
}

int CPCMSound::Record(TRecordType type, tWAVEFORMATEX* format, const char* path, int makePeaks, LONG, bool start,
                      CConv2FileObj* writer)
{
    if (type == kRecordStart)
        return RecordStart(format, path, makePeaks, start, writer);
    return RecordFinish();
}

int CPCMSound::RecordStart(tWAVEFORMATEX* format, const char* path, int makePeaks, bool start, CConv2FileObj* writer)
{
    if (format == nullptr || format->nBlockAlign == 0 || format->nSamplesPerSec == 0 || format->wBitsPerSample == 0 ||
        format->nChannels == 0)
        return 0;
    Lock();
    SetLastError(0);
    delete mPeaks;
    mPeaks = nullptr;
    if (mFile != nullptr)
        DeleteRefObject(&mFile);
    mFile = nullptr;
    std::free(mFileFormat);
    mFileFormat = nullptr;
    FreeRecordingState(mRecording);

    if (writer != nullptr)
    {
        // The writer is the sound's file object; the recording state holds the caller's reference.
        writer->AddReference();
        mFile = writer;
    }
    else if (path != nullptr && path[0] != 0)
    {
        auto* file = new (std::nothrow) CFileObj();
        if (file == nullptr || file->Create(path) == 0)
        {
            if (file != nullptr)
                DeleteRefObject(&file);
            LogFmtA("CPCMSound::Record Could not create file '%s' to record.", path);
            Unlock();
            return 0;
        }
        mFile = file;
    }
    else
    {
        auto* memory = new (std::nothrow) CMemObj();
        if (memory == nullptr || memory->Create() == 0)
        {
            if (memory != nullptr)
                DeleteRefObject(&memory);
            Unlock();
            return 0;
        }
        mFile = memory;
        makePeaks = 0;
    }

    mRecording = new (std::nothrow) RecordingState();
    if (mRecording == nullptr)
    {
        Unlock();
        return 0;
    }
    mRecording->makePeaks = makePeaks;
    mRecording->format = *format;
    if (makePeaks != 0)
    {
        mPeaks = new (std::nothrow) NewPeaks();
        char peakPath[MAX_PATH];
        if (mPeaks != nullptr && NewPeaks::GeneratePeakFileName(dynamic_cast<CFileObj*>(mFile), peakPath) &&
            mPeaks->CreatePeakFile(peakPath, mRecording->format))
        {
            mPeaks->SetPCMSound(this);
        }
        else
        {
            delete mPeaks;
            mPeaks = nullptr;
            mRecording->makePeaks = 0;
        }
    }

    if (writer != nullptr)
    {
        const size_t formatBytes = sizeof(WAVEFORMATEX) + format->cbSize;
        mFileFormat = static_cast<tWAVEFORMATEX*>(std::malloc(formatBytes));
        if (mFileFormat == nullptr)
        {
            Unlock();
            return 0;
        }
        std::memcpy(mFileFormat, format, formatBytes);
        mRecording->external = writer;
        Unlock();
        return 1;
    }

    const char* name = pathOf(mFile);
    mRecording->writer = new (std::nothrow) CRIFF();
    if (mRecording->writer == nullptr || mRecording->writer->Create(mFile, kWaveID) == 0)
    {
        LogFmtA("CPCMSound::Record Failed to create WAV RIFF CHUNK for file '%s'", name);
        SetLastError(SND_ERR_RECORD_CREATE);
        Unlock();
        return 0;
    }
    const size_t formatBytes = sizeof(WAVEFORMATEX) + format->cbSize;
    mFileFormat = static_cast<tWAVEFORMATEX*>(std::malloc(formatBytes));
    if (mFileFormat == nullptr)
    {
        Unlock();
        return 0;
    }
    std::memcpy(mFileFormat, format, formatBytes);
    if (mRecording->writer->WriteSubChunk(kFmtID, mFileFormat, static_cast<DWORD>(formatBytes)) == 0)
    {
        LogFmtA("CPCMSound::Record Failed to create FOURCC_DATA CHUNK for file '%s'", name);
        Unlock();
        return 0;
    }
    if (mRecording->writer->StartWriteStream(FOURCC_DATA) == 0)
    {
        Unlock();
        return 0;
    }
    if (!start)
    {
        Unlock();
        return 1;
    }
    const SoundMixerLinks& links = GetSoundMixerLinks();
    int result = 0;
    if (links.record != nullptr)
    {
        const int devices = links.numRecordingDevices != nullptr ? links.numRecordingDevices() : 0;
        result = links.record(this, format, devices);
    }
    if (result != 0)
        mRecordingArmed = 1;
    else
        LogFmtA("CPCMSound::Record zeMixer->Record(...) for file '%s'", name);
    Unlock();
    return result;
}

int CPCMSound::RecordQueue(TRecordType type, tWAVEFORMATEX* format, int a, int b, int c, const char* path,
                           int makePeaks, LONG length, CConv2FileObj* writer, bool flag)
{
    if (Record(type, format, path, makePeaks, length, false, writer) == 0)
        return 0;
    const SoundMixerLinks& links = GetSoundMixerLinks();
    if (links.recordQueue == nullptr || GetCurrentMixer() == nullptr)
        return 0;
    if (links.recordQueue(this, format, a, b, c, flag) == 0)
        return 0;
    mRecordingArmed = 1;
    return 1;
}

TRenderResult CPCMSound::WriteData(_bufferType* block)
{
    if (block == nullptr || block->format == nullptr || block->format->nBlockAlign == 0 || mRecording == nullptr)
        return kRenderFailed;
    const DWORD align = block->format->nBlockAlign;
    // A block in another format than the file's would corrupt it (and its length): it is refused.
    const WAVEFORMATEX& file = mRecording->format;
    if (file.nBlockAlign != 0 &&
        (block->format->nSamplesPerSec != file.nSamplesPerSec || block->format->nChannels != file.nChannels ||
         align != file.nBlockAlign || block->format->wBitsPerSample != file.wBitsPerSample))
    {
        mRecording->writeFailed = true;
        return kRenderFailed;
    }
    block->byteLength -= block->byteLength % align;
    const DWORD length = block->byteLength;
    DWORD written = 0;
    const SoundMixerLinks& links = GetSoundMixerLinks();
    if (links.hasRecordWriteThread != nullptr && links.hasRecordWriteThread() && links.queueRecordWrite != nullptr)
    {
        NewPeaks* peaks = mRecording->makePeaks != 0 ? mPeaks : nullptr;
        if (links.queueRecordWrite(mRecording->writer, mRecording->external, block->data, length, peaks, this))
            written = length;
    }
    else
    {
        if (mRecording->makePeaks != 0 && mPeaks != nullptr)
            mPeaks->WritePeakData(block->data, length);
        if (mRecording->writer != nullptr && length > 0)
        {
            const int n = mRecording->writer->WriteStreamData(block->data, static_cast<int>(length));
            written = n > 0 ? static_cast<DWORD>(n) : 0;
        }
        else if (mRecording->external != nullptr && length > 0)
        {
            // A converting writer reports the bytes it produced; any non-negative result took the whole block.
            DWORD consumed = 0;
            written = mRecording->external->WriteStreamData(block->data, length, &consumed) >= 0 ? length : 0;
        }
    }
    mRecording->framesWritten += written / align;
    if (written != length)
    {
        mRecording->writeFailed = true;
        return kRenderFailed;
    }
    return kRenderDone;
}

int CPCMSound::RecordFinish()
{
    Lock();
    const SoundMixerLinks& links = GetSoundMixerLinks();
    if (links.stopAtom != nullptr)
        links.stopAtom(this, 0);
    if (mRecording != nullptr && mRecording->writer == nullptr && mRecording->external != nullptr)
    {
        const int result = RecordFinishExternal();
        Unlock();
        return result;
    }
    if (mRecording == nullptr || mRecording->writer == nullptr || mFile == nullptr)
    {
        FreeRecordingState(mRecording);
        Unlock();
        return 0;
    }
    CRIFF* writer = mRecording->writer;
    writer->EndWriteStream();
    mRecordingArmed = 0;

    const WAVEFORMATEX format = mRecording->format;
    const DWORD align = format.nBlockAlign;
    const DWORD perSecond = format.nAvgBytesPerSec;
    delete mBuffer;
    mBuffer = new (std::nothrow) CPCMBuffer();
    double length = 0.0;
    if (mBuffer != nullptr)
    {
        mBuffer->SetParentPCMSound(this);
        mBuffer->SetFormat(format);
        DWORD readAhead = static_cast<DWORD>(static_cast<std::uint64_t>(perSecond) * 2000 / 1000);
        readAhead -= align > 0 ? readAhead % align : 0;
        if (mBuffer->Init(mFile, readAhead, 0, 25) == 0)
        {
            delete mBuffer;
            mBuffer = nullptr;
        }
    }
    writer->SeekToLevelBeginning();
    std::int64_t position = 0;
    std::int64_t size = 0;
    if (writer->SeekToChunk(FOURCC_DATA, 0, 0) != 0)
    {
        _chunkInfo master;
        _subChunk current;
        writer->GetCurrentChunkInfo(&master, &current);
        position = writer->GetCurrentSubChunkOffset() + 8;
        size = current.chunkSize;
    }
    mFile->SetDataOffsets(static_cast<std::uint32_t>(position), position + size);
    length = perSecond > 0 ? static_cast<double>(size) / perSecond * 1000.0 : 0.0;
    SetVirtualLength(length, 1, 1);
    writer->Close();
    if (auto* disk = dynamic_cast<CFileObj*>(mFile))
        disk->ReOpen(0);
    else
        mFile->SetWriteMode(0);
    if (mBuffer != nullptr)
        mBuffer->SetRefObj(mFile);

    if (mRecording->makePeaks != 0 && mPeaks != nullptr)
        mPeaks->FinishPeakFile();
    SetLoopEnd(length);
    SetMediaLength(length);
    const bool failed = mRecording->writeFailed;
    FreeRecordingState(mRecording);
    Unlock();
    // A take that lost blocks is kept, but reported.
    if (failed)
        Log("CPCMSound::Record - blocks of the recording could not be written");
    return 1;
}

int CPCMSound::RecordFinishExternal()
{
    CConv2FileObj* external = mRecording->external;
    external->EndWriteStream();
    mRecordingArmed = 0;
    const WAVEFORMATEX format = mRecording->format;
    const double length = format.nAvgBytesPerSec > 0 ? static_cast<double>(format.nBlockAlign) *
                                                           static_cast<double>(mRecording->framesWritten) /
                                                           format.nAvgBytesPerSec * 1000.0
                                                     : 0.0;
    // The sound lets go of the writer as its file; the recording state still holds it.
    if (mFile == external)
    {
        CRefObj* held = mFile;
        mFile = nullptr;
        DeleteRefObject(&held);
    }
    external->Close();
    if (mRecording->makePeaks != 0 && mPeaks != nullptr)
        mPeaks->FinishPeakFile();
    SetLoopEnd(length);

    const bool failed = mRecording->writeFailed;
    const std::string path = external->FilePath();
    int result = 1;
    auto* file = new (std::nothrow) CFileObj();
    if (file != nullptr && file->Open(path.c_str(), 0, 0) != 0)
    {
        std::free(mFileFormat);
        mFileFormat = nullptr;
        result = InitialLoad(file, 2000, 1, 1, 1, 1, 1, nullptr, nullptr, 0, 0, 0);
    }
    if (file != nullptr)
        DeleteRefObject(&file);
    FreeRecordingState(mRecording);
    if (failed)
        Log("CPCMSound::Record - blocks of the recording could not be written");
    return result;
}
