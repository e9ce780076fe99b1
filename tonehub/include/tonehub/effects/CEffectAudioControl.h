// Drives the automatable parameters of one effect while the mix runs, from
// audio followers (the smoothed peak of another track's signal, a side-chain
// controller) and LFOs (free-running or locked to bars and beats). Each
// controller carries a Uuid by which the editors address it. Owned by its
// effect (CAudioEffectV2::GetEffectAudioController); the effect chain calls
// Process once per mix buffer before the chain's effects run.
#pragma once

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/ValueMetering.h"
#include "utilities/CMyArrayList.h"
#include "utilities/Observer.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class AudioTrackReader;
class CAudioEffectV2;
class DigitalOscillator;
class LevelFollower;
struct AudioReaderToken;

// The public description of one audio follower.
struct _tAudControlStructBase
{
    std::int32_t parameterIndex = 0;
    std::uint32_t ownerTrackID = 0;
    std::uint32_t sourceTrackID = 0; // 0: no source
    TAudioReaderType readerType = static_cast<TAudioReaderType>(0);
    bool active = true;
    double scale = 0.0; // -2..2, stored only
    double value = 0.0; // 0..1, stored only
    double attack = 0.0;  // seconds for the level to rise by 1
    double release = 0.0; // seconds for the level to fall by 1
    std::int32_t response = 0; // 1: logarithmic
    std::int32_t ownerValue = 0;
    double minimum = 0.0;
    double maximum = 1.0;
    std::int32_t editorIndex = -1;
    juce::Uuid controllerID;
};

// A stored follower.
struct _tAudControlStruct : _tAudControlStructBase
{
    AudioTrackReader* reader = nullptr;
    AudioReaderToken* token = nullptr;
    LevelFollower* follower = nullptr;
    double lastAttack = -1.0;
    double lastRelease = -1.0;
    float lastValue = -1.0f;
};

// The public description of one LFO.
struct TLFOInfo
{
    virtual ~TLFOInfo() = default;

    std::int32_t waveform = 0; // 0 sine, 1 square, 2 pulse, 3 triangle, 4 ramp, 5 sawtooth, 6 S&H, 7 random
    bool sync = true;
    double frequency = 0.5; // Hz, when not synced
    bool triplets = false;
    bool dotted = false;
    std::int32_t bars = 1;
    std::int32_t division = 1; // 1: whole bars; else a 1/division note
    bool active = true;
    std::int32_t parameterIndex = -1;
    juce::Uuid controllerID;
    double minimum = 0.0;
    double maximum = 1.0;
    std::int32_t editorIndex = -1;
    std::int32_t trackID = 0; // the track whose play time drives a synced LFO
};

struct TLFOInfoExtended : TLFOInfo
{
    ~TLFOInfoExtended() override;
    DigitalOscillator* oscillator = nullptr;
    double lastValue = -999.9;
    double range = 1.0;
};

class CEffectAudioControl : public ValueMetering, public Observer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ControlledParameterChanged(CEffectAudioControl* source, int parameter, float value) = 0;
    };

    explicit CEffectAudioControl(CAudioEffectV2* effect);
    ~CEffectAudioControl() override;
    CEffectAudioControl(const CEffectAudioControl&) = delete;
    CEffectAudioControl& operator=(const CEffectAudioControl&) = delete;

    // 7: the mixer's format changed; the oscillators follow its rate.
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Audio followers.
    bool Add(_tAudControlStructBase follower);
    bool Edit(int parameter, _tAudControlStructBase follower);
    bool Edit(const juce::Uuid& id, _tAudControlStructBase follower);
    bool EditSource(int parameter, std::uint32_t sourceTrackID, TAudioReaderType type);
    bool EditSource(const juce::Uuid& id, std::uint32_t sourceTrackID, TAudioReaderType type);
    bool GetItem(int index, _tAudControlStructBase& out);
    bool GetItemByControllerID(const juce::Uuid& id, _tAudControlStructBase& out);
    bool GetItemByParam(int parameter, _tAudControlStructBase& out);
    int NumItems() const { return mFollowers.NumNodes(); }
    bool RemoveByIndex(int index);
    bool RemoveByParam(int parameter);
    bool RemoveByControllerID(const juce::Uuid& id);
    void RemoveAll();
    static double PercentToVolumeTransform(double x);

    // LFOs.
    void AddLFO(TLFOInfo& info);
    bool EditLFO(TLFOInfo info);
    bool DeleteLFO(const juce::Uuid& id);
    bool GetLFOInfo(int index, TLFOInfo& out);
    bool GetLFOInfo(const juce::Uuid& id, TLFOInfo& out);
    int GetNumLFOs() const { return static_cast<int>(mLFOs.size()); }

    // Mixing thread, inside the effect chain's lock.
    void Process(int frames, int pass);
    void SkipBuffer(int frames, double time, int pass);

    CAudioEffectV2* GetEffect() const { return mEffect; }

private:
    _tAudControlStruct* FollowerAt(int index) const;
    int FindFollower(int parameter) const;
    int FindFollower(const juce::Uuid& id) const;
    int FindLFO(const juce::Uuid& id) const;
    // Takes a reader and token on the source; false for a missing owner or
    // source, or a feedback loop.
    bool AttachSource(_tAudControlStruct* follower, std::uint32_t sourceTrackID, TAudioReaderType type);
    void DetachSource(_tAudControlStruct* follower);
    void DeleteFollower(int index);
    bool EditSourceAt(int index, std::uint32_t sourceTrackID, TAudioReaderType type);
    void SetLFOPropertiesFromLFOInfo(DigitalOscillator* oscillator, const TLFOInfo& info);
    void ProcessControlData(_tAudControlStruct* follower, int frames, int pass);
    void ProcessLFOData(TLFOInfoExtended* lfo, int frames);
    void Tell(int parameter, float value);

    std::vector<Listener*> mListeners;
    CAudioEffectV2* mEffect;
    CMyArrayList mFollowers{10};
    std::vector<TLFOInfoExtended*> mLFOs;
};
