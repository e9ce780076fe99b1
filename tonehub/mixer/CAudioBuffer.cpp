#include "tonehub/mixer/CAudioBuffer.h"

#include "MixKernels.h"

#include "tonehub/mixer/AudioBufferPool.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/FormatConversion.h"

#include <algorithm>
#include <cstring>

AudioBufferPool& GetGraphBufferPool()
{
    static AudioBufferPool pool;
    return pool;
}

namespace
{
constexpr DWORD kDefaultRate = 44100;

DWORD mixerRate()
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer && mixer->GetFormat().nSamplesPerSec > 0)
        return mixer->GetFormat().nSamplesPerSec;
    return kDefaultRate;
}
} // namespace

CAudioBuffer::CAudioBuffer(int size, BufferSizeType type)
{
    const DWORD rate = mixerRate();
    mInternalFormat.wFormatTag = WAVE_FORMAT_PCM;
    mInternalFormat.nChannels = 2;
    mInternalFormat.nSamplesPerSec = rate;
    mInternalFormat.nAvgBytesPerSec = rate * 4;
    mInternalFormat.nBlockAlign = 4;
    mInternalFormat.wBitsPerSample = 16;
    mInternalFormat.cbSize = 18;
    mBufferLength = type == kBufferSizeFrames ? static_cast<float>(size) / static_cast<float>(rate) * 1000.0f
                                              : static_cast<float>(size);
    mMsPerFrame = 1000.0 / rate;
    mCapacity = ComputeCapacity();
    mRingSize = mCapacity * 2;
    mFirstPiece = new _tabuffer{nullptr, 0};
    mSecondPiece = new _tabuffer{nullptr, 0};
    mGainRamp.SetRampTime(5.0, 1.0);
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->AddObserver(this);
}

CAudioBuffer::~CAudioBuffer()
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->RemoveObserver(this);
    ReleaseRing();
    mCurrentSet = TAudioBufferSet{};
    delete mFirstPiece;
    delete mSecondPiece;
}

int CAudioBuffer::ComputeCapacity() const
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer ? mixer->GetFramesPerBuffer() * mChannelPairFactor : 0;
}

void CAudioBuffer::ResizeForMixer()
{
    Lock();
    ReleaseRing();
    mReadPosition = mWritePosition = mReadable = 0;
    mHasBeenMixedTo = false;
    mCapacity = ComputeCapacity();
    mRingSize = mCapacity * 2;
    Unlock();
}

bool CAudioBuffer::EnsureRing()
{
    if (mRing)
        return true;
    if (mCapacity <= 0)
        return false; // no mixer buffer size yet: the node holds nothing
    mRing = GetGraphBufferPool().GetBuffer(mRingSize);
    if (!mRing)
        return false;
    std::memset(mRing, 0, sizeof(float) * static_cast<size_t>(mRingSize));
    return true;
}

void CAudioBuffer::ReleaseRing()
{
    if (mRing)
        GetGraphBufferPool().ReleaseBuffer(mRing);
    mRing = nullptr;
}

void CAudioBuffer::ZeroFrames(int first, int count)
{
    if (mRing && count > 0)
        std::memset(mRing + 2 * first, 0, sizeof(float) * 2 * static_cast<size_t>(count));
}

// --- Notifications and life cycle --------------------------------------------

void CAudioBuffer::NotificationsWanted(Observable* from)
{
    if (from)
        from->RegisterObservations(this, kMixerStopped, kMixerFormatChanged, -1);
}

void CAudioBuffer::Notify(int message, void* data, Observable*)
{
    // The node's lock keeps a release from running under a mixing thread's write.
    if (message == kMixerStopped)
    {
        Lock();
        ReleaseRing();
        mReadPosition = mWritePosition = mReadable = 0;
        mHasBeenMixedTo = false;
        Unlock();
    }
    else if (message == kMixerFormatChanged)
    {
        const auto* format = static_cast<const WAVEFORMATEX*>(data);
        const DWORD rate = format && format->nSamplesPerSec ? format->nSamplesPerSec : mixerRate();
        Lock();
        mInternalFormat.nSamplesPerSec = rate;
        mInternalFormat.nAvgBytesPerSec = rate * 4;
        mMsPerFrame = 1000.0 / rate;
        ReleaseRing();
        mReadPosition = mWritePosition = mReadable = 0;
        mHasBeenMixedTo = false;
        CPCMMixer* mixer = GetCurrentMixer();
        mRingSize = (mixer ? mixer->GetFramesPerBuffer() : 0) * mChannelPairFactor * 2;
        mCapacity = mRingSize / 2;
        Unlock();
        OnFormatChange(static_cast<int>(rate));
    }
}

void CAudioBuffer::Reset(int)
{
    mReadPosition = mWritePosition = mReadable = 0;
    mFramesProcessed = 0;
    if (mRing)
        std::memset(mRing, 0, sizeof(float) * static_cast<size_t>(mRingSize));
    mGainRamp.SetSampleRate(mixerRate());
    mGainRamp.RequestReset();
}

void CAudioBuffer::NotifySoundPlaybackComplete()
{
    ReleaseRing();
    mReadPosition = mWritePosition = mReadable = 0;
}

void CAudioBuffer::OnFormatChange(int)
{
}

// --- Reading -------------------------------------------------------------------

int CAudioBuffer::GetNumReadableSamples()
{
    return mReadable;
}

int CAudioBuffer::GetNumReadableSamples(WAVEFORMATEX format)
{
    const int n = GetNumReadableSamples();
    if (format.nSamplesPerSec == mInternalFormat.nSamplesPerSec || format.nSamplesPerSec == 0)
        return n;
    return static_cast<int>(n / static_cast<float>(GetSRConversionFactor(format)));
}

bool CAudioBuffer::HasBeenMixedTo()
{
    return mHasBeenMixedTo;
}

int CAudioBuffer::GetNumWritableSamples()
{
    return std::max(0, mCapacity - mReadable);
}

int CAudioBuffer::GetNumWritableSamples(WAVEFORMATEX format)
{
    double n = GetNumWritableSamples();
    if (format.nSamplesPerSec != mInternalFormat.nSamplesPerSec && format.nSamplesPerSec != 0)
        n = static_cast<int>(n / static_cast<float>(GetSRConversionFactor(format)));
    if (mScaleType == 0 && mScaleFactor != 0.0f)
        n /= mScaleFactor;
    return static_cast<int>(n);
}

int CAudioBuffer::GetMaxBufferSamples(WAVEFORMATEX format) const
{
    if (format.nSamplesPerSec == mInternalFormat.nSamplesPerSec || format.nSamplesPerSec == 0)
        return mCapacity;
    return static_cast<int>(mCapacity / static_cast<float>(GetSRConversionFactor(format)));
}

double CAudioBuffer::GetSRConversionFactor(WAVEFORMATEX format) const
{
    if (format.nSamplesPerSec == 0)
        return 1.0;
    return static_cast<double>(mInternalFormat.nSamplesPerSec) / format.nSamplesPerSec;
}

TAudioBufferSet* CAudioBuffer::ViewBuffers(int n)
{
    mCurrentSet = TAudioBufferSet{};
    *mFirstPiece = _tabuffer{nullptr, 0};
    *mSecondPiece = _tabuffer{nullptr, 0};
    mCurrentSet.buffers[0] = mFirstPiece;
    mCurrentSet.count = 1;
    if (mReadable == 0 || mRing == nullptr || n <= 0)
        return &mCurrentSet;

    const int r = mReadPosition, w = mWritePosition, c = mCapacity;
    mFirstPiece->data = mRing + 2 * r;
    if (w > r)
        mFirstPiece->frames = std::min(n, w - r);
    else if (n <= c - r)
        mFirstPiece->frames = n;
    else
    {
        mFirstPiece->frames = c - r;
        mSecondPiece->data = mRing;
        mSecondPiece->frames = std::min(r + n - c, w);
        mCurrentSet.buffers[1] = mSecondPiece;
        mCurrentSet.count = 2;
    }
    return &mCurrentSet;
}

TAudioBufferSet* CAudioBuffer::Read(int frames, int)
{
    TAudioBufferSet* set = ViewBuffers(frames);
    if (set->count == 1)
    {
        mReadPosition += mFirstPiece->frames;
        mReadable -= mFirstPiece->frames;
    }
    else
    {
        mReadPosition = mSecondPiece->frames;
        mReadable -= mFirstPiece->frames + mSecondPiece->frames;
    }
    if (mCapacity > 0)
        mReadPosition %= mCapacity;
    return set;
}

// --- Writing (audio thread) ------------------------------------------------------

int CAudioBuffer::AddSilence(long frames)
{
    if (mDisabled)
        return static_cast<int>(frames);
    if (frames <= 0 || !EnsureRing())
        return 0;
    int n = static_cast<int>(std::min<long>(frames, mCapacity + 1L));
    const int c = mCapacity;
    if (mWritePosition + n <= c)
    {
        ZeroFrames(mWritePosition, n);
        mWritePosition += n;
    }
    else
    {
        ZeroFrames(mWritePosition, c - mWritePosition);
        const int rest = mWritePosition + n - c;
        if (mReadPosition >= rest)
        {
            ZeroFrames(0, rest);
            mWritePosition = rest;
        }
        else
        {
            // The silence would pass the read position: cut at the ring's end.
            n = c - mWritePosition;
            mWritePosition = c;
        }
    }
    mWritePosition %= c;
    mReadable = std::min(mReadable + n, c);
    mHasBeenMixedTo = false;
    return n;
}

void CAudioBuffer::Wipe(int frames)
{
    const int readable = mReadable;
    const int write = mWritePosition;
    AddSilence(frames);
    mReadable = readable;
    mWritePosition = write;
}

int CAudioBuffer::ZeroFromOffset(int frame)
{
    if (mRing && frame >= 0 && frame < mCapacity)
        ZeroFrames(frame, mCapacity - frame);
    return 1;
}

int CAudioBuffer::MixTo(CAudioBuffer& source, int start, int end, int threadIndex, CAudioBufferMixCallback* callback,
                        void* user)
{
    TAudioBufferSet* set = source.Read(end - start, threadIndex);
    if (set == nullptr)
        return 0;
    if (mDisabled)
        return end - start;
    if (callback)
        callback->MixCallback(set, user);

    Lock();
    if (!EnsureRing() || start < 0)
    {
        Unlock();
        return end - start;
    }
    const int c = mCapacity;
    if (mClearOnNextMix)
    {
        if (mWritePosition != 0)
            ZeroFrames(0, c);
        else
        {
            ZeroFrames(0, std::min(start, c));
            if (end < c)
                ZeroFrames(std::max(end, 0), c - std::max(end, 0));
        }
    }
    const bool copy = mClearOnNextMix || !mHasBeenMixedTo;
    int d = (mWritePosition + start) % c;
    for (int p = 0; p < set->count && p < 2; ++p)
    {
        const _tabuffer* piece = set->buffers[p];
        if (piece == nullptr || piece->data == nullptr)
            continue;
        const float* src = piece->data;
        int left = piece->frames;
        while (left > 0)
        {
            const int run = std::min(left, c - d);
            float* dst = mRing + 2 * d;
            if (copy)
                std::memcpy(dst, src, sizeof(float) * 2 * static_cast<size_t>(run));
            else
                mixkernels::addSamples(dst, src, 2 * run);
            src += 2 * run;
            left -= run;
            d = (d + run) % c;
        }
    }
    mClearOnNextMix = 0;
    mHasBeenMixedTo = true;
    Unlock();
    return end - start;
}

int CAudioBuffer::MixTo(float* frames, int count, int start, int end, int, CAudioBufferMixCallback* callback,
                        void* user)
{
    if (mDisabled)
        return count;
    if (callback)
        callback->MixCallback(frames, count, user);

    Lock();
    if (!EnsureRing() || start < 0 || frames == nullptr)
    {
        Unlock();
        return count;
    }
    const int c = mCapacity;
    if (mClearOnNextMix)
    {
        if (mWritePosition != 0)
            ZeroFrames(0, c);
        else
        {
            ZeroFrames(0, std::min(start, c));
            if (end < c)
                ZeroFrames(std::max(end, 0), c - std::max(end, 0));
        }
    }
    const bool copy = mClearOnNextMix || !mHasBeenMixedTo;
    int d = (mWritePosition + start) % c;
    const float* src = frames;
    int left = count;
    while (left > 0)
    {
        const int run = std::min(left, c - d);
        float* dst = mRing + 2 * d;
        if (copy)
            std::memcpy(dst, src, sizeof(float) * 2 * static_cast<size_t>(run));
        else
            mixkernels::addSamples(dst, src, 2 * run);
        src += 2 * run;
        left -= run;
        d = (d + run) % c;
    }
    mClearOnNextMix = 0;
    mHasBeenMixedTo = true;
    Unlock();
    return count;
}

void CAudioBuffer::EndMixTo(int frames)
{
    if (mDisabled || mCapacity <= 0 || frames < 0)
        return;
    mHasBeenMixedTo = false;
    mReadable = std::min(mReadable + frames, mCapacity);
    mWritePosition = (mWritePosition + frames) % mCapacity;
}

void CAudioBuffer::DoVolumePanOneBufferOpt(float* frames, int count, float volume, float pan)
{
    if (frames == nullptr || count <= 0)
        return;
    const double current = mGainRamp.GetCurrent();
    if (volume == 1.0f && current == 1.0)
    {
    }
    else if (volume == 0.0f && current == 0.0)
        std::memset(frames, 0, sizeof(float) * 2 * static_cast<size_t>(count));
    else if (current == volume)
    {
        for (int i = 0; i < 2 * count; ++i)
            frames[i] *= volume;
    }
    else
    {
        mGainRamp.SetTarget(volume);
        for (int i = 0; i < count; ++i)
        {
            mGainRamp.Step();
            const double g = mGainRamp.GetCurrent();
            frames[2 * i] = static_cast<float>(frames[2 * i] * g);
            frames[2 * i + 1] = static_cast<float>(frames[2 * i + 1] * g);
        }
    }

    if (pan > 0.0f)
        for (int i = 0; i < count; ++i)
        {
            frames[2 * i + 1] += pan * frames[2 * i];
            frames[2 * i] *= 1.0f - pan;
        }
    else if (pan < 0.0f)
    {
        const float p = -pan;
        for (int i = 0; i < count; ++i)
        {
            frames[2 * i] += p * frames[2 * i + 1];
            frames[2 * i + 1] *= 1.0f - p;
        }
    }
}

void CAudioBuffer::DoVolumePanOneSample(float* left, float* right, float volume, float pan)
{
    if (left == nullptr || right == nullptr)
        return;
    if (volume != 1.0f)
    {
        *left *= volume;
        *right *= volume;
    }
    if (pan > 0.0f)
    {
        *right += pan * *left;
        *left *= 1.0f - pan;
    }
    else if (pan < 0.0f)
    {
        *left += -pan * *right;
        *right *= 1.0f + pan;
    }
}

void CAudioBuffer::convertToDouble(WAVEFORMATEX format, const char* data, int offset, int start, int end)
{
    if (data == nullptr || start < 0 || offset < 0 || !EnsureRing())
        return;
    end = std::min(end, mCapacity);
    const int frames = end - start;
    if (frames <= 0 || (format.nChannels != 1 && format.nChannels != 2))
        return;
    const int frameBytes = format.nChannels * format.wBitsPerSample / 8;
    const auto* src = reinterpret_cast<const unsigned char*>(data) + static_cast<size_t>(offset) * frameBytes;
    float* dst = mRing + 2 * start;
    const bool stereo = format.nChannels == 2;
    switch (format.wBitsPerSample)
    {
    case 8:
        for (int i = 0; i < frames; ++i)
        {
            const float l = (src[i * frameBytes] - 128) * 0.007874016f;
            const float r = stereo ? (src[i * frameBytes + 1] - 128) * 0.007874016f : l;
            dst[2 * i] = l;
            dst[2 * i + 1] = r;
        }
        break;
    case 16:
        for (int i = 0; i < frames; ++i)
        {
            std::int16_t s[2];
            std::memcpy(s, src + static_cast<size_t>(i) * frameBytes, static_cast<size_t>(frameBytes));
            const float l = static_cast<float>(s[0] * 3.051850947599719e-05);
            dst[2 * i] = l;
            dst[2 * i + 1] = stereo ? static_cast<float>(s[1] * 3.051850947599719e-05) : l;
        }
        break;
    default:
        // 24-bit, 32-bit integer or float and 64-bit samples by their format tag.
        ConvertFormatToFloats(src, frames, &format, dst);
        break;
    }
}
