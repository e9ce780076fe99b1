#include "tonehub/effects/CAudioEffect.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/plugins/CVstPlugInInventory.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/mixer/CPCMMixer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstring>

namespace
{
// The process-wide effect identifier counter; effects are made on several threads.
std::atomic<std::int32_t> gNextEffectID{1};

using ControllerIDs = juce::Array<juce::Uuid>;
} // namespace

PresetDescription GetPresetDescription(int index, std::vector<PresetDescription>* list, PresetDescription* array)
{
    if (array)
        return array[index];
    if (list && index >= 0 && static_cast<size_t>(index) < list->size())
        return (*list)[static_cast<size_t>(index)];
    return PresetDescription{};
}

CAudioEffect::CAudioEffect() : mID(gNextEffectID.fetch_add(1))
{
}

CAudioEffect::~CAudioEffect()
{
    ClearCurPresetControllerIDs();
}

int CAudioEffect::DllMain(void*, unsigned long, void*)
{
    return 1;
}

int CAudioEffect::GetNumInputs() const
{
    return -1;
}

int CAudioEffect::GetNumOutputs() const
{
    return -1;
}

bool CAudioEffect::IsVST3() const
{
    return false;
}

void CAudioEffect::SetHMODULE(HMODULE module)
{
    mModule = module;
}

void CAudioEffect::Reset(bool)
{
}

_sndGlobals CAudioEffect::GetSoundEngineGlobal()
{
    return _sndGlobals{GetCurrentMixer()};
}

void CAudioEffect::Process(std::vector<_tabuffer*>&, float, float)
{
}

void CAudioEffect::Process(CAudioBuffer&, int, float, float)
{
}

void CAudioEffect::Process(std::vector<_tabuffer*>&)
{
}

void CAudioEffect::Process(CAudioBuffer&, int)
{
}

float CAudioEffect::GetEffectTailLength()
{
    return 0.0f;
}

bool CAudioEffect::IsDone()
{
    return true;
}

int CAudioEffect::GetNumParameters()
{
    return 0;
}

float* CAudioEffect::GetParameter(int)
{
    return nullptr;
}

int CAudioEffect::GetNumAutomatableParameters()
{
    return 0;
}

CEnvelope* CAudioEffect::GetAutomatableEnvelope(int)
{
    return nullptr;
}

float CAudioEffect::MinParamValue(int)
{
    return 0.0f;
}

float CAudioEffect::MaxParamValue(int)
{
    return 0.0f;
}

bool CAudioEffect::HasGUI()
{
    return false;
}

HWND CAudioEffect::ShowGUI(HWND)
{
    return nullptr;
}

std::vector<PresetDescription>* CAudioEffect::GetPresetDescriptions()
{
    return nullptr;
}

void CAudioEffect::DeletePresetDescriptions(std::vector<PresetDescription>*)
{
}

bool CAudioEffect::LoadPreset(GUID)
{
    return false;
}

GUID CAudioEffect::SavePreset(const char*)
{
    return GUID{};
}

GUID CAudioEffect::SavePresetWithControllers(const char*, void*)
{
    return GUID{};
}

bool CAudioEffect::CanSaveWithControllers() const
{
    return false;
}

int CAudioEffect::GetNumControllersInPreset(GUID)
{
    return 0;
}

bool CAudioEffect::DeletePreset(GUID)
{
    return false;
}

void* CAudioEffect::RetrieveCurrentSettings(int&)
{
    return nullptr;
}

bool CAudioEffect::RestoreSettings(void*, int)
{
    return false;
}

bool CAudioEffect::IsScalable()
{
    return false;
}

bool CAudioEffect::IsSizable()
{
    return false;
}

bool CAudioEffect::IsBuiltInEffect()
{
    return false;
}

bool CAudioEffect::IsOldOrvendaleEffect()
{
    return false;
}

void CAudioEffect::DestroyGuiWindow()
{
}

void CAudioEffect::SetLoadControllersCallback(void*)
{
}

void CAudioEffect::SetTrackProperties(void*, void*)
{
}

void CAudioEffect::ForceID(int id, bool updateCounter)
{
    if (updateCounter)
    {
        std::int32_t current = gNextEffectID.load();
        while (!(current > id) && !gNextEffectID.compare_exchange_weak(current, id + 1))
        {
        }
    }
    const int old = mID;
    if (id == old)
        return;
    LogFmtA("CAudioEffect::ForceID changing effect %s from ID:%d to new ID:%d", GetEffectName(), old, id);
    mID = id;
    CVstPlugInInventory* inventory = EffectsFactory::GetInstance()->GetVSTPlugInInventory();
    if (inventory->MapEffectID(old) != nullptr)
        inventory->RemoveEffectID(this);
    inventory->AddEffectID(this, id);
}

void CAudioEffect::setActive(bool active)
{
    if (GetEffectMajorVersion() >= 2)
    {
        if (auto* v2 = dynamic_cast<CAudioEffectV2*>(this))
        {
            v2->SetActive(active);
            return;
        }
    }
    mActive = active;
}

int CAudioEffect::GetPresetsList(std::vector<PresetDescription>** list, PresetDescription** array)
{
    if (GetEffectMajorVersion() >= 2)
    {
        if (auto* v2 = dynamic_cast<CAudioEffectV2*>(this))
        {
            int count = 0;
            if (list)
                *list = nullptr;
            PresetDescription* presets = v2->GetPresetList(count);
            if (array)
                *array = presets;
            else
                v2->DeletePresetList(presets);
            return presets ? count : 0;
        }
    }
    if (array)
        *array = nullptr;
    std::vector<PresetDescription>* presets = GetPresetDescriptions();
    if (list)
        *list = presets;
    else
        DeletePresetDescriptions(presets);
    return presets ? static_cast<int>(presets->size()) : 0;
}

bool CAudioEffect::GetLastPresetDescription(char* name, int size)
{
    if (name && size > 0)
        name[0] = 0;
    std::vector<PresetDescription>* list = nullptr;
    PresetDescription* array = nullptr;
    const int count = GetPresetsList(&list, &array);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
    {
        const PresetDescription d = GetPresetDescription(i, list, array);
        if (d.guid == mLastPreset)
        {
            found = true;
            if (name && size > 0)
            {
                // Always terminated, also for a name as long as the buffer.
                std::strncpy(name, d.name, static_cast<size_t>(size));
                name[size - 1] = 0;
            }
        }
    }
    if (array)
    {
        if (auto* v2 = dynamic_cast<CAudioEffectV2*>(this))
            v2->DeletePresetList(array);
    }
    if (list)
        DeletePresetDescriptions(list);
    return found;
}

void* CAudioEffect::AllocateNewPresetControllerIDs()
{
    ClearCurPresetControllerIDs();
    mPresetControllerIDs = new ControllerIDs();
    return mPresetControllerIDs;
}

void CAudioEffect::ClearCurPresetControllerIDs()
{
    delete static_cast<ControllerIDs*>(mPresetControllerIDs);
    mPresetControllerIDs = nullptr;
}
