#include "tonehub/effects/CChannels.h"

#include "tonehub/mixer/InterlacedAudioBuffer.h"

CChannels::CChannels()
{
    mActive = false;
}

GUID CChannels::GetEffectGUID()
{
    return {0x72A48B8B, 0x48D1, 0x4DAF, {0x8B, 0x72, 0xE6, 0xF1, 0xA4, 0x17, 0xD6, 0x56}};
}

PresetDescription* CChannels::GetPresetList(int& count)
{
    count = 0;
    return nullptr;
}

void CChannels::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

char* CChannels::GetAutoParameterName(int index)
{
    static const char* const names[] = {"Swap Channels", "Invert Left Channel", "Invert Right Channel", "Mono",
                                        "Stereo Width"};
    return index >= 0 && index < 5 ? const_cast<char*>(names[index]) : nullptr;
}

float CChannels::GetAutoParameterValue(int index)
{
    switch (index)
    {
    case 0: return mSwap ? 1.0f : 0.0f;
    case 1: return mInvertLeft ? 1.0f : 0.0f;
    case 2: return mInvertRight ? 1.0f : 0.0f;
    case 3: return mMono ? 1.0f : 0.0f;
    case 4: return mWidth;
    default: return 0.0f;
    }
}

void CChannels::SetAutoParameter(int index, float value)
{
    switch (index)
    {
    case 0: mSwap = value > 0.5f; break;
    case 1: mInvertLeft = value > 0.5f; break;
    case 2: mInvertRight = value > 0.5f; break;
    case 3: mMono = value > 0.5f; break;
    case 4:
        if (value >= 0.0f && value <= 1.0f)
            mWidth = value;
        break;
    default: return;
    }
    UpdateProcessingNeeded();
}

void CChannels::UpdateProcessingNeeded()
{
    mProcessingNeeded = mSwap || mInvertLeft || mInvertRight || mMono || mWidth < 1.0f;
}

// --- Audio thread.

void CChannels::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (!isActive() || !mProcessingNeeded || buffer == nullptr)
        return;
    const int frames = buffer->GetNumSamples();
    float* p = buffer->GetInternalBuffer();
    if (p == nullptr)
        return;
    for (int i = 0; i < frames; ++i, p += 2)
    {
        float left = p[0];
        float right = p[1];
        if (mSwap)
        {
            const float t = left;
            left = right;
            right = t;
        }
        if (mInvertLeft)
            left = -left;
        if (mInvertRight)
            right = -right;
        const float mid = (left + right) * 0.5f;
        if (mMono)
        {
            left = right = mid;
        }
        else if (mWidth < 1.0f)
        {
            const float side = (left - mid) * mWidth;
            left = mid + side;
            right = mid - side;
        }
        p[0] = left;
        p[1] = right;
    }
}
