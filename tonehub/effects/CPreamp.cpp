#include "tonehub/effects/CPreamp.h"

#include "tonehub/effects/FastAtan.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

CPreamp::CPreamp()
{
    mActive = false;
}

GUID CPreamp::GetEffectGUID()
{
    return {0x05A52CA4, 0xD53A, 0x4CAE, {0xAF, 0x1A, 0x5A, 0x3A, 0x79, 0xA2, 0x72, 0x03}};
}

PresetDescription* CPreamp::GetPresetList(int& count)
{
    count = 0;
    return nullptr;
}

void CPreamp::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

char* CPreamp::GetAutoParameterName(int index)
{
    if (index == 0)
        return const_cast<char*>("Drive");
    if (index == 1)
        return const_cast<char*>("Active");
    return nullptr;
}

float CPreamp::GetAutoParameterValue(int index)
{
    if (index == 0)
        return mDrive;
    if (index == 1)
        return isActive() ? 1.0f : 0.0f;
    return 0.0f;
}

void CPreamp::SetAutoParameter(int index, float value)
{
    if (index == 0)
    {
        if (value >= 0.0f && value <= 1.0f)
            mDrive = value;
    }
    else if (index == 1)
    {
        SetActive(value > 0.5f);
    }
}

// --- Audio thread.

void CPreamp::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (!isActive() || mDrive == 0.0f || buffer == nullptr)
        return;
    const int samples = buffer->GetNumSamples() * 2;
    float* p = buffer->GetInternalBuffer();
    if (p == nullptr)
        return;
    const double d = mDrive * 20.0 + 1.0;
    const double norm = 1.0 / FastAtan(d);
    for (int i = 0; i < samples; ++i)
        p[i] = static_cast<float>(FastAtan(d * p[i]) * norm);
}
