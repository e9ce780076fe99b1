#include "tonehub/mixer/COutputAudioBuffer.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/FormatConversion.h"
#include "tonehub/mixer/OstraResampler.h"
#include "tonehub/mixer/SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>

namespace
{
bool sameWaveFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b)
{
    return std::memcmp(&a, &b, sizeof(WAVEFORMATEX)) == 0;
}
} // namespace

COutputAudioBuffer::COutputAudioBuffer(int size, BufferSizeType sizeType) : CAudioBuffer(size, sizeType)
{
    mBufferType = kAudioBufferOutput;
    if (CPCMMixer* mixer = GetCurrentMixer())
    {
        mixer->RemoveObserver(this);
        mixer->AddObserver(this);
    }
}

COutputAudioBuffer::~COutputAudioBuffer()
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->RemoveObserver(this);
    std::free(mResampleBuffer);
    delete mResampler;
}

void COutputAudioBuffer::Reset(int)
{
    if (mRing)
        mClearOnNextMix = 1;
    mReadPosition = mWritePosition = mReadable = 0;
    mFramesProcessed = 0;
    mHasBeenMixedTo = false;
}

void COutputAudioBuffer::NotificationsWanted(Observable* from)
{
    if (from)
        from->RegisterObservations(this, kMixerStopped, kMixerFormatChanged, -1);
}

void COutputAudioBuffer::Notify(int message, void* data, Observable* from)
{
    if (message == kMixerStopped)
    {
        Lock();
        mReadPosition = mWritePosition = mReadable = 0;
        mHasBeenMixedTo = false;
        if (mResampler)
            mResampler->Reset();
        Unlock();
        return;
    }
    if (message == kMixerFormatChanged && mResampler)
        mResampler->Reset();
    CAudioBuffer::Notify(message, data, from);
}

// --- Audio thread -------------------------------------------------------------------------

int COutputAudioBuffer::Output(WAVEFORMATEX format, char* out, long frames)
{
    if (out == nullptr || frames <= 0)
        return 0;
    CPCMMixer* mixer = GetCurrentMixer();
    const int n = static_cast<int>(frames);
    const bool otherRate = format.nSamplesPerSec != mInternalFormat.nSamplesPerSec;
    const bool mixerOutput = mixer && sameWaveFormat(format, mixer->GetOutputFormat()) &&
                             mixer->GetOutputFormat().nBlockAlign != 0 &&
                             n == mixer->GetOutputBufferSize() / mixer->GetOutputFormat().nBlockAlign;
    int c = n;
    if (otherRate && mixerOutput && mixer->GetFormat().nBlockAlign != 0)
        c = mixer->GetCurrentBufferSize() / mixer->GetFormat().nBlockAlign;

    if (GetNumReadableSamples() < c)
        AddSilence(c - GetNumReadableSamples());
    if (mRing == nullptr)
        return 0;
    TAudioBufferSet* set = ViewBuffers(c);
    const _tabuffer* p = set->buffers[0];
    const int m = std::min(p->frames, n);
    if (!otherRate)
    {
        ConvertFloatsToFormat(p->data, m, &format, out);
        return m;
    }
    if (mixerOutput)
    {
        // c node frames make one device buffer of n frames.
        if (mResampleCapacity < n)
        {
            std::free(mResampleBuffer);
            mResampleBuffer = static_cast<float*>(std::malloc(sizeof(float) * 2 * static_cast<size_t>(n)));
            mResampleCapacity = mResampleBuffer ? n : 0;
        }
        if (mResampler == nullptr)
            mResampler = new OstraResampler;
        if (mResampleBuffer)
        {
            mResampler->ResampleENGINE_TYPEStereo(p->data, std::min(c, p->frames), mResampleBuffer, n);
            ConvertFloatsToFormat(mResampleBuffer, n, &format, out);
            return n;
        }
    }
    const int bytes = m * format.nBlockAlign;
    std::memset(out, format.wBitsPerSample == 8 ? 128 : 0, static_cast<size_t>(std::max(bytes, 0)));
    return 0;
}

void COutputAudioBuffer::convertFromDouble(WAVEFORMATEX format, char* out, int offset, int start, int end)
{
    if (out == nullptr || mRing == nullptr || start < 0 || offset < 0)
        return;
    end = std::min(end, mCapacity);
    const bool stereo = format.nChannels == 2;
    if (!stereo && format.nChannels != 1)
        return;
    const int frameBytes = format.nBlockAlign;
    for (int f = start; f < end; ++f)
    {
        const float left = mRing[2 * f];
        const float right = mRing[2 * f + 1];
        char* dst = out + static_cast<size_t>(offset + f - start) * frameBytes;
        switch (format.wBitsPerSample)
        {
        case 8:
            if (stereo)
            {
                dst[0] = static_cast<char>(doclip_uchar(left * 127.0 + 128.0));
                dst[1] = static_cast<char>(doclip_uchar(right * 127.0 + 128.0));
            }
            else
                dst[0] = static_cast<char>(doclip_uchar((static_cast<double>(left) + right) * 63.5 + 128.0));
            break;
        case 16:
        {
            std::int16_t s[2];
            if (stereo)
            {
                s[0] = doclip_short(left * 32767.0);
                s[1] = doclip_short(right * 32767.0);
            }
            else
                s[0] = doclip_short((static_cast<double>(left) + right) * 16383.5);
            std::memcpy(dst, s, stereo ? 4 : 2);
            break;
        }
        case 32:
        {
            float s[2];
            if (stereo)
            {
                s[0] = doclip_float(left);
                s[1] = doclip_float(right);
            }
            else
                s[0] = doclip_float((static_cast<double>(left) + right) * 0.5);
            std::memcpy(dst, s, stereo ? 8 : 4);
            break;
        }
        case 64:
        {
            double s[2];
            if (stereo)
            {
                s[0] = std::clamp(static_cast<double>(left), -1.0, 1.0);
                s[1] = std::clamp(static_cast<double>(right), -1.0, 1.0);
            }
            else
                s[0] = std::clamp((static_cast<double>(left) + right) * 0.5, -1.0, 1.0);
            std::memcpy(dst, s, stereo ? 16 : 8);
            break;
        }
        default:
            return;
        }
    }
}
