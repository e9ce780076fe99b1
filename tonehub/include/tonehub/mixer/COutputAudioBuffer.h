// The mixer's final output node: the master block is mixed into it each pass
// and Output converts it into the device's sample format, resampling when
// the device runs at another rate.
#pragma once

#include "tonehub/mixer/CAudioBuffer.h"

#include <cstdint>

class OstraResampler;

class COutputAudioBuffer : public CAudioBuffer
{
public:
    COutputAudioBuffer(int size, BufferSizeType sizeType);
    ~COutputAudioBuffer() override;

    void Reset(int unused) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // Device frames written into `out` (0 for a request it cannot serve,
    // which gets silence).
    int Output(WAVEFORMATEX format, char* out, long frames);
    // Ring frames start..end-1 into `out` in the format, from output frame `offset` on.
    void convertFromDouble(WAVEFORMATEX format, char* out, int offset, int start, int end);

    TAudioBufferSet* GetLastOutputBuffer() { return &mCurrentSet; }

private:
    OstraResampler* mResampler = nullptr;
    float* mResampleBuffer = nullptr;
    std::int32_t mResampleCapacity = 0;
};
