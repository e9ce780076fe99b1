// The base contract of every effect and instrument: identity, parameters,
// presets, GUI, legacy processing entry points and the engine identifier.
// Effect modules derive from these classes across the library boundary: the
// virtual operations keep their declaration order.
#pragma once

#include "platform/wintypes.h"
#include "tonehub/effects/EffectTypes.h"
#include "utilities/CRefObject.h"

#include <cstdint>
#include <vector>

class CAudioBuffer;
class CEffectChain;
class CEnvelope;
struct _tabuffer;

class CAudioEffect : public CRefObject
{
public:
    CAudioEffect();
    ~CAudioEffect() override;
    CAudioEffect(const CAudioEffect&) = delete;
    CAudioEffect& operator=(const CAudioEffect&) = delete;

    virtual int DllMain(void* module, unsigned long reason, void* reserved);
    virtual GUID GetEffectGUID() = 0;
    virtual const char* GetEffectName() = 0;
    virtual const char* GetEffectTipName() = 0;
    virtual const char* GetEffectDescription() = 0;
    virtual const char* GetEffectManufacturer() = 0;
    // 1, 2 or 3: the interface generation the object implements.
    virtual int GetEffectMajorVersion() = 0;
    virtual int GetEffectMinorVersion() = 0;
    virtual int GetNumInputs() const;
    virtual int GetNumOutputs() const;
    virtual bool IsVST3() const;
    virtual void SetHMODULE(HMODULE module);
    virtual void Reset(bool hard);
    virtual _sndGlobals GetSoundEngineGlobal();
    virtual void Process(std::vector<_tabuffer*>& buffers, float a, float b);
    virtual void Process(CAudioBuffer& buffer, int frames, float a, float b);
    virtual void Process(std::vector<_tabuffer*>& buffers);
    virtual void Process(CAudioBuffer& buffer, int frames);
    virtual float GetEffectTailLength();
    virtual bool IsDone();
    virtual int GetNumParameters();
    virtual float* GetParameter(int index);
    virtual int GetNumAutomatableParameters();
    virtual CEnvelope* GetAutomatableEnvelope(int index);
    virtual float MinParamValue(int index);
    virtual float MaxParamValue(int index);
    virtual bool HasGUI();
    virtual HWND ShowGUI(HWND parent);
    virtual std::vector<PresetDescription>* GetPresetDescriptions();
    virtual void DeletePresetDescriptions(std::vector<PresetDescription>* list);
    virtual bool LoadPreset(GUID preset);
    virtual GUID SavePreset(const char* name);
    virtual GUID SavePresetWithControllers(const char* name, void* controllers);
    virtual bool CanSaveWithControllers() const;
    virtual int GetNumControllersInPreset(GUID preset);
    virtual bool DeletePreset(GUID preset);
    // A block the effect owns and refills on each call; callers copy it.
    virtual void* RetrieveCurrentSettings(int& size);
    virtual bool RestoreSettings(void* data, int size);
    virtual bool IsScalable();
    virtual bool IsSizable();
    virtual bool IsBuiltInEffect();
    virtual bool IsOldOrvendaleEffect();
    virtual void DestroyGuiWindow();
    virtual void SetLoadControllersCallback(void* callback);
    virtual void SetTrackProperties(void* a, void* b);

protected:
    // Gives the effect another identifier (see EffectsFactory::ForceID).
    virtual void ForceID(int id, bool updateCounter);

public:
    int ID() const { return mID; }
    bool isActive() const { return mActive; }
    // Through the virtual SetActive for V2 and later, directly for generation 1.
    void setActive(bool active);
    HMODULE GetHMODULE() const { return mModule; }
    GUID GetLastPreset() const { return mLastPreset; }
    void SetLastPreset(GUID preset) { mLastPreset = preset; }
    CEffectChain* GetEffectChain() const { return mEffectChain; }
    void SetEffectChain(CEffectChain* chain) { mEffectChain = chain; }
    bool InRecordAllAutomationMode() const { return mRecordAllAutomation; }
    void SetRecordAllAutomationMode(bool on) { mRecordAllAutomation = on; }
    bool GetControllersAreaVisibleFlag() const { return mControllersAreaVisible; }
    void SetControllersAreaVisibleFlag(bool on) { mControllersAreaVisible = on; }
    int GetControllersScrollPosition() const { return mControllersScrollPosition; }
    void SetControllersScrollPosition(int position) { mControllersScrollPosition = position; }
    bool ShouldIgnoreParameterChangeNotifications() const { return mIgnoreParameterChanges; }
    void SetShouldIgnoreParameterChangeNotifications(bool on) { mIgnoreParameterChanges = on; }
    int GetWindowX() const { return mWindowX; }
    int GetWindowY() const { return mWindowY; }
    void SetWindowPosition(int x, int y)
    {
        mWindowX = x;
        mWindowY = y;
    }

    char* GetParameterName(int) { return nullptr; }
    char* GetAutomatableParameterName(int) { return nullptr; }
    // The caller releases the result with DeletePresetList or DeletePresetDescriptions.
    int GetPresetsList(std::vector<PresetDescription>** list, PresetDescription** array);
    bool GetLastPresetDescription(char* name, int size);
    void ForceGui(HWND parent);
    void* AllocateNewPresetControllerIDs();
    void* GetCurPresetControllerIDs() const { return mPresetControllerIDs; }
    void ClearCurPresetControllerIDs();

    // EffectsFactory::ForceID is the public road to ForceID.
    friend class EffectsFactory;

protected:
    HMODULE mModule = nullptr;
    std::int32_t mID;
    bool mActive = true;
    GUID mLastPreset{};
    bool mRecordAllAutomation = false;
    bool mControllersAreaVisible = false;
    std::int32_t mControllersScrollPosition = 0;
    bool mIgnoreParameterChanges = false;
    CEffectChain* mEffectChain = nullptr;
    void* mPresetControllerIDs = nullptr; // owned juce::Array<juce::Uuid>
    std::int32_t mWindowX = -1;
    std::int32_t mWindowY = -1;
    std::int64_t mReserved = 0;
};
