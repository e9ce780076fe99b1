#include "tonehub/effects/CEffectAudioControl.h"

#include "tonehub/effects/DigitalOscillator.h"
#include "tonehub/effects/LevelFollower.h"
#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// sin for 0..pi/2 as the engine computes it (a rational approximation).
double FastSine(double t)
{
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    return t * (11511339840.0 - 1640635920.0 * t2 + 52785432.0 * t4 - 479249.0 * t6) /
           (11511339840.0 + 277920720.0 * t2 + 3177720.0 * t4 + 18361.0 * t6);
}

// Holds the engine lock of the current mixer, when there is one.
class EngineLock
{
public:
    EngineLock() : mMixer(GetCurrentMixer())
    {
        if (mMixer)
            mMixer->Lock();
    }
    ~EngineLock()
    {
        if (mMixer)
            mMixer->Unlock();
    }
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;

private:
    CPCMMixer* mMixer;
};

void ClampFollower(_tAudControlStructBase& f, bool range)
{
    f.value = std::clamp(f.value, 0.0, 1.0);
    f.attack = std::clamp(f.attack, 0.0, 1.0);
    f.release = std::clamp(f.release, 0.0, 1.0);
    f.scale = std::clamp(f.scale, -2.0, 2.0);
    if (range)
    {
        f.minimum = std::clamp(f.minimum, 0.0, 1.0);
        f.maximum = std::clamp(f.maximum, 0.0, 1.0);
    }
}
} // namespace

TLFOInfoExtended::~TLFOInfoExtended()
{
    delete oscillator;
}

CEffectAudioControl::CEffectAudioControl(CAudioEffectV2* effect) : mEffect(effect)
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->AddObserver(this);
}

CEffectAudioControl::~CEffectAudioControl()
{
    RemoveAll();
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->RemoveObserver(this);
}

void CEffectAudioControl::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kMixerFormatChanged, -1);
}

void CEffectAudioControl::Notify(int message, void*, Observable*)
{
    if (message != kMixerFormatChanged)
        return;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return;
    OscillatorBaseClass::CreateSineTables(static_cast<int>(mixer->GetFormat().nSamplesPerSec));
    for (TLFOInfoExtended* lfo : mLFOs)
        if (lfo->oscillator)
            lfo->oscillator->SetFrequency(lfo->oscillator->GetFrequency());
}

void CEffectAudioControl::addListener(Listener* listener)
{
    if (listener && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void CEffectAudioControl::removeListener(Listener* listener)
{
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

double CEffectAudioControl::PercentToVolumeTransform(double x)
{
    if (x <= 1.0)
        return FastSine(x * kPi / 2.0);
    return 2.0 - FastSine(kPi / (2.0 * x));
}

// --- Audio followers -------------------------------------------------------------------------

_tAudControlStruct* CEffectAudioControl::FollowerAt(int index) const
{
    return static_cast<_tAudControlStruct*>(mFollowers.Index(index));
}

int CEffectAudioControl::FindFollower(int parameter) const
{
    for (int i = 0; i < mFollowers.NumNodes(); ++i)
        if (FollowerAt(i)->parameterIndex == parameter)
            return i;
    return -1;
}

int CEffectAudioControl::FindFollower(const juce::Uuid& id) const
{
    for (int i = 0; i < mFollowers.NumNodes(); ++i)
        if (FollowerAt(i)->controllerID == id)
            return i;
    return -1;
}

bool CEffectAudioControl::AttachSource(_tAudControlStruct* follower, std::uint32_t sourceTrackID,
                                       TAudioReaderType type)
{
    CPCMMixer* mixer = GetCurrentMixer();
    CPCMTrack* owner = mixer ? mixer->GetTrackByID(follower->ownerTrackID) : nullptr;
    if (owner == nullptr)
        return false;
    CPCMTrack* source = mixer->GetTrackByID(sourceTrackID);
    if (source == nullptr)
        return true; // a source that names no track leaves the follower without a reader
    if (owner->TestForFeedback(source, type))
        return false;
    follower->reader = source->GetAudioTrackReader(type);
    if (follower->reader)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "Effect Control for CAudioEffectV2 0x%llx",
                      static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(mEffect)));
        follower->token = follower->reader->GetAudioReaderToken(source->GetTickCount(), name, false);
    }
    return true;
}

void CEffectAudioControl::DetachSource(_tAudControlStruct* follower)
{
    if (follower->reader && follower->token)
        follower->reader->FreeAudioReaderToken(follower->token);
    follower->reader = nullptr;
    follower->token = nullptr;
}

bool CEffectAudioControl::Add(_tAudControlStructBase base)
{
    EngineLock engine;
    ClampFollower(base, false);
    auto* follower = new _tAudControlStruct();
    static_cast<_tAudControlStructBase&>(*follower) = base;
    if (base.sourceTrackID != 0 && !AttachSource(follower, base.sourceTrackID, base.readerType))
    {
        delete follower;
        return false;
    }
    follower->follower = new LevelFollower(1000.0, 0.0, 0.0, 0.0);
    mFollowers.AppendToTail(follower, 0);
    return true;
}

bool CEffectAudioControl::Edit(int parameter, _tAudControlStructBase base)
{
    ClampFollower(base, true);
    _tAudControlStruct* follower = FollowerAt(FindFollower(parameter));
    if (follower == nullptr)
        return false;
    static_cast<_tAudControlStructBase&>(*follower) = base;
    return true;
}

bool CEffectAudioControl::Edit(const juce::Uuid& id, _tAudControlStructBase base)
{
    ClampFollower(base, true);
    _tAudControlStruct* follower = FollowerAt(FindFollower(id));
    if (follower == nullptr)
        return false;
    static_cast<_tAudControlStructBase&>(*follower) = base;
    return true;
}

bool CEffectAudioControl::EditSourceAt(int index, std::uint32_t sourceTrackID, TAudioReaderType type)
{
    _tAudControlStruct* follower = FollowerAt(index);
    if (follower == nullptr)
        return false;
    DetachSource(follower);
    if (sourceTrackID != 0 && !AttachSource(follower, sourceTrackID, type))
        return false; // the old source stays recorded, without a reader
    follower->sourceTrackID = sourceTrackID;
    follower->readerType = type;
    return true;
}

bool CEffectAudioControl::EditSource(int parameter, std::uint32_t sourceTrackID, TAudioReaderType type)
{
    EngineLock engine;
    return EditSourceAt(FindFollower(parameter), sourceTrackID, type);
}

bool CEffectAudioControl::EditSource(const juce::Uuid& id, std::uint32_t sourceTrackID, TAudioReaderType type)
{
    EngineLock engine;
    return EditSourceAt(FindFollower(id), sourceTrackID, type);
}

bool CEffectAudioControl::GetItem(int index, _tAudControlStructBase& out)
{
    _tAudControlStruct* follower = FollowerAt(index);
    if (follower)
        out = *follower;
    return follower != nullptr;
}

bool CEffectAudioControl::GetItemByControllerID(const juce::Uuid& id, _tAudControlStructBase& out)
{
    return GetItem(FindFollower(id), out);
}

bool CEffectAudioControl::GetItemByParam(int parameter, _tAudControlStructBase& out)
{
    return GetItem(FindFollower(parameter), out);
}

void CEffectAudioControl::DeleteFollower(int index)
{
    _tAudControlStruct* follower = FollowerAt(index);
    if (follower == nullptr)
        return;
    DetachSource(follower);
    delete follower->follower;
    mFollowers.RemoveByIndex(index);
    delete follower;
}

bool CEffectAudioControl::RemoveByIndex(int index)
{
    EngineLock engine;
    if (FollowerAt(index) == nullptr)
        return false;
    DeleteFollower(index);
    return true;
}

bool CEffectAudioControl::RemoveByParam(int parameter)
{
    EngineLock engine;
    const int index = FindFollower(parameter);
    if (index < 0)
        return false;
    DeleteFollower(index);
    return true;
}

bool CEffectAudioControl::RemoveByControllerID(const juce::Uuid& id)
{
    EngineLock engine;
    if (DeleteLFO(id))
        return true;
    const int index = FindFollower(id);
    if (index < 0)
        return false;
    DeleteFollower(index);
    return true;
}

void CEffectAudioControl::RemoveAll()
{
    if (mFollowers.NumNodes() == 0 && mLFOs.empty())
        return;
    EngineLock engine;
    for (int i = mFollowers.NumNodes() - 1; i >= 0; --i)
        DeleteFollower(i);
    while (!mLFOs.empty())
    {
        delete mLFOs.back();
        mLFOs.pop_back();
    }
}

// --- LFOs --------------------------------------------------------------------------------------

int CEffectAudioControl::FindLFO(const juce::Uuid& id) const
{
    for (size_t i = 0; i < mLFOs.size(); ++i)
        if (mLFOs[i]->controllerID == id)
            return static_cast<int>(i);
    return -1;
}

void CEffectAudioControl::SetLFOPropertiesFromLFOInfo(DigitalOscillator* oscillator, const TLFOInfo& info)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || oscillator == nullptr)
        return;
    OscillatorBaseClass::CreateSineTables(static_cast<int>(mixer->GetFormat().nSamplesPerSec));
    oscillator->SetFrequency(oscillator->GetFrequency());
    if (!info.sync)
        oscillator->SetFrequency(info.frequency);
}

void CEffectAudioControl::AddLFO(TLFOInfo& info)
{
    if (FindLFO(info.controllerID) >= 0)
    {
        EditLFO(info);
        return;
    }
    auto* lfo = new TLFOInfoExtended();
    static_cast<TLFOInfo&>(*lfo) = info;
    lfo->range = lfo->maximum - lfo->minimum;
    lfo->oscillator = new DigitalOscillator();
    lfo->oscillator->SetFrequency(440.0);
    if (GetCurrentMixer())
        SetLFOPropertiesFromLFOInfo(lfo->oscillator, info);
    mLFOs.push_back(lfo);
}

bool CEffectAudioControl::EditLFO(TLFOInfo info)
{
    const int index = FindLFO(info.controllerID);
    if (index < 0)
        return false;
    TLFOInfoExtended* lfo = mLFOs[static_cast<size_t>(index)];
    if (lfo->oscillator == nullptr)
    {
        lfo->oscillator = new DigitalOscillator();
        lfo->oscillator->SetFrequency(440.0);
    }
    static_cast<TLFOInfo&>(*lfo) = info;
    lfo->range = lfo->maximum - lfo->minimum;
    SetLFOPropertiesFromLFOInfo(lfo->oscillator, info);
    return true;
}

bool CEffectAudioControl::DeleteLFO(const juce::Uuid& id)
{
    const int index = FindLFO(id);
    if (index < 0)
        return false;
    delete mLFOs[static_cast<size_t>(index)];
    mLFOs.erase(mLFOs.begin() + index);
    return true;
}

bool CEffectAudioControl::GetLFOInfo(int index, TLFOInfo& out)
{
    if (index < 0 || index >= static_cast<int>(mLFOs.size()))
        return false;
    out = *mLFOs[static_cast<size_t>(index)];
    return true;
}

bool CEffectAudioControl::GetLFOInfo(const juce::Uuid& id, TLFOInfo& out)
{
    return GetLFOInfo(FindLFO(id), out);
}

// --- Mixing thread -----------------------------------------------------------------------------

void CEffectAudioControl::Process(int frames, int pass)
{
    for (int i = 0; i < mFollowers.NumNodes(); ++i)
        if (_tAudControlStruct* follower = FollowerAt(i); follower && follower->sourceTrackID != 0)
            ProcessControlData(follower, frames, pass);
    for (TLFOInfoExtended* lfo : mLFOs)
        ProcessLFOData(lfo, frames);
}

void CEffectAudioControl::SkipBuffer(int frames, double time, int pass)
{
    for (int i = 0; i < mFollowers.NumNodes(); ++i)
        if (_tAudControlStruct* follower = FollowerAt(i); follower && follower->reader)
            follower->reader->AdvanceReader(follower->token, frames, time, pass);
}

void CEffectAudioControl::Tell(int parameter, float value)
{
    for (auto it = mListeners.rbegin(); it != mListeners.rend(); ++it)
        (*it)->ControlledParameterChanged(this, parameter, value);
}

void CEffectAudioControl::ProcessControlData(_tAudControlStruct* f, int frames, int pass)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || mEffect == nullptr || frames <= 0)
        return;
    const double rate = mixer->GetFormat().nSamplesPerSec > 0 ? mixer->GetFormat().nSamplesPerSec : 44100.0;
    const double ms = frames * 1000.0 / rate;
    if (!f->active || f->parameterIndex < 0 || f->reader == nullptr)
    {
        if (f->reader)
            f->reader->AdvanceReader(f->token, frames, ms, pass);
        return;
    }
    double peak = 0.0;
    if (float* block = f->reader->Read(f->token, frames, ms, pass, nullptr, true))
    {
        for (int i = 0; i < 2 * frames; ++i)
            peak = std::max(peak, static_cast<double>(std::fabs(block[i])));
        f->reader->FreeBuffer(block);
    }
    if (f->response == 1)
        peak = PercentToVolumeTransform(peak);
    if (f->attack != f->lastAttack)
    {
        f->follower->SetAttack(f->attack);
        f->lastAttack = f->attack;
    }
    if (f->release != f->lastRelease)
    {
        f->follower->SetRelease(f->release);
        f->lastRelease = f->release;
    }
    const double level = f->follower->Step(peak, ms);
    const double normalised = std::clamp(f->minimum + (f->maximum - f->minimum) * level, 0.0, 1.0);
    const double pmin = mEffect->GetAutoParameterMin(f->parameterIndex);
    const double pmax = mEffect->GetAutoParameterMax(f->parameterIndex);
    const auto value = static_cast<float>(pmin + (pmax - pmin) * normalised);
    if (value != f->lastValue)
    {
        mEffect->SetAutoParameter(f->parameterIndex, value);
        f->lastValue = value;
        Tell(f->parameterIndex, value);
    }
    SetValueMeterValue(f->parameterIndex, static_cast<float>(normalised));
}

void CEffectAudioControl::ProcessLFOData(TLFOInfoExtended* lfo, int frames)
{
    DigitalOscillator* oscillator = lfo->oscillator;
    if (oscillator == nullptr || mEffect == nullptr)
        return;
    if (!lfo->active || lfo->parameterIndex < 0)
    {
        oscillator->AdvanceSample(frames);
        return;
    }
    CPCMMixer* mixer = GetCurrentMixer();
    if (lfo->sync && mixer)
    {
        CPCMTrack* track = mixer->Playing() ? mixer->GetTrackByID(static_cast<std::uint32_t>(lfo->trackID)) : nullptr;
        const double time = track ? track->GetTickTime() : mixer->GetTickCount();
        TempoMap* map = mixer->GetTempoMap();
        int measure = 1, beat = 1, numerator = 4, denominator = 4;
        double fraction = 0.0;
        map->GetMeasureAndBeat(map->GetRealTime(time), &measure, &beat, &fraction, &numerator, &denominator);
        // A division of 0 or less counts as whole bars (no division by zero).
        const int division = lfo->division > 0 ? lfo->division : 1;
        double cycle = division == 1 ? static_cast<double>(numerator) * lfo->bars : 4.0 / division;
        if (lfo->dotted)
            cycle *= 1.5;
        else if (lfo->triplets)
            cycle *= 2.0 / 3.0;
        if (cycle > 0.0)
        {
            double phase =
                std::fmod(((measure - 1) * static_cast<double>(numerator) + (beat - 1) + fraction) / cycle, 1.0);
            if (phase < 0.0)
                phase += 1.0; // before the first bar: still inside the table
            oscillator->SetCycle(phase);
        }
    }
    double value = 0.0;
    switch (lfo->waveform)
    {
    case 1: value = oscillator->GetSquareValue(); break;
    case 2: value = oscillator->GetPulseValue(); break;
    case 3: value = oscillator->GetTriangleValue(); break;
    case 4: value = oscillator->GetRampValue(); break;
    case 5: value = oscillator->GetSawtoothValue(); break;
    case 6: value = oscillator->GetSampleAndHoldValue(); break;
    case 7: value = oscillator->GetRandomValue(); break;
    default: value = oscillator->GetSineValue(); break;
    }
    if (!lfo->sync)
        oscillator->AdvanceSample(frames);
    if (lfo->range < 1.0)
        value = value * lfo->range + lfo->minimum;
    const double pmin = mEffect->GetAutoParameterMin(lfo->parameterIndex);
    const double pmax = mEffect->GetAutoParameterMax(lfo->parameterIndex);
    if (pmin != 0.0 || pmax != 1.0)
        value = value * (pmax - pmin) + pmin;
    if (value != lfo->lastValue)
    {
        mEffect->SetAutoParameter(lfo->parameterIndex, static_cast<float>(value));
        Tell(lfo->parameterIndex, static_cast<float>(value));
        lfo->lastValue = value;
    }
}
