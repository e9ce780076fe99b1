#include "tonehub/effects/CGain.h"

#include "tonehub/mixer/InterlacedAudioBuffer.h"

#include <cmath>

CGain::CGain()
{
    mActive = false;
}

GUID CGain::GetEffectGUID()
{
    return {0xE24D366F, 0xC8BC, 0x44B8, {0x9E, 0x54, 0x28, 0x6C, 0xF3, 0x4E, 0xBA, 0x87}};
}

PresetDescription* CGain::GetPresetList(int& count)
{
    count = 0;
    return nullptr;
}

void CGain::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

char* CGain::GetAutoParameterName(int index)
{
    return index == 0 ? const_cast<char*>("Gain") : nullptr;
}

float CGain::GetAutoParameterValue(int index)
{
    return index == 0 ? mGain : 0.0f;
}

void CGain::SetAutoParameter(int index, float value)
{
    if (index != 0 || !(value >= 0.0f && value <= 1.0f))
        return;
    mGain = value;
    mFactor = static_cast<float>(std::pow(10.0, (value - 0.5) * 30.0 * 0.05));
    SetActive(mFactor != 1.0f);
}

// --- Audio thread.

void CGain::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (!isActive() || mFactor == 1.0f || buffer == nullptr)
        return;
    const int samples = buffer->GetNumSamples() * 2;
    float* p = buffer->GetInternalBuffer();
    if (p == nullptr)
        return;
    for (int i = 0; i < samples; ++i)
        p[i] *= mFactor;
}
