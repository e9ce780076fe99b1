// The engine's time-stretch and pitch-shift wrapper: stereo frames go into an
// input FIFO, the kit is fed exactly as many as it asks for, and everything it
// has ready is drained into an output FIFO. Tempo, pitch and formant settings
// are kept in percent (100 = the recording's own speed and pitch).
#pragma once

#include "tonehub/mixer/CopulaKit.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "utilities/CLock.h"

#include <cstdint>

class CopulaTimeStretch : public CLock
{
public:
    static constexpr int kThreadSlots = 64;

    explicit CopulaTimeStretch(int sampleRate);
    // The same with another kit (tests, other engines).
    CopulaTimeStretch(int sampleRate, CopulaCreateFunction create);
    virtual ~CopulaTimeStretch();
    CopulaTimeStretch(const CopulaTimeStretch&) = delete;
    CopulaTimeStretch& operator=(const CopulaTimeStretch&) = delete;

    // Audio thread (wrapper lock). Returns the frames fed to the kit during
    // the call; without a kit the frames are ignored and their count returned.
    // threadIndex: the mixing thread's index, 0-63.
    int Process(const float* stereo, int frames, int threadIndex);
    int GetNumInputFramesWanted();
    int GetNumOutputFrames();
    void ReadOutput(float* stereo, int frames);
    // No lock: for the clip's own thread between the locked calls.
    float* GetOutputBuffer();
    void ClearOutput();

    // Empties both FIFOs and puts tempo, pitch and formants back to 100 %;
    // another rate re-initialises the kit at that rate.
    void Reset(int sampleRate);
    void SetTempo(double percent);
    void SetPitch(double percent);
    void SetParameters(double tempo, double pitch, bool formantFollowsPitch);

    bool HasKit() const { return mKit != nullptr; }
    bool HasProcessed() const { return mHasProcessed; }
    int GetSampleRate() const { return mSampleRate; }
    double GetTempo() const { return mTempo; }
    double GetPitch() const { return mPitch; }
    bool GetFormantFollowsPitch() const { return mFormantFollowsPitch; }
    int GetFramesFed() const { return mFramesFed; }
    int GetNumInputFramesQueued() { return mInput.GetNumSamples(); }

private:
    struct Scratch
    {
        float* frames = nullptr;
        std::int32_t capacity = 0;
    };
    // The thread's scratch pair (the instance's own for an index outside 0-63),
    // grown to at least `frames`; null when memory runs out.
    float* ScratchFor(Scratch& s, int frames);
    Scratch& InputScratch(int threadIndex);
    Scratch& OutputScratch(int threadIndex);
    static constexpr int kReservedFrames = 8192;
    static void ReserveFrames(InterlacedAudioBuffer& buffer, int frames);

    InterlacedAudioBuffer mInput;
    InterlacedAudioBuffer mOutput;
    CopulaInstance* mKit = nullptr;
    std::int32_t mSampleRate;
    double mTempo = 100.0;
    double mPitch = 100.0;
    bool mFormantFollowsPitch = false;
    bool mHasProcessed = false;
    std::int32_t mFramesFed = 0;
    Scratch mOwnInput;
    Scratch mOwnOutput;

    static Scratch sInputScratch[kThreadSlots];
    static Scratch sOutputScratch[kThreadSlots];
};
