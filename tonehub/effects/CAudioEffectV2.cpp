#include "tonehub/effects/CAudioEffectV2.h"

#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/effects/CEffectAudioControl.h"

#include <new>

CAudioEffectV2::CAudioEffectV2() = default;

CAudioEffectV2::~CAudioEffectV2()
{
    delete mAudioController;
    mAudioController = nullptr;
}

void CAudioEffectV2::ProcessV2(InterlacedAudioBuffer* buffer, float, float)
{
    ProcessV2(buffer);
}

int CAudioEffectV2::GetLatencySamples()
{
    return 0;
}

bool CAudioEffectV2::IsVirtualInstrument()
{
    return mVirtualInstrument;
}

bool CAudioEffectV2::AcceptsLiveMessages()
{
    return false;
}

bool CAudioEffectV2::CanBeRendered()
{
    return !AcceptsLiveMessages();
}

bool CAudioEffectV2::SetInstrumentSettings(VirtualInstrumentSettings)
{
    return false;
}

bool CAudioEffectV2::SetMidiEvents(CMyList*)
{
    return false;
}

bool CAudioEffectV2::SetLiveEvents(CMyList*)
{
    return false;
}

bool CAudioEffectV2::ProcessLiveMidiMessage(unsigned int)
{
    return false;
}

void CAudioEffectV2::SetActive(bool active)
{
    mActive = active;
}

EffectType CAudioEffectV2::GetEffectType()
{
    return kEffectTypeAudio;
}

bool CAudioEffectV2::LoadEffectsBank(char*)
{
    return false;
}

int CAudioEffectV2::GetNumAutoParameters()
{
    return 0;
}

char* CAudioEffectV2::GetAutoParameterName(int)
{
    return nullptr;
}

float CAudioEffectV2::GetAutoParameterValue(int)
{
    return 0.0f;
}

float CAudioEffectV2::GetAutoParameterMin(int)
{
    return 0.0f;
}

float CAudioEffectV2::GetAutoParameterMax(int)
{
    return 1.0f;
}

void CAudioEffectV2::SetAutoParameter(int, float)
{
}

bool CAudioEffectV2::CanSavePresets()
{
    return true;
}

void CAudioEffectV2::SetOverrideStringFile(char*)
{
}

void CAudioEffectV2::SetCallbackFunction(COrvendaleEffectCallback* callback)
{
    mCallback = callback;
}

int CAudioEffectV2::GetNumAudioOutputs()
{
    return 2;
}

void CAudioEffectV2::OnMute()
{
}

bool CAudioEffectV2::IsVST()
{
    return false;
}

CEffectAudioControl* CAudioEffectV2::GetEffectAudioController(bool create)
{
    if (mAudioController == nullptr && create)
        mAudioController = new CEffectAudioControl(this);
    return mAudioController;
}

CAudioEffect* CAudioEffectV2::CopyEffect()
{
    CAudioEffect* copy = EffectsFactory::GetInstance()->LoadEffect(GetEffectGUID(), IsVirtualInstrument());
    if (copy == nullptr)
        return nullptr;
    int size = 0;
    void* settings = RetrieveCurrentSettings(size);
    if (settings && size > 0)
        copy->RestoreSettings(settings, size);
    copy->SetLastPreset(GetLastPreset());
    return copy;
}
