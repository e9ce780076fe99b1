// Counts the heap allocations of the calling thread while the engine's
// effects, analysers, resampler, pools and time stretch process blocks: after
// warm-up there must be none. The counting allocator is in alloccount/.
#include "tonehub/effects/CBiQuadFilter.h"
#include "tonehub/effects/CChannels.h"
#include "tonehub/effects/CCompressor.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/CFFTAnalyzer.h"
#include "tonehub/effects/CGain.h"
#include "tonehub/effects/CNoiseReductionInternal.h"
#include "tonehub/effects/COscilloscope.h"
#include "tonehub/effects/CParametricEQ.h"
#include "tonehub/effects/CPreamp.h"
#include "tonehub/effects/CResonantFilter.h"
#include "tonehub/effects/CResonantHPFilter.h"
#include "tonehub/effects/CThreeBandEQ.h"
#include "tonehub/effects/CVocalReducer.h"
#include "tonehub/effects/DigitalOscillator.h"
#include "tonehub/mixer/BufferPool.h"
#include "tonehub/mixer/BufferedResampler.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/CopulaTimeStretch.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/tempo/CEnvelope.h"

#include "alloccount/CountingAllocator.h"
#include "support/DspTestSupport.h"
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using alloccount::allocationsDuring;

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 128;

// A test of the counter itself: it must see what it is meant to see.
TEST(DspAllocations, CounterSeesAllocations)
{
    // Through volatile pointers, so that the compiler cannot drop the pairs.
    EXPECT_GE(allocationsDuring([] {
        int* volatile p = new int(3);
        delete p;
    }),
              1);
#if ALLOCCOUNT_COUNTS_MALLOC
    EXPECT_GE(allocationsDuring([] {
        void* p = nullptr;
        if (posix_memalign(&p, 16, 64) == 0)
            free(p);
    }),
              1);
#endif
    EXPECT_EQ(allocationsDuring([] {}), 0);
}

TEST(DspAllocations, NoneOnTheAudioPathAfterWarmUp)
{
    auto mixer = enginetest::makeMixer(kRate, kBlock);
    const std::vector<float> source = dsptest::stereoSine(330.0, kRate, 4 * kRate, 0.4, 0.3);
    size_t sourcePos = 0;
    std::vector<float> block(2 * kBlock);
    const auto nextBlock = [&](float* into, int frames) {
        for (int i = 0; i < 2 * frames; ++i)
        {
            into[i] = source[sourcePos];
            sourcePos = (sourcePos + 1) % source.size();
        }
    };

    // The channel strip of a track, all active, and its analysers.
    CChannels channels;
    channels.setActive(true);
    channels.SetAutoParameter(4, 0.5f);
    CGain gain;
    gain.SetAutoParameter(0, 0.6f);
    CCompressor compressor;
    compressor.SetAutoParameter(1, 1.0f);
    compressor.SetAutoParameter(0, 0.7f);
    CPreamp preamp;
    preamp.SetAutoParameter(1, 1.0f);
    preamp.SetAutoParameter(0, 0.3f);
    CThreeBandEQ threeBand;
    threeBand.SetAutoParameter(1, 3.0f);
    CParametricEQ parametric;
    parametric.SetAutoParameter(12, 1.0f);
    parametric.SetAutoParameter(6, -4.0f);
    COscilloscope scope;
    scope.setActive(true);
    CFFTAnalyzer fft(9);
    fft.setActive(true);
    CVocalReducer vocal;
    CNoiseReductionInternal noise;
    std::vector<float> print(2 * CNoiseReductionInternal::kFrameSize, 0.001f);
    noise.AddToNoisePrint(print.data(), CNoiseReductionInternal::kFrameSize);
    CAudioEffectV2* strip[] = {&channels, &gain, &compressor, &preamp, &threeBand, &parametric,
                               &scope,    &fft,  &vocal};
    InterlacedAudioBuffer work, nrWork;

    // Clip filters with moving envelopes and the MIDI per-sample forms.
    CResonantFilter lowpass;
    lowpass.SetResonanceEnvelope(new CEnvelope(10000.0, 0.0, 256.0, 40.0, 40.0));
    lowpass.SetCutoffEnvelope(new CEnvelope(10000.0, 0.0, 100.0, 100.0, 20.0));
    CResonantHPFilter highpass;
    highpass.SetResonanceEnvelope(new CEnvelope(10000.0, 0.0, 256.0, 0.0, 100.0));
    highpass.SetCutoffEnvelope(new CEnvelope(10000.0, 0.0, 100.0, 0.0, 30.0));
    CResonantFilter midiLow;
    CResonantHPFilter midiHigh;
    DigitalOscillator lfo;
    lfo.SetFrequency(3.0);
    std::vector<float> clip(2 * kBlock);
    _tabuffer piece{clip.data(), kBlock};
    std::vector<_tabuffer*> pieces{&piece};
    double clipTime = 0.0;

    // Clip-side conversion: pool, buffered resampler, time stretch.
    BufferPool pool;
    BufferedResampler resampler;
    std::vector<float> resampled(2 * kBlock);
    CopulaTimeStretch stretch(kRate);
    ASSERT_TRUE(stretch.HasKit());
    stretch.SetParameters(80.0, 120.0, false);
    std::vector<float> stretched(2 * kBlock), feed(2 * 4096);

    const auto oneBlock = [&] {
        nextBlock(block.data(), kBlock);
        work.Reset();
        work.AddSamples(block.data(), kBlock);
        for (CAudioEffectV2* e : strip)
            e->ProcessV2(&work);
        nrWork.Reset();
        nrWork.AddSamples(block.data(), kBlock);
        noise.ProcessV2(&nrWork);

        nextBlock(clip.data(), kBlock);
        lowpass.Process(pieces, static_cast<float>(clipTime), 1000.0f / kRate);
        highpass.Process(pieces, static_cast<float>(clipTime), 1000.0f / kRate);
        clipTime += kBlock * 1000.0 / kRate;
        if (clipTime > 9000.0)
            clipTime = 0.0;
        for (int i = 0; i < kBlock; ++i)
        {
            const float cutoff = static_cast<float>(lfo.GetSineValue() * 100.0);
            midiLow.ProcessSample(&clip[2 * i], &clip[2 * i + 1], cutoff, 80.0f);
            midiHigh.ProcessSample(&clip[2 * i], &clip[2 * i + 1], cutoff * 0.3f, 20.0f);
            lfo.AdvanceSample(1);
            lfo.GetRandomValue();
        }

        BufferPoolSlot* slot = pool.Get(kBlock * 8);
        nextBlock(static_cast<float*>(slot->memory), kBlock);
        resampler.AddSamples(static_cast<float*>(slot->memory), kBlock, 44100.0 / kRate);
        pool.Release(slot);
        if (resampler.NumSamplesAvailable() >= kBlock)
            resampler.ReadSamples(resampled.data(), kBlock);

        while (stretch.GetNumOutputFrames() < kBlock)
        {
            const int need = std::min(stretch.GetNumInputFramesWanted(), 4096);
            if (need < 1)
                break;
            nextBlock(feed.data(), need);
            stretch.Process(feed.data(), need, 0);
        }
        stretch.ReadOutput(stretched.data(), kBlock);
    };

    for (int i = 0; i < 400; ++i)
        oneBlock();
    const long during = allocationsDuring([&] {
        for (int i = 0; i < 2000; ++i)
            oneBlock();
    });
    EXPECT_EQ(during, 0);
    // The blocks did flow: the display got data and the stretch produced output.
    EXPECT_TRUE(fft.HasData());
    EXPECT_GT(stretch.GetFramesFed(), 0);
}

// The first pass of a chain's controllers allocates nothing either: an effect
// without modulation gets no controller from the mix pass.
TEST(DspAllocations, NoneWhenAChainsControllersRunTheFirstTime)
{
    auto mixer = enginetest::makeMixer(kRate, kBlock);
    CEffectChain chain(0);
    auto* gain = new CGain;
    chain.Insert(gain);
    EXPECT_EQ(allocationsDuring([&] { chain.ProcessEffectAudioControl(kBlock, 0); }), 0);
    EXPECT_EQ(gain->GetEffectAudioController(false), nullptr);
}
} // namespace
