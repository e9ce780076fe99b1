#include "MidiArmInputs.h"

#include "AudioTrackServices.h"
#include "CTrack.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CMyArrayList.h"

#include <algorithm>
#include <cctype>
#include <vector>

MidiArmEnvironment& MidiArm()
{
    static MidiArmEnvironment environment;
    return environment;
}

bool MidiArmEnvironment::IsDeviceDisabled(const std::string& name) const
{
    return std::find(disabledDevices.begin(), disabledDevices.end(), name) != disabledDevices.end();
}

int MixerMidiArmInputs::GetDeviceCount()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->QueryNumMidiInDevices() : 0;
}

bool MixerMidiArmInputs::GetDeviceName(int device, std::string& name)
{
    CPCMMixer* mixer = GetCurrentMixer();
    char text[129] = {};
    if (mixer == nullptr || !mixer->QueryMidiInDeviceInfo(device, text, sizeof text - 1))
        return false;
    name = text;
    return true;
}

int MixerMidiArmInputs::FindDevice(const std::string& name, int hint)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || name.empty())
        return -1;
    std::vector<char> text(name.begin(), name.end());
    text.push_back('\0');
    return mixer->FindMidiInDevice(text.data(), hint);
}

bool MixerMidiArmInputs::ArmEngineTrack(CPCMTrack* track, int device, int channel)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && track != nullptr && mixer->ArmTrack(track->GetTrackNumber(), device, channel);
}

bool MixerMidiArmInputs::ArmEngineTrackForEffect(CPCMTrack* track, std::int32_t effectID, int channel)
{
    CPCMMixer* mixer = GetCurrentMixer();
    EffectsFactory* factory = EffectsFactory::GetInstance();
    auto* effect = factory != nullptr ? dynamic_cast<CAudioEffectV3*>(factory->FindByID(effectID)) : nullptr;
    return mixer != nullptr && effect != nullptr && mixer->SetTrackUpForRecordingEffect(track, effect, channel);
}

bool MixerMidiArmInputs::DisarmEngineTrack(CPCMTrack* track)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && track != nullptr && mixer->DisarmTrack(track->GetTrackNumber());
}

std::vector<MidiRecordableEffect> MixerMidiArmInputs::GetRecordableEffects(CPCMTrack* exclude)
{
    return ListRecordableEffects(exclude);
}

std::vector<MidiRecordableEffect> ListRecordableEffects(CPCMTrack* exclude)
{
    std::vector<MidiRecordableEffect> out;
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr)
        return out;
    CMyArrayList list = mixer->GetEffectListForRecording(exclude);
    IAudioTrackProject* project = AudioTracks().project;
    for (int i = 0; i < list.NumNodes(); ++i)
    {
        auto* effect = static_cast<CAudioEffect*>(list.Index(i));
        if (effect == nullptr)
            continue;
        MidiRecordableEffect entry;
        entry.effectID = effect->ID();
        entry.name = effect->GetEffectName();
        // The holding track: the one whose engine track's chains list the effect.
        for (int t = 0; t < mixer->GetNumberOfTracks() && project != nullptr; ++t)
        {
            CPCMTrack* engine = mixer->GetTrack(t);
            CTrackAudioBuffer* buffer = engine != nullptr ? engine->GetTrackBuffer() : nullptr;
            if (buffer == nullptr)
                continue;
            bool holds = buffer->GetEffectsChain() != nullptr && buffer->GetEffectsChain()->GetEffectsIndex(effect) >= 0;
            if (auto* midi = dynamic_cast<CMidiTrackAudioBuffer*>(buffer); midi != nullptr && !holds)
                holds = (midi->GetInstrumentChain() != nullptr && midi->GetInstrumentChain()->GetEffectsIndex(effect) >= 0) ||
                        (midi->GetInstrumentEffectsChain() != nullptr &&
                         midi->GetInstrumentEffectsChain()->GetEffectsIndex(effect) >= 0);
            if (!holds)
                continue;
            if (CTrack* owner = project->FindTrackByEngineTrack(engine))
            {
                entry.onMaster = owner->IsMasterTrack();
                entry.ownerLabel = owner->numberText;
            }
            break;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

bool MixerMidiArmInputs::IsRecording()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && mixer->Recording() != 0;
}
