#include "tonehub/effects/CVocalReducer.h"

#include "EngineSampleRate.h"
#include "tonehub/effects/CBiQuadFilter.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"

CVocalReducer::CVocalReducer() : mSampleRate(static_cast<float>(MixerSampleRate(GetSoundEngineGlobal())))
{
    mSections[kDifference] = new CBiQuadFilter(kBiQuadLowShelf, 250.0f, mCutGain, mSampleRate);
    mSections[kLowLeft] = new CBiQuadFilter(kBiQuadLowShelf, 250.0f, mBoostGain, mSampleRate);
    mSections[kLowRight] = new CBiQuadFilter(kBiQuadLowShelf, 250.0f, mBoostGain, mSampleRate);
    mSections[kCut1Left] = new CBiQuadFilter(kBiQuadPeaking, 500.0f, mCutGain, mSampleRate);
    mSections[kCut1Right] = new CBiQuadFilter(kBiQuadPeaking, 500.0f, mCutGain, mSampleRate);
    mSections[kCut2Left] = new CBiQuadFilter(kBiQuadPeaking, 1000.0f, mCutGain, mSampleRate);
    mSections[kCut2Right] = new CBiQuadFilter(kBiQuadPeaking, 1000.0f, mCutGain, mSampleRate);
    mSections[kCut3Left] = new CBiQuadFilter(kBiQuadPeaking, 2000.0f, mCutGain, mSampleRate);
    mSections[kCut3Right] = new CBiQuadFilter(kBiQuadPeaking, 2000.0f, mCutGain, mSampleRate);
    for (CBiQuadFilter* s : mSections)
        s->CalculateCoefficients();
}

CVocalReducer::~CVocalReducer()
{
    for (CBiQuadFilter* s : mSections)
        delete s;
}

GUID CVocalReducer::GetEffectGUID()
{
    return {0x80509C50, 0x87BD, 0x446E, {0xA1, 0x04, 0xB0, 0xB4, 0x91, 0xE0, 0xD9, 0x86}};
}

PresetDescription* CVocalReducer::GetPresetList(int& count)
{
    count = 0;
    return nullptr;
}

void CVocalReducer::DeletePresetList(PresetDescription* list)
{
    delete[] list;
}

void CVocalReducer::Reset(bool)
{
    mSampleRate = static_cast<float>(MixerSampleRate(GetSoundEngineGlobal()));
    for (CBiQuadFilter* s : mSections)
    {
        s->SetSampleRate(mSampleRate);
        s->ClearHistory();
        s->CalculateCoefficients();
    }
}

// --- Audio thread.

void CVocalReducer::ProcessV2(InterlacedAudioBuffer* buffer)
{
    if (!isActive() || buffer == nullptr)
        return;
    float* p = buffer->GetInternalBuffer();
    if (p == nullptr)
        return;
    const int frames = buffer->GetNumSamples();
    CBiQuadFilter& diff = *mSections[kDifference];
    CBiQuadFilter& lowL = *mSections[kLowLeft];
    CBiQuadFilter& lowR = *mSections[kLowRight];
    CBiQuadFilter& cut1L = *mSections[kCut1Left];
    CBiQuadFilter& cut1R = *mSections[kCut1Right];
    CBiQuadFilter& cut2L = *mSections[kCut2Left];
    CBiQuadFilter& cut2R = *mSections[kCut2Right];
    CBiQuadFilter& cut3L = *mSections[kCut3Left];
    CBiQuadFilter& cut3R = *mSections[kCut3Right];
    for (int i = 0; i < frames; ++i, p += 2)
    {
        const float left = p[0];
        const float right = p[1];
        const float d = diff.ProcessSample(left - right);
        const float l = cut3L.ProcessSample(cut2L.ProcessSample(cut1L.ProcessSample(lowL.ProcessSample(left))));
        const float r = cut3R.ProcessSample(cut2R.ProcessSample(cut1R.ProcessSample(lowR.ProcessSample(right))));
        p[0] = 0.9f * (d + l);
        p[1] = 0.9f * (d + r);
    }
}
