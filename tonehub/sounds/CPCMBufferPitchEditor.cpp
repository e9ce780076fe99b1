// The sample buffer's pitch-editor hooks. No pitch-editor plug-in can be
// hosted here, so the editor is reported absent; what a project stored about
// a sound's pitch edits is kept and handed back unchanged.
#include "tonehub/sounds/CPCMBuffer.h"

#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "tonehub/mixer/FormatConversion.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <vector>

namespace
{
std::atomic<std::uint32_t> gNextModificationID{1};
std::atomic<std::uint32_t> gNextAudioSourceID{1};
std::atomic<bool> gAbsenceLogged{false};

std::uint32_t takeNext(std::atomic<std::uint32_t>& counter)
{
    std::uint32_t current = counter.load();
    for (;;)
    {
        const std::uint32_t given = current != 0 ? current : 1;
        const std::uint32_t next = given + 1 != 0 ? given + 1 : 1;
        if (counter.compare_exchange_weak(current, next))
            return given;
    }
}

void logAbsence()
{
    if (!gAbsenceLogged.exchange(true))
        Log("CPCMBuffer: the pitch editor is not available; stored pitch edits are kept unchanged.");
}
} // namespace

unsigned CPCMBuffer::GetNextMelodyneModificationID()
{
    return gNextModificationID.load();
}

void CPCMBuffer::SetNextMelodyneModificationID(unsigned id)
{
    gNextModificationID.store(id != 0 ? id : 1);
}

unsigned CPCMBuffer::TakeNextMelodyneModificationID()
{
    return takeNext(gNextModificationID);
}

unsigned CPCMBuffer::GetNextMelodyneAudioSourceID()
{
    return gNextAudioSourceID.load();
}

void CPCMBuffer::SetNextMelodyneAudioSourceID(unsigned id)
{
    gNextAudioSourceID.store(id != 0 ? id : 1);
}

unsigned CPCMBuffer::TakeNextMelodyneAudioSourceID()
{
    return takeNext(gNextAudioSourceID);
}

bool CPCMBuffer::InitializeMelodyne(CPCMBuffer* source, unsigned mediaID, unsigned modificationID)
{
    if (mMelodyneWrapper != nullptr)
        return true;
    // No editor instance can be made. What names the edits stays with the sound.
    logAbsence();
    if (modificationID != 0)
    {
        mKeptAudioSourceID = mediaID;
        mKeptModificationID = modificationID;
    }
    else if (source != nullptr && source != this && source->GetMelodyneModificationID() != 0)
    {
        mKeptAudioSourceID = source->GetMelodyneAudioSourceID();
        mKeptModificationID = source->GetMelodyneModificationID();
    }
    return false;
}

bool CPCMBuffer::ReInitializeMelodyne(MelodyneSampleReader*, ARAAudioModificationRefMarkupType*)
{
    logAbsence();
    mMelodyneActive = false;
    return false;
}

bool CPCMBuffer::DestroyMelodyne(bool keepForUndo)
{
    if (!keepForUndo)
    {
        mKeptAudioSourceID = 0;
        mKeptModificationID = 0;
    }
    if (!mMelodyneActive)
        return false;
    mMelodyneActive = false;
    return true;
}

void CPCMBuffer::MelodyneFinishLoad()
{
    if (mMelodyneWrapper == nullptr)
        mMelodyneActive = false;
}

bool CPCMBuffer::MelodyneRead(std::int64_t first, std::int64_t count, float* const* channels)
{
    const int blockAlign = mFormat.nBlockAlign;
    const int channelCount = mFormat.nChannels;
    if (channels == nullptr || count <= 0 || first < 0 || blockAlign <= 0 || (channelCount != 1 && channelCount != 2))
        return false;
    if (count > INT_MAX / blockAlign || mStream == nullptr)
        return false;
    // Seeking wraps inside the data: a request from past its end reads nothing.
    if (first >= mStream->DataSize() / blockAlign)
        return false;
    if (first != mNextReaderFrame)
    {
        // The file is read even when the buffer holds the sound in memory.
        const std::int32_t inMemory = mInMemory;
        mInMemory = 0;
        Seek(static_cast<std::uint64_t>(first) * static_cast<std::uint64_t>(blockAlign));
        mInMemory = inMemory;
        mNextReaderFrame = first;
    }
    int given = 0;
    const BYTE* data = ReadAudioData(static_cast<int>(count * blockAlign), given);
    if (data == nullptr || given <= 0)
        return false;
    mNextReaderFrame += count;

    const int frames = given / blockAlign;
    std::vector<float> stereo(static_cast<size_t>(frames) * 2);
    ConvertFormatToFloats(data, frames, &mFormat, stereo.data());
    for (int c = 0; c < channelCount; ++c)
    {
        float* out = channels[c];
        if (out == nullptr)
            continue;
        for (int i = 0; i < frames; ++i)
            out[i] = stereo[static_cast<size_t>(2 * i + c)];
        // A short read leaves silence, never old data.
        std::fill(out + frames, out + count, 0.0f);
    }
    return true;
}

bool CPCMBuffer::GetMelodyneNoteData(CMidiSound*, float)
{
    // The note analysis is the editor's.
    logAbsence();
    return false;
}

bool CPCMBuffer::UpdateMelodyneTrim()
{
    return true;
}

bool CPCMBuffer::UpdateMelodyneTempoTimeSignature()
{
    return true;
}

bool CPCMBuffer::ResetMelodyne()
{
    return true;
}

unsigned CPCMBuffer::GetMelodyneAudioSourceID() const
{
    return mKeptAudioSourceID;
}

unsigned CPCMBuffer::GetMelodyneModificationID() const
{
    return mKeptModificationID;
}
