// The time-stretch and pitch-shift engine behind CopulaTimeStretch: a stereo
// instance that is fed exactly the input frames it asks for and drained of
// the frames it has ready. Settings are percentages.
#pragma once

class CopulaInstance
{
public:
    virtual ~CopulaInstance() = default;

    // The instance continues at the new rate; 0 on success.
    virtual int Reinitialise(int sampleRate) = 0;
    // Clears the buffered state.
    virtual void Reset() = 0;
    // Runs the engine on what was fed.
    virtual void Process() = 0;
    // Output frames ready.
    virtual int GetFramesAvailable() = 0;
    // Input frames needed next; below 1 when none are needed.
    virtual int GetFramesWanted() = 0;
    // 0 when `frames` interleaved stereo frames were delivered.
    virtual int ReadOutput(float* stereo, int frames) = 0;
    virtual void WriteInput(const float* stereo, int frames, int flags) = 0;
    // 25 to 400; other values are refused.
    virtual void SetPitchPercent(float percent) = 0;
    virtual void SetFormantPercent(float percent) = 0;
    // Playback speed x 100, above 0 and up to 800; other values are refused.
    virtual void SetTempoPercent(float percent) = 0;
};

using CopulaCreateFunction = int (*)(CopulaInstance** instance, int sampleRate, int channels, int mode);

// Creates an instance over Rubber Band (real-time mode, output aligned with
// the input: the engine's start delay is padded and trimmed away). Returns 0
// and sets *instance, or an error code with *instance null. The caller
// deletes the instance.
int CopulaCreateInstance(CopulaInstance** instance, int sampleRate, int channels, int mode);
