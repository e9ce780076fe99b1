#include "tonehub/mixer/CRecordableSource.h"

#include "tonehub/mixer/AudioBufferPool.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/BufferType.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CStack.h"

#include <cstring>

namespace
{
// Deletes the event lists still waiting in a stream.
void ClearStreamLists(CStack* stream)
{
    while (stream->NumNodes() > 0)
        delete static_cast<CMyList*>(stream->Pop());
}
} // namespace

AudioBufferPool CRecordableSource::mAudioBufferPool;

CRecordableSource::CRecordableSource()
{
    ResetRecordableSource();
}

CRecordableSource::~CRecordableSource()
{
    for (int i = 0; i < mMidiStreams.NumNodes(); ++i)
        if (auto* stream = static_cast<CStack*>(mMidiStreams.Index(i)))
        {
            ClearStreamLists(stream);
            delete stream;
        }
    mMidiStreams.RemoveAll();
}

CStack* CRecordableSource::GetMidiStream(CPCMTrack* track)
{
    int index = -1;
    return static_cast<CStack*>(
        mMidiStreams.ElemBySortValue(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(track)), &index));
}

void CRecordableSource::ResetRecordableSource()
{
    CPCMMixer* mixer = GetCurrentMixer();
    const DWORD rate = mixer ? mixer->GetFormat().nSamplesPerSec : 44100;
    mFormat.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    mFormat.nChannels = 2;
    mFormat.nSamplesPerSec = rate;
    mFormat.nBlockAlign = 2 * 4;
    mFormat.nAvgBytesPerSec = mFormat.nBlockAlign * rate;
    mFormat.wBitsPerSample = 32;
    mFormat.cbSize = 0;
    for (int i = 0; i < mMidiStreams.NumNodes(); ++i)
        if (auto* stream = static_cast<CStack*>(mMidiStreams.Index(i)))
            ClearStreamLists(stream);
}

namespace
{
// The mixer's list of armed sources changes under the engine lock.
void AddArmedSource(CRecordableSource* source, bool add)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return;
    mixer->Lock();
    CMyArrayList* list = mixer->GetArmedRecordableSources();
    if (add)
        list->AppendToTail(source, 0);
    else
        list->Remove(source, -1);
    mixer->Unlock();
}
} // namespace

void CRecordableSource::ArmRecordableSource(CPCMTrack* track)
{
    if (track == nullptr)
        return;
    const bool wasUnarmed = mArmCount == 0;
    if (!track->IsAudioTrack())
    {
        ++mArmCount;
        ++mMidiArmCount;
        auto* stream = new CStack;
        CPCMMixer* mixer = GetCurrentMixer();
        if (mixer)
            mixer->Lock();
        mMidiStreams.AddSorted(stream, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(track)), true);
        if (mixer)
            mixer->Unlock();
    }
    else
    {
        ++mArmCount;
        ++mAudioArmCount;
    }
    if (wasUnarmed)
    {
        mArmed = true;
        AddArmedSource(this, true);
    }
}

void CRecordableSource::DisarmRecordableSource(CPCMTrack* track)
{
    if (track == nullptr || mArmCount < 1)
        return;
    --mArmCount;
    if (track->IsAudioTrack())
        --mAudioArmCount;
    else
    {
        --mMidiArmCount;
        if (CStack* stream = GetMidiStream(track))
        {
            CPCMMixer* mixer = GetCurrentMixer();
            if (mixer)
                mixer->Lock();
            mMidiStreams.Remove(stream);
            if (mixer)
                mixer->Unlock();
            ClearStreamLists(stream);
            delete stream;
        }
    }
    if (mArmCount == 0)
    {
        mArmed = false;
        AddArmedSource(this, false);
    }
}

void CRecordableSource::GetAudioRecordingCounters(std::uint32_t& leadIn, std::uint32_t& length,
                                                  std::uint32_t& leadOut) const
{
    leadIn = static_cast<std::uint32_t>(mAudioLeadIn);
    length = static_cast<std::uint32_t>(mAudioLength);
    leadOut = static_cast<std::uint32_t>(mAudioLeadOut);
}

void CRecordableSource::SetAudioRecordingCounters(std::uint32_t leadIn, std::uint32_t length, std::uint32_t leadOut)
{
    mAudioLeadIn = static_cast<std::int32_t>(leadIn);
    mAudioLength = static_cast<std::int32_t>(length);
    mAudioLeadOut = static_cast<std::int32_t>(leadOut);
}

void CRecordableSource::GetMidiRecordingCounters(std::uint32_t& leadIn, std::uint32_t& length,
                                                 std::uint32_t& leadOut) const
{
    leadIn = static_cast<std::uint32_t>(mMidiLeadIn);
    length = static_cast<std::uint32_t>(mMidiLength);
    leadOut = static_cast<std::uint32_t>(mMidiLeadOut);
}

void CRecordableSource::SetMidiRecordingCounters(std::uint32_t leadIn, std::uint32_t length, std::uint32_t leadOut)
{
    mMidiLeadIn = static_cast<std::int32_t>(leadIn);
    mMidiLength = static_cast<std::int32_t>(length);
    mMidiLeadOut = static_cast<std::int32_t>(leadOut);
}

// --- Audio thread: blocks of an effect inside the mix pass -----------------------------------

void CRecordableSource::WriteRecordableAudio(float* stereo, unsigned frames, int id)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return;
    bufferType block;
    block.format = &mFormat;
    block.byteLength = frames * mFormat.nBlockAlign;
    block.data = stereo;
    mixer->WriteIncomingBuffer(&block, id, ArmedSourceEffect);
}

void CRecordableSource::AddRecordableBuffer(float* left, float* right, CMyList* midiEvents, unsigned frames, int id,
                                            bool passMidi)
{
    if (!mArmed && !passMidi)
        return;
    mDeviceID = id;
    if (mArmed && mAudioArmCount > 0 && left && right && frames > 0)
    {
        float* stereo = mAudioBufferPool.GetBuffer(static_cast<int>(2 * frames));
        if (stereo)
        {
            for (unsigned i = 0; i < frames; ++i)
            {
                stereo[2 * i] = left[i];
                stereo[2 * i + 1] = right[i];
            }
            WriteRecordableAudio(stereo, frames, id);
            mAudioBufferPool.ReleaseBuffer(stereo);
        }
    }
    if (mMidiArmCount > 0 || passMidi)
        WriteMidi(midiEvents, frames, id);
}

void CRecordableSource::AddRecordableBuffer(float* source, CMyList* midiEvents, unsigned frames, int id, bool passMidi)
{
    if (!mArmed && !passMidi)
        return;
    mDeviceID = id;
    if (mArmed && mAudioArmCount > 0 && source && frames > 0)
    {
        float* stereo = mAudioBufferPool.GetBuffer(static_cast<int>(2 * frames));
        if (stereo)
        {
            std::memcpy(stereo, source, sizeof(float) * 2 * frames);
            WriteRecordableAudio(stereo, frames, id);
            mAudioBufferPool.ReleaseBuffer(stereo);
        }
    }
    if (mMidiArmCount > 0 || passMidi)
        WriteMidi(midiEvents, frames, id);
}

void CRecordableSource::AddRecordableBuffer(float** buffers, int bufferCount, CMyList* midiEvents, unsigned frames,
                                            int id, bool passMidi)
{
    if (!mArmed && !passMidi)
        return;
    mDeviceID = id;
    if (mArmed && mAudioArmCount > 0 && buffers && bufferCount > 0 && buffers[0] && frames > 0)
    {
        float* stereo = mAudioBufferPool.GetBuffer(static_cast<int>(2 * frames));
        if (stereo)
        {
            std::memcpy(stereo, buffers[0], sizeof(float) * 2 * frames);
            for (int b = 1; b < bufferCount; ++b)
                if (const float* more = buffers[b])
                    for (unsigned i = 0; i < 2 * frames; ++i)
                        stereo[i] += more[i];
            WriteRecordableAudio(stereo, frames, id);
            mAudioBufferPool.ReleaseBuffer(stereo);
        }
    }
    if (mMidiArmCount > 0 || passMidi)
        WriteMidi(midiEvents, frames, id);
}

void CRecordableSource::WriteMidi(CMyList* midiEvents, unsigned frames, int id)
{
    if (midiEvents == nullptr)
        return;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return;
    mixer->WriteIncomingMidi(static_cast<int>(frames), midiEvents, id, ArmedSourceEffect);
    const int count = midiEvents->NumNodes();
    if (MixCallbackClass* callback = mixer->GetMixCallback())
        for (int i = 0; i < count; ++i)
        {
            MixCallbackMidiMessage message;
            message.message = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(midiEvents->Index(i)));
            message.source = id;
            message.reserved = 1;
            callback->MidiMessage(&message);
        }
    for (int s = 0; s < mMidiStreams.NumNodes(); ++s)
    {
        auto* stream = static_cast<CStack*>(mMidiStreams.Index(s));
        if (stream == nullptr)
            continue;
        if (count == 0)
        {
            stream->Push(nullptr);
            continue;
        }
        auto* copy = new CMyList;
        for (int i = 0; i < count; ++i)
        {
            std::int64_t offset = 0;
            void* message = midiEvents->Index(i, &offset);
            copy->AppendToTail(message, offset);
        }
        stream->Push(copy);
    }
}
