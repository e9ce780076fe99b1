// The processing path of every effect: no allocation once warm, untouched
// blocks when inactive or empty, and clean processing while another thread
// changes rates, settings and parameters (run under SANITIZE=1 too).
#include "FxTestSupport.h"

#include "alloccount/CountingAllocator.h"
#include "bandeqfx/CGraphicEQ.h"
#include "drivefx/CDistortion.h"
#include "echofx/CDelay.h"
#include "ensemblefx/CChorus.h"
#include "roomfx/CReverb.h"
#include "squeezefx/CCompressor.h"
#include "sweepfx/CFlanger.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include <atomic>
#include <random>
#include <thread>

namespace
{
class RealTimeTest : public fxtest::EffectTest
{
};

std::vector<std::unique_ptr<fxframe::CBuiltInEffect>> AllEffects()
{
    std::vector<std::unique_ptr<fxframe::CBuiltInEffect>> list;
    list.push_back(std::make_unique<bandeqfx::CGraphicEQ>());
    list.push_back(std::make_unique<squeezefx::CCompressor>());
    list.push_back(std::make_unique<roomfx::CReverb>());
    list.push_back(std::make_unique<sweepfx::CFlanger>());
    list.push_back(std::make_unique<ensemblefx::CChorus>());
    list.push_back(std::make_unique<echofx::CDelay>());
    list.push_back(std::make_unique<drivefx::CDistortion>());
    return list;
}

TEST_F(RealTimeTest, ProcessAllocatesNothingOnceWarm)
{
    for (auto& effect : AllEffects())
    {
        SCOPED_TRACE(effect->GetEffectName());
        InterlacedAudioBuffer block;
        const std::vector<float> input = fxtest::Sine(128, 440.0, 44100, 0.5f);
        block.AddSamples(input.data(), 128);
        effect->ProcessV2(&block); // warm-up
        _tabuffer raw{block.GetInternalBuffer(), 128};
        std::vector<_tabuffer*> list{&raw};
        const long allocations = alloccount::allocationsDuring([&] {
            for (int i = 0; i < 200; ++i)
            {
                effect->ProcessV2(&block);
                effect->Process(list);
            }
        });
        EXPECT_EQ(allocations, 0);
    }
}

TEST_F(RealTimeTest, InactiveAndEmptyBlocksStayUntouched)
{
    for (auto& effect : AllEffects())
    {
        SCOPED_TRACE(effect->GetEffectName());
        InterlacedAudioBuffer empty;
        effect->ProcessV2(&empty);
        effect->ProcessV2(nullptr);
        InterlacedAudioBuffer block;
        const std::vector<float> input = fxtest::Sine(256, 1000.0, 44100, 0.5f);
        block.AddSamples(input.data(), 256);
        effect->SetActive(false);
        effect->ProcessV2(&block);
        _tabuffer raw{block.GetInternalBuffer(), 256};
        std::vector<_tabuffer*> list{&raw};
        effect->Process(list);
        EXPECT_EQ(std::vector<float>(block.GetInternalBuffer(), block.GetInternalBuffer() + 512), input);
    }
}

TEST_F(RealTimeTest, RateAndParameterChangesWhileProcessing)
{
    for (auto& effect : AllEffects())
    {
        SCOPED_TRACE(effect->GetEffectName());
        std::atomic<bool> stop{false};
        std::atomic<bool> finite{true};
        std::thread audio([&] {
            std::vector<float> frames(2 * 128);
            std::mt19937 rng(1);
            std::uniform_real_distribution<float> d(-1.0f, 1.0f);
            _tabuffer raw{frames.data(), 128};
            std::vector<_tabuffer*> list{&raw};
            while (!stop.load())
            {
                for (float& v : frames)
                    v = d(rng);
                effect->Process(list);
                for (float v : frames)
                    if (!std::isfinite(v))
                        finite = false;
            }
        });
        const DWORD rates[] = {8000, 192000, 44100, 96000, 22050};
        const float wild[] = {-1e9f, 0.0f, 1e9f, std::nanf(""), 0.5f};
        std::mt19937 rng(2);
        for (int round = 0; round < 25; ++round)
        {
            UseRate(rates[round % 5]);
            effect->Reset(round % 2 == 0);
            for (int p = 0; p < effect->GetNumAutoParameters(); ++p)
                effect->SetAutoParameter(p, wild[(round + p) % 5]);
            int size = 0;
            std::vector<char> record(static_cast<const char*>(effect->RetrieveCurrentSettings(size)),
                                     static_cast<const char*>(effect->RetrieveCurrentSettings(size)) + size);
            for (size_t i = fxframe::kValuesOffset; i < record.size(); ++i)
                record[i] = static_cast<char>(rng());
            effect->RestoreSettings(record.data(), size);
            effect->IsDone();
            effect->GetEffectTailLength();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        stop = true;
        audio.join();
        EXPECT_TRUE(finite.load());
    }
}
} // namespace
