#include "tonehub/mixer/CopulaTimeStretch.h"

#include "fileutil/Log.h"
#include "utilities/CSmartLock.h"

#include <algorithm>
#include <cstdlib>

CopulaTimeStretch::Scratch CopulaTimeStretch::sInputScratch[CopulaTimeStretch::kThreadSlots];
CopulaTimeStretch::Scratch CopulaTimeStretch::sOutputScratch[CopulaTimeStretch::kThreadSlots];

CopulaTimeStretch::CopulaTimeStretch(int sampleRate) : CopulaTimeStretch(sampleRate, &CopulaCreateInstance)
{
}

CopulaTimeStretch::CopulaTimeStretch(int sampleRate, CopulaCreateFunction create) : mSampleRate(sampleRate)
{
    const int result = create ? create(&mKit, sampleRate, 2, 1) : -1;
    if (result != 0)
    {
        LogFmtA("CopulaCreateInstance: ERROR with return code %i.", result);
        delete mKit;
        mKit = nullptr;
    }
    if (mKit)
    {
        mKit->SetTempoPercent(100.0f);
        mKit->SetPitchPercent(100.0f);
    }
    // The queues grow only to what they must hold; give them the room of a
    // few of the stretcher's blocks now, so that the mixing threads do not
    // allocate while the stream settles.
    ReserveFrames(mInput, kReservedFrames);
    ReserveFrames(mOutput, kReservedFrames);
}

void CopulaTimeStretch::ReserveFrames(InterlacedAudioBuffer& buffer, int frames)
{
    buffer.AddSilence(frames);
    buffer.Reset(); // keeps the block
}

CopulaTimeStretch::~CopulaTimeStretch()
{
    delete mKit;
    std::free(mOwnInput.frames);
    std::free(mOwnOutput.frames);
}

float* CopulaTimeStretch::ScratchFor(Scratch& s, int frames)
{
    if (s.capacity < frames)
    {
        std::free(s.frames);
        s.frames = nullptr;
        s.capacity = 0;
        void* memory = nullptr;
        if (posix_memalign(&memory, 16, static_cast<size_t>(frames) * 2 * sizeof(float)) != 0)
            return nullptr;
        s.frames = static_cast<float*>(memory);
        s.capacity = frames;
    }
    return s.frames;
}

CopulaTimeStretch::Scratch& CopulaTimeStretch::InputScratch(int threadIndex)
{
    return threadIndex >= 0 && threadIndex < kThreadSlots ? sInputScratch[threadIndex] : mOwnInput;
}

CopulaTimeStretch::Scratch& CopulaTimeStretch::OutputScratch(int threadIndex)
{
    return threadIndex >= 0 && threadIndex < kThreadSlots ? sOutputScratch[threadIndex] : mOwnOutput;
}

// --- Audio thread.

int CopulaTimeStretch::Process(const float* stereo, int frames, int threadIndex)
{
    CSmartLock guard(this);
    if (mKit == nullptr)
        return frames;
    if (stereo != nullptr && frames > 0)
        mInput.AddSamples(stereo, frames);

    int fed = 0;
    int wanted = mKit->GetFramesWanted();
    if (wanted >= 1)
    {
        Scratch& in = InputScratch(threadIndex);
        while (mInput.GetNumSamples() > 0)
        {
            const int c = std::min(wanted, mInput.GetNumSamples());
            float* scratch = ScratchFor(in, c);
            if (scratch == nullptr || mInput.ReadSamples(scratch, c) != c)
                break;
            mKit->WriteInput(scratch, c, 0);
            mFramesFed += c;
            mHasProcessed = true;
            fed += c;
            wanted = mKit->GetFramesWanted();
            if (wanted < 1)
                break;
        }
    }

    mKit->Process();
    Scratch& out = OutputScratch(threadIndex);
    for (int available = mKit->GetFramesAvailable(); available > 0; available = mKit->GetFramesAvailable())
    {
        float* scratch = ScratchFor(out, available);
        // A failed read leaves the output as it is for this pass.
        if (scratch == nullptr || mKit->ReadOutput(scratch, available) != 0)
            break;
        mOutput.AddSamples(scratch, available);
        mKit->Process();
    }
    return fed;
}

int CopulaTimeStretch::GetNumInputFramesWanted()
{
    CSmartLock guard(this);
    if (mKit == nullptr)
        return 0;
    return std::max(mKit->GetFramesWanted() - mInput.GetNumSamples(), 0);
}

int CopulaTimeStretch::GetNumOutputFrames()
{
    CSmartLock guard(this);
    return mOutput.GetNumSamples();
}

void CopulaTimeStretch::ReadOutput(float* stereo, int frames)
{
    CSmartLock guard(this);
    mOutput.ReadSamples(stereo, frames);
}

float* CopulaTimeStretch::GetOutputBuffer()
{
    return mOutput.GetInternalBuffer();
}

void CopulaTimeStretch::ClearOutput()
{
    mOutput.Reset();
}

// --- Set-up (mixing threads and the pool).

void CopulaTimeStretch::Reset(int sampleRate)
{
    CSmartLock guard(this);
    mInput.Reset();
    mOutput.Reset();
    if (mKit)
    {
        if (sampleRate != mSampleRate)
        {
            // The instance runs at the new rate from now on: remember it, so
            // that a later reset to the instance's own rate keeps it there.
            if (mKit->Reinitialise(sampleRate) == 0)
                mSampleRate = sampleRate;
        }
        else if (mHasProcessed)
        {
            mKit->Reset();
        }
    }
    mFormantFollowsPitch = false;
    mHasProcessed = false;
    mTempo = 100.0;
    mPitch = 100.0;
    if (mKit)
    {
        mKit->SetPitchPercent(100.0f);
        mKit->SetTempoPercent(static_cast<float>(mTempo));
        mKit->SetFormantPercent(100.0f);
    }
}

void CopulaTimeStretch::SetTempo(double percent)
{
    if (mKit == nullptr || percent == mTempo)
        return;
    CSmartLock guard(this);
    mKit->SetTempoPercent(static_cast<float>(percent));
    mTempo = percent;
}

void CopulaTimeStretch::SetPitch(double percent)
{
    if (mKit == nullptr || percent == mPitch)
        return;
    CSmartLock guard(this);
    mKit->SetPitchPercent(static_cast<float>(percent));
    if (mFormantFollowsPitch)
        mKit->SetFormantPercent(static_cast<float>(percent));
    mPitch = percent;
}

void CopulaTimeStretch::SetParameters(double tempo, double pitch, bool formantFollowsPitch)
{
    SetTempo(tempo);
    SetPitch(pitch);
    if (mKit != nullptr && formantFollowsPitch != mFormantFollowsPitch)
    {
        CSmartLock guard(this);
        mKit->SetFormantPercent(formantFollowsPitch ? static_cast<float>(mPitch) : 100.0f);
        mFormantFollowsPitch = formantFollowsPitch;
    }
}
