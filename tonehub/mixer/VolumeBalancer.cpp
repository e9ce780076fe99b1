#include "tonehub/mixer/VolumeBalancer.h"

#include "tonehub/mixer/FormatConversion.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/mixer/OstraResampler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int kYuleOrder = 10;
constexpr int kButterOrder = 2;
constexpr double kPercentile = 0.95;
constexpr double kStepsPerDb = 100.0;
constexpr float kPinkReference = 64.82f;
constexpr float kNotEnoughSamples = -24601.0f;

// The equal-loudness (Yule-Walk) and high-pass (Butterworth) coefficient sets
// of the ReplayGain analysis, one per supported rate.
struct LoudnessFilter
{
    long rate;
    float bYule[kYuleOrder + 1];
    float aYule[kYuleOrder + 1];
    float bButter[kButterOrder + 1];
    float aButter[kButterOrder + 1];
};

const LoudnessFilter kFilters[] = {
    {48000,
     {0.03857599435200f, -0.02160367184185f, -0.00123395316851f, -0.00009291677959f, -0.01655260341619f,
      0.02161526843274f, -0.02074045215285f, 0.00594298065125f, 0.00306428023191f, 0.00012025322027f,
      0.00288463683916f},
     {1.00000000000000f, -3.84664617118067f, 7.81501653005538f, -11.34170355132042f, 13.05504219327545f,
      -12.28759895145294f, 9.48293806319790f, -5.87257861775999f, 2.75465861874613f, -0.86984376593551f,
      0.13919314567432f},
     {0.98621192462708f, -1.97242384925416f, 0.98621192462708f},
     {1.00000000000000f, -1.97223372919527f, 0.97261396931306f}},
    {44100,
     {0.05418656406430f, -0.02911007808948f, -0.00848709379851f, -0.00851165645469f, -0.00834990904936f,
      0.02245293253339f, -0.02596338512915f, 0.01624864962975f, -0.00240879051584f, 0.00674613682247f,
      -0.00187763777362f},
     {1.00000000000000f, -3.47845948550071f, 6.36317777566148f, -8.54751527471874f, 9.47693607801280f,
      -8.81498681370155f, 6.85401540936998f, -4.39470996079559f, 2.19611684890774f, -0.75104302451432f,
      0.13149317958808f},
     {0.98500175787242f, -1.97000351574484f, 0.98500175787242f},
     {1.00000000000000f, -1.96977855582618f, 0.97022847566350f}},
    {32000,
     {0.15457299681924f, -0.09331049056315f, -0.06247880153653f, 0.02163541888798f, -0.05588393329856f,
      0.04781476674921f, 0.00222312597743f, 0.03174092540049f, -0.01390589421898f, 0.00651420667831f,
      -0.00881362733839f},
     {1.00000000000000f, -2.37898834973084f, 2.84868151156327f, -2.64577170229825f, 2.23697657451713f,
      -1.67148153367602f, 1.00595954808547f, -0.45953458054983f, 0.16378164858596f, -0.05032077717131f,
      0.02347897407020f},
     {0.97938932735214f, -1.95877865470428f, 0.97938932735214f},
     {1.00000000000000f, -1.95835380975398f, 0.95920349965459f}},
    {24000,
     {0.30296907319327f, -0.22613988682123f, -0.08587323730772f, 0.03282930172664f, -0.00915702933434f,
      -0.02364141202522f, -0.00584456039913f, 0.06276101321749f, -0.00000828086748f, 0.00205861885564f,
      -0.02950134983287f},
     {1.00000000000000f, -1.61273165137247f, 1.07977492259970f, -0.25656257754070f, -0.16276719120440f,
      -0.22638893773906f, 0.39120800788284f, -0.22138138954925f, 0.04500235387352f, 0.02005851806501f,
      0.00302439095741f},
     {0.97531843204928f, -1.95063686409857f, 0.97531843204928f},
     {1.00000000000000f, -1.95002759149878f, 0.95124613669835f}},
    {22050,
     {0.33642304856132f, -0.25572241425570f, -0.11828570177555f, 0.11921148675203f, -0.07834489609479f,
      -0.00469977914380f, -0.00589500224440f, 0.05724228140351f, 0.00832043980773f, -0.01635381384540f,
      -0.01760176568150f},
     {1.00000000000000f, -1.49858979367799f, 0.87350271418188f, 0.12205022308084f, -0.80774944671438f,
      0.47854794562326f, -0.12453458140019f, -0.04067510197014f, 0.08333755284107f, -0.04237348025746f,
      0.02977207319925f},
     {0.97316523498161f, -1.94633046996323f, 0.97316523498161f},
     {1.00000000000000f, -1.94561023566527f, 0.94705070426118f}},
    {16000,
     {0.44915256608450f, -0.14351757464547f, -0.22784394429749f, -0.01419140100551f, 0.04078262797139f,
      -0.12398163381748f, 0.04097565135648f, 0.10478503600251f, -0.01863887810927f, -0.03193428438915f,
      0.00541907748707f},
     {1.00000000000000f, -0.62820619233671f, 0.29661783706366f, -0.37256372942400f, 0.00213767857124f,
      -0.42029820170918f, 0.22199650564824f, 0.00613424350682f, 0.06747620744683f, 0.05784820375801f,
      0.03222754072173f},
     {0.96454515552826f, -1.92909031105652f, 0.96454515552826f},
     {1.00000000000000f, -1.92783286977036f, 0.93034775234268f}},
    {12000,
     {0.56619470757641f, -0.75464456939302f, 0.16242137742230f, 0.16744243493672f, -0.18901604199609f,
      0.30931782841830f, -0.27562961986224f, 0.00647310677246f, 0.08647503780351f, -0.03788984554840f,
      -0.00588215443421f},
     {1.00000000000000f, -1.04800335126349f, 0.29156311971249f, -0.26806001042947f, 0.00819999645858f,
      0.45054734505008f, -0.33032403314006f, 0.06739368333110f, -0.04784254229033f, 0.01639907836189f,
      0.01807364323573f},
     {0.96009142950541f, -1.92018285901082f, 0.96009142950541f},
     {1.00000000000000f, -1.91858953033784f, 0.92177618768381f}},
    {11025,
     {0.58100494960553f, -0.53174909058578f, -0.14289799034253f, 0.17520704835522f, 0.02377945217615f,
      0.15558449135573f, -0.25344790059353f, 0.01628462406333f, 0.06920467763959f, -0.03721611395801f,
      -0.00749618797172f},
     {1.00000000000000f, -0.51035327095184f, -0.31863563325245f, -0.20256413484477f, 0.14728154134330f,
      0.38952639978999f, -0.23313271880868f, -0.05246019024463f, -0.02505961724053f, 0.02442357316099f,
      0.01818801111503f},
     {0.95856916599601f, -1.91713833199203f, 0.95856916599601f},
     {1.00000000000000f, -1.91542108074780f, 0.91885558323625f}},
    {8000,
     {0.53648789255105f, -0.42163034350696f, -0.00275953611929f, 0.04267842219415f, -0.10214864179676f,
      0.14590772289388f, -0.02459864859345f, -0.11202315195388f, -0.04060034127000f, 0.04788665548180f,
      -0.02217936801134f},
     {1.00000000000000f, -0.25049871956020f, -0.43193942311114f, -0.03424681017675f, -0.04678328784242f,
      0.26408300200955f, 0.15113130533216f, -0.17556493366449f, -0.18823009262115f, 0.05477720428674f,
      0.04704409688120f},
     {0.94597685600279f, -1.89195371200558f, 0.94597685600279f},
     {1.00000000000000f, -1.88903307939452f, 0.89487434461664f}},
};

int filterIndexOf(long rate)
{
    for (int i = 0; i < static_cast<int>(sizeof(kFilters) / sizeof(kFilters[0])); ++i)
        if (kFilters[i].rate == rate)
            return i;
    return -1;
}

// Makes a float block hold `count` floats; false when memory runs out.
bool ensureFloats(float*& block, int& capacity, int count)
{
    if (block != nullptr && capacity >= count)
        return true;
    std::free(block);
    block = static_cast<float*>(std::malloc(static_cast<size_t>(std::max(count, 1)) * sizeof(float)));
    capacity = block != nullptr ? count : 0;
    return block != nullptr;
}
} // namespace

VolumeBalancer::VolumeBalancer() = default;

VolumeBalancer::~VolumeBalancer()
{
    std::free(mFloats);
    std::free(mResampled);
    std::free(mLeftChunk);
    std::free(mRightChunk);
    delete mResampler;
    delete mQueue;
}

int VolumeBalancer::Init(const WAVEFORMATEX* format)
{
    if (!CanConvertFormat(format) || format->nBlockAlign == 0 || format->nSamplesPerSec == 0)
        return 0;
    mFormat = ResolvedWaveFormat(format);
    mSampleRate = static_cast<int>(format->nSamplesPerSec);
    long analysed = mSampleRate;
    mResample = filterIndexOf(analysed) < 0;
    mResampleRatio = 1.0;
    if (mResample)
    {
        mResampleRatio = 44100.0 / mSampleRate;
        analysed = 44100;
    }
    if (mQueue != nullptr)
        mQueue->Reset();
    if (mResampler != nullptr)
        mResampler->Reset();
    return InitGainAnalysis(analysed);
}

int VolumeBalancer::AddVolumeBalancerAudio(const void* data, int frames)
{
    if (data == nullptr || frames <= 0)
        return 1;
    if (mSampleRate == 0)
        return 0;
    if (!ensureFloats(mFloats, mFloatsCapacity, 2 * frames) ||
        !ensureFloats(mLeftChunk, mLeftChunkCapacity, kChunkFrames) ||
        !ensureFloats(mRightChunk, mRightChunkCapacity, kChunkFrames))
        return 0;
    if (mQueue == nullptr)
        mQueue = new InterlacedAudioBuffer;

    ConvertFormatToFloats(data, frames, &mFormat, mFloats);
    for (int i = 0; i < 2 * frames; ++i)
        mFloats[i] *= 32768.0f; // the analysis works on the 16-bit scale

    const float* queued = mFloats;
    int queuedFrames = frames;
    if (mResample)
    {
        const int resampled = static_cast<int>(frames * mResampleRatio);
        if (!ensureFloats(mResampled, mResampledCapacity, 2 * std::max(resampled, 1)))
            return 0;
        if (mResampler == nullptr)
            mResampler = new OstraResampler;
        if (resampled > 0)
            mResampler->ResampleENGINE_TYPEStereo(mFloats, frames, mResampled, resampled);
        queued = mResampled;
        queuedFrames = resampled;
    }
    if (queuedFrames > 0)
        mQueue->AddSamples(queued, queuedFrames);

    int result = 1;
    while (mQueue->GetNumSamples() >= kChunkFrames)
    {
        mQueue->ReadNonInterlacedSamples(mLeftChunk, mRightChunk, kChunkFrames);
        result = AnalyzeSamples(mLeftChunk, mRightChunk, kChunkFrames, 2);
    }
    return result;
}

int VolumeBalancer::FlushQueue()
{
    if (mQueue == nullptr || mLeftChunk == nullptr || mRightChunk == nullptr)
        return 1;
    const int held = mQueue->GetNumSamples();
    if (held <= 0)
        return 1;
    mQueue->ReadNonInterlacedSamples(mLeftChunk, mRightChunk, held);
    return AnalyzeSamples(mLeftChunk, mRightChunk, held, 2);
}

float VolumeBalancer::GetTrackGain()
{
    // The frames short of a full chunk belong to this track.
    FlushQueue();
    const float gain = GetTitleGain() + 3.0f;
    if (!(gain >= -51.0f && gain <= 51.0f))
        return 1.0f;
    return static_cast<float>(std::pow(10.0, gain * 0.05));
}

// ---- The ReplayGain analysis ----

void VolumeBalancer::filter(const float* input, float* output, long count, const float* a, const float* b, int order)
{
    // input[-order] and output[-order] must be valid history.
    for (long i = 0; i < count; ++i)
    {
        double y = static_cast<double>(input[i]) * b[0];
        for (int k = 1; k <= order; ++k)
            y += static_cast<double>(input[i - k]) * b[k] - static_cast<double>(output[i - k]) * a[k];
        output[i] = static_cast<float>(y);
    }
}

int VolumeBalancer::ResetSampleFrequency(long rate)
{
    std::fill(std::begin(mLeftPre), std::end(mLeftPre), 0.0f);
    std::fill(std::begin(mRightPre), std::end(mRightPre), 0.0f);
    std::fill(mLeftStep, mLeftStep + kMaxOrder, 0.0f);
    std::fill(mRightStep, mRightStep + kMaxOrder, 0.0f);
    std::fill(mLeftOut, mLeftOut + kMaxOrder, 0.0f);
    std::fill(mRightOut, mRightOut + kMaxOrder, 0.0f);
    const int index = filterIndexOf(rate);
    if (index < 0)
        return 0;
    mFilterIndex = index;
    mWindowLength = (rate * 50 + 999) / 1000; // 50 ms, rounded up
    mLeftSum = 0.0;
    mRightSum = 0.0;
    mWindowFrames = 0;
    std::fill(std::begin(mTrackHistogram), std::end(mTrackHistogram), 0u);
    return 1;
}

int VolumeBalancer::InitGainAnalysis(long rate)
{
    if (ResetSampleFrequency(rate) == 0)
        return 0;
    std::fill(std::begin(mAlbumHistogram), std::end(mAlbumHistogram), 0u);
    return 1;
}

int VolumeBalancer::AnalyzeSamples(const float* left, const float* right, long frames, int channels)
{
    if (frames <= 0)
        return 1;
    if (channels == 1)
        right = left;
    else if (channels != 2)
        return 0;
    if (left == nullptr || right == nullptr || mWindowLength <= 0)
        return 0;

    const LoudnessFilter& f = kFilters[mFilterIndex];
    float* leftPre = mLeftPre + kMaxOrder; // input with the previous block's last frames before it
    float* rightPre = mRightPre + kMaxOrder;
    float* leftStep = mLeftStep + kMaxOrder;
    float* rightStep = mRightStep + kMaxOrder;
    float* leftOut = mLeftOut + kMaxOrder;
    float* rightOut = mRightOut + kMaxOrder;

    const long head = std::min<long>(frames, kMaxOrder);
    std::memcpy(leftPre, left, static_cast<size_t>(head) * sizeof(float));
    std::memcpy(rightPre, right, static_cast<size_t>(head) * sizeof(float));

    long position = 0;
    long remaining = frames;
    while (remaining > 0)
    {
        long count = std::min(remaining, mWindowLength - mWindowFrames);
        const float* curLeft;
        const float* curRight;
        if (position < kMaxOrder)
        {
            curLeft = leftPre + position;
            curRight = rightPre + position;
            count = std::min<long>(count, kMaxOrder - position);
        }
        else
        {
            curLeft = left + position;
            curRight = right + position;
        }
        filter(curLeft, leftStep + mWindowFrames, count, f.aYule, f.bYule, kYuleOrder);
        filter(curRight, rightStep + mWindowFrames, count, f.aYule, f.bYule, kYuleOrder);
        filter(leftStep + mWindowFrames, leftOut + mWindowFrames, count, f.aButter, f.bButter, kButterOrder);
        filter(rightStep + mWindowFrames, rightOut + mWindowFrames, count, f.aButter, f.bButter, kButterOrder);

        for (long i = 0; i < count; ++i)
        {
            const double l = leftOut[mWindowFrames + i];
            const double r = rightOut[mWindowFrames + i];
            mLeftSum += l * l;
            mRightSum += r * r;
        }
        remaining -= count;
        position += count;
        mWindowFrames += count;

        if (mWindowFrames == mWindowLength)
        {
            const double value =
                kStepsPerDb * 10.0 * std::log10((mLeftSum + mRightSum) / mWindowFrames * 0.5 + 1.0e-37);
            int step = static_cast<int>(value);
            step = std::clamp(step, 0, kHistogramSteps - 1);
            ++mTrackHistogram[step];
            mLeftSum = 0.0;
            mRightSum = 0.0;
            // Keep the filters' last outputs as the history of the next window.
            std::memmove(mLeftOut, mLeftOut + mWindowFrames, kMaxOrder * sizeof(float));
            std::memmove(mRightOut, mRightOut + mWindowFrames, kMaxOrder * sizeof(float));
            std::memmove(mLeftStep, mLeftStep + mWindowFrames, kMaxOrder * sizeof(float));
            std::memmove(mRightStep, mRightStep + mWindowFrames, kMaxOrder * sizeof(float));
            mWindowFrames = 0;
        }
        if (mWindowFrames > mWindowLength)
            return 0;
    }

    // The last frames of this block are the history of the next one.
    if (frames < kMaxOrder)
    {
        std::memmove(mLeftPre, mLeftPre + frames, static_cast<size_t>(kMaxOrder - frames) * sizeof(float));
        std::memmove(mRightPre, mRightPre + frames, static_cast<size_t>(kMaxOrder - frames) * sizeof(float));
        std::memcpy(mLeftPre + kMaxOrder - frames, left, static_cast<size_t>(frames) * sizeof(float));
        std::memcpy(mRightPre + kMaxOrder - frames, right, static_cast<size_t>(frames) * sizeof(float));
    }
    else
    {
        std::memcpy(mLeftPre, left + frames - kMaxOrder, kMaxOrder * sizeof(float));
        std::memcpy(mRightPre, right + frames - kMaxOrder, kMaxOrder * sizeof(float));
    }
    return 1;
}

float VolumeBalancer::analyzeResult(const std::uint32_t* histogram, int length)
{
    std::uint64_t count = 0;
    for (int i = 0; i < length; ++i)
        count += histogram[i];
    if (count == 0)
        return kNotEnoughSamples;
    auto upper = static_cast<std::int64_t>(std::ceil(static_cast<double>(count) * (1.0 - kPercentile)));
    int i = length;
    while (i-- > 0)
    {
        upper -= histogram[i];
        if (upper <= 0)
            break;
    }
    if (i < 0)
        i = 0;
    return kPinkReference - static_cast<float>(i) / static_cast<float>(kStepsPerDb);
}

float VolumeBalancer::GetTitleGain()
{
    const float result = analyzeResult(mTrackHistogram, kHistogramSteps);
    for (int i = 0; i < kHistogramSteps; ++i)
    {
        mAlbumHistogram[i] += mTrackHistogram[i];
        mTrackHistogram[i] = 0;
    }
    std::fill(mLeftPre, mLeftPre + kMaxOrder, 0.0f);
    std::fill(mRightPre, mRightPre + kMaxOrder, 0.0f);
    std::fill(mLeftStep, mLeftStep + kMaxOrder, 0.0f);
    std::fill(mRightStep, mRightStep + kMaxOrder, 0.0f);
    std::fill(mLeftOut, mLeftOut + kMaxOrder, 0.0f);
    std::fill(mRightOut, mRightOut + kMaxOrder, 0.0f);
    mWindowFrames = 0;
    mLeftSum = 0.0;
    mRightSum = 0.0;
    return result;
}

float VolumeBalancer::GetAlbumGain()
{
    return analyzeResult(mAlbumHistogram, kHistogramSteps);
}
