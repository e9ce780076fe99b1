// Streaming sample-rate converter: each call turns n input frames into exactly
// m output frames, keeping enough state that consecutive blocks join smoothly.
#pragma once

class OstraResampler
{
public:
    OstraResampler();

    void Reset();

    // Linear interpolation; the output runs one input sample behind so that a
    // block continues from the previous block's last sample.
    void ResampleENGINE_TYPEMono(const float* input, int inFrames, float* output, int outFrames);
    void ResampleENGINE_TYPEStereo(const float* input, int inFrames, float* output, int outFrames);

    // Four-point cubic interpolation of interleaved stereo; every block is fitted
    // exactly (no carry), the last output frame is the last input frame.
    void SplineResampleENGINE_TYPEStereo(const float* input, int inFrames, float* output, int outFrames);

private:
    void linear(const float* input, int inFrames, float* output, int outFrames, int channels);
    static void spline(float* history, const float* input, int inFrames, float* output, int outFrames);

    float mLastLeft;
    float mLastRight;
    double mCarry;
    float mLeftHistory[4];
    float mRightHistory[4];
};
