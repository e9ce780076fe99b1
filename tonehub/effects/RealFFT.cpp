#include "tonehub/effects/RealFFT.h"

#include <fftw3.h>

#include <cstring>
#include <mutex>

namespace
{
// FFTW's planner is not re-entrant; executing plans is.
std::mutex& fftwPlannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

struct RealFFT::Plans
{
    float* real = nullptr;
    fftwf_complex* complex = nullptr;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

RealFFT::RealFFT(int length) : mLength(length < 2 ? 2 : length), mPlans(new Plans)
{
    const std::lock_guard<std::mutex> guard(fftwPlannerLock());
    mPlans->real = fftwf_alloc_real(static_cast<size_t>(mLength));
    mPlans->complex = fftwf_alloc_complex(static_cast<size_t>(mLength / 2 + 1));
    mPlans->forward = fftwf_plan_dft_r2c_1d(mLength, mPlans->real, mPlans->complex, FFTW_ESTIMATE);
    mPlans->inverse = fftwf_plan_dft_c2r_1d(mLength, mPlans->complex, mPlans->real, FFTW_ESTIMATE);
}

RealFFT::~RealFFT()
{
    const std::lock_guard<std::mutex> guard(fftwPlannerLock());
    fftwf_destroy_plan(mPlans->forward);
    fftwf_destroy_plan(mPlans->inverse);
    fftwf_free(mPlans->real);
    fftwf_free(mPlans->complex);
    delete mPlans;
}

void RealFFT::Forward(const float* input, float* spectrum)
{
    const int half = mLength / 2;
    std::memcpy(mPlans->real, input, sizeof(float) * static_cast<size_t>(mLength));
    fftwf_execute(mPlans->forward);
    const fftwf_complex* c = mPlans->complex;
    for (int k = 0; k <= half; ++k)
        spectrum[k] = c[k][0];
    for (int k = 1; k < half; ++k)
        spectrum[half + k] = c[k][1];
}

void RealFFT::Inverse(const float* spectrum, float* output)
{
    const int half = mLength / 2;
    fftwf_complex* c = mPlans->complex;
    c[0][0] = spectrum[0];
    c[0][1] = 0.0f;
    c[half][0] = spectrum[half];
    c[half][1] = 0.0f;
    for (int k = 1; k < half; ++k)
    {
        c[k][0] = spectrum[k];
        c[k][1] = spectrum[half + k];
    }
    fftwf_execute(mPlans->inverse);
    std::memcpy(output, mPlans->real, sizeof(float) * static_cast<size_t>(mLength));
}
