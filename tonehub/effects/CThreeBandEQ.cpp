#include "tonehub/effects/CThreeBandEQ.h"

#include "EngineSampleRate.h"
#include "tonehub/effects/CBiQuadFilter.h"
#include "tonehub/mixer/CAudioBuffer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

CThreeBandEQ::CThreeBandEQ() : mSampleRate(static_cast<float>(MixerSampleRate(GetSoundEngineGlobal())))
{
    static const int types[3] = {kBiQuadLowShelf, kBiQuadPeaking, kBiQuadHighShelf};
    static const float frequencies[3] = {125.0f, 2500.0f, 8000.0f};
    for (int i = 0; i < 6; ++i)
    {
        mFilters[i] = new CBiQuadFilter(types[i / 2], frequencies[i / 2], 0.0f, mSampleRate);
        mFilters[i]->CalculateCoefficients();
    }
    mActive = false;
}

CThreeBandEQ::~CThreeBandEQ()
{
    for (CBiQuadFilter* f : mFilters)
        delete f;
}

GUID CThreeBandEQ::GetEffectGUID()
{
    return {0x0FD1E8BB, 0x8873, 0x4A26, {0xBF, 0x45, 0x45, 0xFB, 0xFB, 0x6E, 0x0E, 0x2C}};
}

PresetDescription* CThreeBandEQ::GetPresetList(int& count)
{
    count = 0;
    return nullptr;
}

void CThreeBandEQ::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

void CThreeBandEQ::Reset(bool)
{
    SetSampleRate(static_cast<float>(MixerSampleRate(GetSoundEngineGlobal())));
}

void CThreeBandEQ::SetSampleRate(float rate)
{
    mSampleRate = rate;
    for (CBiQuadFilter* f : mFilters)
    {
        f->SetSampleRate(rate);
        f->CalculateCoefficients();
    }
}

void CThreeBandEQ::FollowMixerRate()
{
    const float rate = static_cast<float>(MixerSampleRate(GetSoundEngineGlobal()));
    if (rate != mSampleRate)
        SetSampleRate(rate);
}

char* CThreeBandEQ::GetAutoParameterName(int index)
{
    static const char* const names[] = {"Low", "Mid", "High"};
    return index >= 0 && index < 3 ? const_cast<char*>(names[index]) : nullptr;
}

float CThreeBandEQ::GetAutoParameterValue(int index)
{
    return index >= 0 && index < 3 ? mGains[index] : 0.0f;
}

void CThreeBandEQ::SetAutoParameter(int index, float value)
{
    if (index >= 0 && index < 3 && value != mGains[index])
    {
        mGains[index] = value;
        for (int channel = 0; channel < 2; ++channel)
        {
            mFilters[index * 2 + channel]->SetGain(value);
            mFilters[index * 2 + channel]->CalculateCoefficients();
        }
    }
    SetActive(mGains[0] != 0.0f || mGains[1] != 0.0f || mGains[2] != 0.0f);
}

// --- Audio thread.

void CThreeBandEQ::Run(float* p, int count)
{
    // Section by section over the block: the same result as the per-sample cascade.
    for (int band = 0; band < 3; ++band)
        CBiQuadFilter::ProcessStereo(*mFilters[band * 2], *mFilters[band * 2 + 1], p, count);
}

void CThreeBandEQ::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (!isActive() || buffer == nullptr)
        return;
    float* p = buffer->GetInternalBuffer();
    if (p == nullptr)
        return;
    FollowMixerRate();
    Run(p, buffer->GetNumSamples());
}

void CThreeBandEQ::Process(std::vector<_tabuffer*>& buffers, float, float)
{
    Process(buffers);
}

void CThreeBandEQ::Process(std::vector<_tabuffer*>& buffers)
{
    if (!isActive())
        return;
    FollowMixerRate();
    for (_tabuffer* b : buffers)
        if (b && b->data && b->frames > 0)
            Run(b->data, b->frames);
}
