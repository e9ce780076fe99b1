// A real FFT of a fixed power-of-two length with the packed spectrum layout
// the engine's analysers and noise reduction use: values 0..N/2 are the real
// parts of bins 0..N/2, values N/2+1..N-1 the imaginary parts of bins
// 1..N/2-1. The inverse is unscaled (it returns N times the signal).
#pragma once

class RealFFT
{
public:
    // Plans the transforms (allocates); a length below 2 is raised to 2.
    explicit RealFFT(int length);
    ~RealFFT();
    RealFFT(const RealFFT&) = delete;
    RealFFT& operator=(const RealFFT&) = delete;

    int GetLength() const { return mLength; }
    // Audio thread: no allocation. input and output may be the same array.
    void Forward(const float* input, float* spectrum);
    void Inverse(const float* spectrum, float* output);

private:
    struct Plans;
    int mLength;
    Plans* mPlans;
};
