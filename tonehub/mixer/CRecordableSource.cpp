#include "tonehub/mixer/CRecordableSource.h"

#include "tonehub/mixer/AudioBufferPool.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/CStack.h"

AudioBufferPool CRecordableSource::mAudioBufferPool;

CRecordableSource::CRecordableSource()
{
    ResetRecordableSource();
}

CRecordableSource::~CRecordableSource()
{
    for (int i = 0; i < mMidiStreams.NumNodes(); ++i)
        delete static_cast<CStack*>(mMidiStreams.Index(i));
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
            stream->ClearStack();
}
