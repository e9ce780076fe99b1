// The second effect generation: metering, interleaved processing, latency,
// instruments, MIDI events, automatable parameters and the host callback.
#pragma once

#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/mixer/AudioMetering.h"

class CEffectAudioControl;
class CMyList;
class InterlacedAudioBuffer;

class CAudioEffectV2 : public CAudioEffect, public AudioMetering
{
public:
    CAudioEffectV2();
    ~CAudioEffectV2() override;

    virtual PresetDescription* GetPresetList(int& count) = 0;
    virtual void DeletePresetList(PresetDescription* list) = 0;
    virtual void ProcessV2(InterlacedAudioBuffer* buffer, float a, float b);
    // In place on the interleaved frames; an inactive effect leaves them unchanged.
    virtual void ProcessV2(InterlacedAudioBuffer* buffer) = 0;
    virtual int GetLatencySamples();
    virtual bool IsVirtualInstrument();
    virtual bool AcceptsLiveMessages();
    virtual bool CanBeRendered();
    virtual bool SetInstrumentSettings(VirtualInstrumentSettings settings);
    virtual bool SetMidiEvents(CMyList* events);
    virtual bool SetLiveEvents(CMyList* events);
    virtual bool ProcessLiveMidiMessage(unsigned int message);
    virtual void SetActive(bool active);
    virtual EffectType GetEffectType();
    virtual bool LoadEffectsBank(char* path);
    virtual int GetNumAutoParameters();
    virtual char* GetAutoParameterName(int index);
    virtual float GetAutoParameterValue(int index);
    virtual float GetAutoParameterMin(int index);
    virtual float GetAutoParameterMax(int index);
    virtual void SetAutoParameter(int index, float value);
    virtual bool CanSavePresets();
    virtual void SetOverrideStringFile(char* path);
    virtual void SetCallbackFunction(COrvendaleEffectCallback* callback);
    virtual int GetNumAudioOutputs();
    virtual void OnMute();
    virtual bool IsVST();

    VirtualInstrumentSettings GetInstrumentSettings() const { return mInstrumentSettings; }
    // The parameter controller; made on request when create is set. Parameter
    // control comes with its own subsystem: until it is built in, none is made.
    CEffectAudioControl* GetEffectAudioController(bool create);
    // A fresh effect of the same GUID from the factory with this one's settings.
    CAudioEffect* CopyEffect();
    COrvendaleEffectCallback* GetCallbackFunction() const { return mCallback; }

protected:
    bool mVirtualInstrument = false;
    VirtualInstrumentSettings mInstrumentSettings;
    CEffectAudioControl* mAudioController = nullptr;
    COrvendaleEffectCallback* mCallback = nullptr;
};
