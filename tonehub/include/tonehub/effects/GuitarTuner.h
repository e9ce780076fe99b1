// Finds the pitch of a monophonic instrument played into a track: the nearest
// note, how many cents it is off and that note's frequency. The caller only
// converts and queues audio; a worker thread runs the detection (the YIN
// method on frames of 3192 samples at 44100 Hz).
#pragma once

#include "platform/wintypes.h"
#include "utilities/CLock.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class AudioBufferPool;
class CStack;

class GuitarTuner : public CLock
{
public:
    explicit GuitarTuner(int sampleRate);
    virtual ~GuitarTuner();
    GuitarTuner(const GuitarTuner&) = delete;
    GuitarTuner& operator=(const GuitarTuner&) = delete;

    // Queues one block of PCM in the format for the worker.
    void AddSample(WAVEFORMATEX format, char* data, int frames);
    // Adds one mono sample and analyses at once when a frame is full.
    void AddSample(double sample);
    // The last pitch found; false (outputs untouched) when there is none.
    // A4 (440 Hz) is key 49; note indices count from A.
    bool GetTuningInfo(double* noteFrequency, LONG* keyNumber, LONG* noteIndex, double* cents, char** noteName);
    // A new rate rebuilds the detector; 0 or less does nothing.
    void Reset(int sampleRate);

    // Samples of one analysis frame at the given rate (3192 at 44100 Hz).
    static int FrameLengthForRate(int sampleRate);

private:
    struct PitchDetector;
    struct QueuedBlock
    {
        std::int32_t frames;
        float* samples; // interleaved stereo, from the pool
    };

    void StartWorker();
    void StopWorker();
    void ClearStack();
    static unsigned long GuitarTunerThreadWorker(GuitarTuner* tuner);
    // Appends one sample to the detector; analyses when a frame is full (tuner's lock held).
    void FeedDetector(float sample);

    PitchDetector* mDetector = nullptr;
    std::vector<float> mConverted; // the last block as stereo floats (caller's thread)
    std::thread mWorker;
    bool mStopRequested = false;
    bool mWorkerEnded = false;
    bool mWake = false;
    std::mutex mWakeLock;
    std::condition_variable mWakeEvent;
    CStack* mQueue;
    AudioBufferPool* mPool;
};
