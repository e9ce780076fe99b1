// Peak metering of the signal passing one point of the engine: every 20 ms of
// audio the left and right peaks go to the subscribers.
#pragma once

#include "utilities/CLock.h"
#include "utilities/CMyArrayList.h"

class AudioMeteringCallback;

class AudioMetering : public CLock
{
public:
    AudioMetering();
    ~AudioMetering();
    AudioMetering(const AudioMetering&) = delete;
    AudioMetering& operator=(const AudioMetering&) = delete;

    void AddMeteringSubscriber(AudioMeteringCallback* subscriber);
    bool RemoveMeteringSubscriber(AudioMeteringCallback* subscriber);
    void RemoveAllSubscribers();
    int NumMeteringSubscribers() const { return mSubscribers.NumNodes(); }

    // Audio thread: each call measures one block; frames are counted once per call.
    void ProcessMeteringInterlacedBuffer(const float* stereo, int frames, int sampleRate);
    void ProcessMeteringMonoBuffer(const float* mono, int frames, int sampleRate);
    void ProcessMeteringMonoBuffers(const float* left, const float* right, int frames, int sampleRate);
    void ProcessMeteringMultipleInterlacedBuffers(float** buffers, int bufferCount, int frames, int sampleRate);
    void ProcessMeteringValues(float left, float right, int frames, int sampleRate);
    // With subscribers: peaks 0, sent at once, and the interval restarts.
    void ZeroMetering();

private:
    // The common tail of every metering call: rendering to a file reads 0, and
    // a full interval goes to the subscribers.
    bool BeginBlock();
    void EndBlock(int frames, int sampleRate);
    void NotifySubscribers();

    CMyArrayList mSubscribers;
    float mLeftPeak = 0.0f;
    float mRightPeak = 0.0f;
    float mElapsed = 0.0f;
    float mInterval = 0.02f;
};
