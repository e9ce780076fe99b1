// Effects, automation, fader and solo of a track in the mix, and the mixer's
// automation and send records.
#include "tonehub/mixer/CPCMMixer.h"

#include "TrackGraph.h"
#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/FXSend.h"
#include "tonehub/sounds/CAudioAtom.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "platform/winsync.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr float kAutomationThreshold = 0.001f;

bool changed(double value, double last)
{
    return std::fabs(static_cast<float>(value) - static_cast<float>(last)) >= kAutomationThreshold;
}

bool playingGroup(CPCMMixer* mixer)
{
    CAudioAtom* atom = mixer->GetPlayedAtom();
    return mixer->Playing() && atom && (atom->Type() & kAtomTypeGroup) != 0;
}

CMidiTrackAudioBuffer* midiBuffer(CPCMTrack* track)
{
    return track && track->IsMidiTrack() ? dynamic_cast<CMidiTrackAudioBuffer*>(track->GetTrackBuffer()) : nullptr;
}

bool routedToOutput(CPCMTrack* track)
{
    CPCMTrack* destination = track ? track->GetDestination() : nullptr;
    return destination != nullptr && destination->IsOutputBus();
}

bool isInstrumentOutput(CPCMTrack* track)
{
    return track->GetInstrumentSource() != nullptr || track->IsMidiOutputTrack();
}
} // namespace

// --- Audio thread: effects and fader -----------------------------------------------------

bool CPCMMixer::IsTrackAudible(CPCMTrack* track)
{
    if (track == nullptr)
        return false;
    if (track->IsMute() != 0 && track->IsSolo() == 0)
        return false;
    return !track->SafeToSkipMixing();
}

bool CPCMMixer::SkipTrackEffects(CPCMTrack* track, int frames, double ms, int thread)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr)
        return false;
    if (playingGroup(this))
        ProcessAutomation(track, RealTimeOfTrack(track), false, false);
    else
    {
        buffer->SetVolume(track->GetVolume());
        buffer->SetPan(static_cast<float>(track->GetPan()));
    }
    if (CEffectChain* chain = buffer->GetEffectsChain())
    {
        chain->SkipBuffer(frames, ms, thread);
        chain->ZeroAllMetering();
    }
    return false;
}

int CPCMMixer::ProcessTrackEffects(CPCMTrack* track, float* in, float* out, int frames, double ms, int thread)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr || !IsTrackAudible(track))
    {
        SkipTrackEffects(track, frames, ms, thread);
        return -1;
    }
    if (GetMixdownFlag(kMixdownMuteTrackEffects))
    {
        SkipTrackEffects(track, frames, ms, thread);
        if (in != out && in && out)
            std::memcpy(out, in, sizeof(float) * 2 * static_cast<size_t>(frames));
        return frames;
    }
    if (playingGroup(this))
        ProcessAutomation(track, RealTimeOfTrack(track), false, false);
    else
    {
        buffer->SetVolume(track->GetVolume());
        buffer->SetPan(static_cast<float>(track->GetPan()));
    }
    const bool liveAudioTrack = track->IsAudioTrack() && !isInstrumentOutput(track) && track->GetSelected();
    if (liveAudioTrack)
    {
        CMyList* live = &mThreadLiveEvents[std::clamp(thread, 0, 63)];
        live->RemoveAll();
        mLiveInputLock.Lock();
        for (int i = 0; i < mBufferMidi.NumNodes(); ++i)
        {
            std::int64_t at = 0;
            const auto message = reinterpret_cast<std::uintptr_t>(mBufferMidi.Index(i, &at));
            live->AppendToTail(reinterpret_cast<void*>(message & 0xFFFFFF), at);
        }
        mLiveInputLock.Unlock();
        if (live->NumNodes() > 0)
            buffer->SetLiveEvents(live);
    }
    const int processed = buffer->ProcessEffects(in, out, frames, ms, thread);
    if (liveAudioTrack)
    {
        buffer->SetLiveEvents(nullptr);
        buffer->SetFXEvents(nullptr);
    }
    return processed ? frames : 0;
}

int CPCMMixer::ProcessInstrumentEffects(CPCMTrack* track, float* in, float* out, int frames, double ms, int thread)
{
    CMidiTrackAudioBuffer* buffer = midiBuffer(track);
    if (buffer == nullptr)
        return 0;
    if (playingGroup(this))
        ProcessTrackFXAutomation(track, RealTimeOfTrack(track), 1);
    if (!IsTrackAudible(track))
    {
        if (CEffectChain* chain = buffer->GetInstrumentEffectsChain())
        {
            chain->SkipBuffer(frames, ms, thread);
            chain->ZeroAllMetering();
        }
        return -1;
    }
    return buffer->ProcessInstrumentEffects(in, out, frames, ms, thread) ? frames : 0;
}

int CPCMMixer::ProcessInstrumentEnvelopes(CPCMTrack* track, float* frames, int count, bool skip)
{
    CMidiTrackAudioBuffer* buffer = midiBuffer(track);
    if (buffer == nullptr)
        return 0;
    if (IsTrackAudible(track) && !skip)
        return buffer->ProcessInstrumentEnvelopes(frames, count, false);
    buffer->ProcessInstrumentEnvelopes(frames, count, true);
    return 1;
}

int CPCMMixer::ProcessVolumePan(CPCMTrack* track, float* stereo, int frames)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr || !IsTrackAudible(track))
        return 0;
    buffer->ProcessVolumePan(stereo, frames);
    return 1;
}

// --- Automation ----------------------------------------------------------------------------

void CPCMMixer::ProcessAutomation(CPCMTrack* track, double realTime, bool withSends, bool allTypes)
{
    CTrackAudioBuffer* buffer = track ? track->GetTrackBuffer() : nullptr;
    if (buffer == nullptr)
        return;
    track->Lock();
    track->TakeOutAutomationGarbage(true);
    CTrackEnvelope* volume = track->VolumeAutomationEnvelope();
    CTrackEnvelope* pan = track->PanAutomationEnvelope();
    CPCMTrack* reported = track == mOutputTrack ? nullptr : track;
    if (!GetMixdownFlag(kMixdownIgnoreTrackAutomation) && (volume || pan) && !track->GetAutomationBypass())
    {
        if (volume)
        {
            const double v = volume->GetValueAtRealTimeOffset(realTime);
            if (!volume->GetCustomFlag() || !volume->HasBeenEdited())
            {
                const double product = v * track->GetVolume();
                buffer->SetVolume(product);
                volume->SetLastAutomationValue(product);
            }
            else if (changed(v, volume->GetLastAutomationValue()))
            {
                track->SetVolume(v);
                buffer->SetVolume(v);
                if (mMixCallback)
                    GetMixCallback()->VolumeAutomated(reported);
                volume->SetLastAutomationValue(v);
            }
            else
                buffer->SetVolume(track->GetVolume());
        }
        else
            buffer->SetVolume(track->GetVolume());
        if (pan)
        {
            const double p = pan->GetValueAtRealTimeOffset(realTime);
            if (!pan->GetCustomFlag() || !pan->HasBeenEdited())
            {
                const double sum = std::clamp(p + track->GetPan(), -1.0, 1.0);
                buffer->SetPan(static_cast<float>(sum));
                pan->SetLastAutomationValue(sum);
            }
            else if (changed(p, pan->GetLastAutomationValue()))
            {
                track->SetPan(p);
                buffer->SetPan(static_cast<float>(p));
                if (mMixCallback)
                    GetMixCallback()->PanAutomated(track);
                pan->SetLastAutomationValue(p);
            }
            else
                buffer->SetPan(static_cast<float>(track->GetPan()));
        }
        else
            buffer->SetPan(static_cast<float>(track->GetPan()));
    }
    else
    {
        buffer->SetVolume(track->GetVolume());
        buffer->SetPan(static_cast<float>(track->GetPan()));
    }
    track->Unlock();

    CMyList* sends = track->GetSendsOut();
    if (withSends && !track->IsSendTrack() && sends->NumNodes() > 0)
    {
        CMyArrayList* automations = track->GetSendAutomationList();
        const bool automated = automations->NumNodes() > 0 && !track->GetAutomationBypass();
        for (int i = 0; i < sends->NumNodes(); ++i)
        {
            auto* send = static_cast<FXSend*>(sends->Index(i));
            if (send == nullptr)
                continue;
            send->currentLevel = send->level;
            if (!automated)
                continue;
            CAutomation* automation = FindSendAutomation(track, send->destinationBuffer);
            CTrackEnvelope* envelope = automation ? automation->envelope : nullptr;
            if (envelope == nullptr)
                continue;
            const double v = envelope->GetValueAtRealTimeOffset(realTime);
            if (!envelope->GetCustomFlag())
                send->currentLevel = send->level * v;
            else if (changed(v, envelope->GetLastAutomationValue()))
            {
                send->level = send->currentLevel = v;
                if (mMixCallback)
                    GetMixCallback()->SendAutomated(track, send);
                envelope->SetLastAutomationValue(v);
            }
        }
        buffer->SetFXSends(sends);
    }
    if (!GetMixdownFlag(kMixdownIgnoreTrackEffectAutomation) && !track->GetAutomationBypass())
        ProcessTrackFXAutomation(track, realTime, allTypes ? 4 : 2);
}

void CPCMMixer::ProcessTrackFXAutomation(CPCMTrack* track, double realTime, AutomationEffectType type)
{
    if (track == nullptr)
        return;
    track->Lock();
    CMyArrayList* list = track->GetAutomationList();
    for (int i = 0; i < list->NumNodes(); ++i)
    {
        auto* automation = static_cast<CAutomation*>(list->Index(i));
        if (automation == nullptr || automation->envelope == nullptr || automation->effect == nullptr)
            continue;
        if (type != 4 && automation->type != type)
            continue;
        if (!automation->effect->isActive())
            continue;
        const auto v = static_cast<float>(automation->envelope->GetValueAtRealTimeOffset(realTime));
        if (!changed(v, automation->envelope->GetLastAutomationValue()))
            continue;
        automation->effect->SetAutoParameter(static_cast<int>(automation->parameter), v);
        if (mMixCallback)
            GetMixCallback()->EffectAutomated(track == mOutputTrack ? nullptr : track, automation);
        automation->envelope->SetLastAutomationValue(v);
    }
    track->Unlock();
}

void CPCMMixer::ProcessMuteSoloAutomation(CPCMTrack* track, double realTime)
{
    if (track == nullptr)
        return;
    bool muteChanged = false;
    bool soloChanged = false;
    if (CTrackEnvelope* mute = track->MuteAutomationEnvelope(); mute && mute->HasBeenEdited())
    {
        const double v = mute->GetValueAtRealTimeOffset(realTime);
        if (v >= 0.5 && !track->IsMute())
        {
            track->SetIsMute(1, 1);
            muteChanged = true;
        }
        else if (v < 0.5 && track->IsMute())
        {
            track->SetIsMute(0, 1);
            muteChanged = true;
        }
    }
    if (CTrackEnvelope* solo = track->SoloAutomationEnvelope(); solo && solo->HasBeenEdited())
    {
        const double v = solo->GetValueAtRealTimeOffset(realTime);
        if (v >= 0.5 && !track->IsSolo())
        {
            track->SetIsSolo(1, 1);
            soloChanged = true;
        }
        else if (v < 0.5 && track->IsSolo())
        {
            track->SetIsSolo(0, 1);
            soloChanged = true;
        }
    }
    if ((muteChanged || soloChanged) && mMixCallback)
        GetMixCallback()->MuteSoloAutomated(track, muteChanged, soloChanged);
}

void CPCMMixer::ProcessMuteSoloAutomation()
{
    if (GetMixdownFlag(kMixdownIgnoreTrackAutomation))
        return;
    for (int i = 0; i < GetNumberOfTracks(); ++i)
    {
        CPCMTrack* track = GetTrack(i);
        if (track == nullptr)
            continue;
        const bool heard = !track->IsMute() && !track->IsEffectivelyMuted();
        const double t = heard || track->GetMixTime() >= mTickCount ? track->GetTickTime() - mLeadInTime
                                                                     : mCurrentLoopTime;
        ProcessMuteSoloAutomation(track, mTempoMap.GetRealTime(t));
    }
}

void CPCMMixer::SetAutomationOnAllTracks(double realTime)
{
    ProcessMuteSoloAutomation();
    for (int i = 0; i < GetNumberOfTracks(); ++i)
        if (CPCMTrack* track = GetTrack(i))
        {
            track->ResetAutomation();
            ProcessMuteSoloAutomation(track, realTime);
            ProcessAutomation(track, realTime, true, true);
        }
    auto allOf = [this, realTime](int count, CPCMTrack* (CPCMMixer::*get)(int) const, bool sends) {
        for (int i = 0; i < count; ++i)
            if (CPCMTrack* track = (this->*get)(i))
            {
                track->ResetAutomation();
                ProcessAutomation(track, realTime, sends, true);
            }
    };
    allOf(GetNumberOfSubMixTracks(), &CPCMMixer::GetSubMixTrack, true);
    allOf(GetNumberOfReWireTracks(), &CPCMMixer::GetReWireTrack, true);
    allOf(GetNumberOfInstrumentOutputTracks(), &CPCMMixer::GetInstrumentOutputTrack, true);
    allOf(GetNumberOfFXSends(), &CPCMMixer::GetFXSend, false);
    allOf(GetNumberOfOutputBusses(), &CPCMMixer::GetOutputBus, false);
    if (mOutputTrack)
    {
        mOutputTrack->ResetAutomation();
        ProcessAutomation(mOutputTrack, realTime, false, true);
    }
}

// --- Solo ------------------------------------------------------------------------------------

void CPCMMixer::ReScanForSolo()
{
    Lock();
    bool soloActive = false;
    for (int i = 0; i < GetNumberOfTracks(); ++i)
        if (CPCMTrack* t = GetTrack(i); t && routedToOutput(t) && t->IsSolo())
            soloActive = true;
    for (int i = 0; i < GetNumberOfReWireTracks(); ++i)
        if (CPCMTrack* t = GetReWireTrack(i); t && routedToOutput(t) && t->IsSolo())
            soloActive = true;
    for (int i = 0; i < GetNumberOfSubMixTracks(); ++i)
        if (CPCMTrack* t = GetSubMixTrack(i); t && routedToOutput(t) && t->IsSolo())
            soloActive = true;
    mSoloActive = soloActive ? 1 : 0;

    for (int i = 0; i < GetNumberOfTracks(); ++i)
        if (CPCMTrack* t = GetTrack(i); t && routedToOutput(t))
            ReScanForSoloTopLevel(t, soloActive);
    for (int i = 0; i < GetNumberOfReWireTracks(); ++i)
        if (CPCMTrack* t = GetReWireTrack(i); t && routedToOutput(t))
            t->SetIsEffectivelyMuted(soloActive ? !t->IsSolo() : t->IsMute());
    for (int i = 0; i < GetNumberOfSubMixTracks(); ++i)
    {
        CPCMTrack* t = GetSubMixTrack(i);
        if (t == nullptr || !routedToOutput(t))
            continue;
        const bool muted = soloActive ? !t->IsSolo() : t->IsMute() != 0;
        t->SetIsEffectivelyMuted(muted ? 1 : 0);
        if (muted)
            ReScanForSoloEffectivelyMuteAllChildren(t);
        else
            ReScanForSoloProcessSubmixTrack(t);
    }

    bool sendSolo = false;
    for (int i = 0; i < GetNumberOfFXSends(); ++i)
        if (CPCMTrack* t = GetFXSend(i); t && t->IsSolo())
            sendSolo = true;
    for (int i = 0; i < GetNumberOfFXSends(); ++i)
        if (CPCMTrack* t = GetFXSend(i))
            t->SetIsEffectivelyMuted(sendSolo ? !t->IsSolo() : t->IsMute());
    Unlock();
}

void CPCMMixer::ReScanForSoloTopLevel(CPCMTrack* track, bool soloActive)
{
    const bool muted = soloActive ? !track->IsSolo() : track->IsMute() != 0;
    track->SetIsEffectivelyMuted(muted ? 1 : 0);
    if (!track->IsMidiTrack())
        return;
    if (muted)
        ReScanForSoloEffectivelyMuteAllChildren(track);
    else
        ReScanForSoloProcessInstrumentTrack(track);
}

void CPCMMixer::ReScanForSoloEffectivelyMuteAllChildren(CPCMTrack* parent)
{
    if (parent == nullptr)
        return;
    CMyList* sources = parent->GetSourceList();
    for (int i = 0; i < sources->NumNodes(); ++i)
    {
        auto* source = static_cast<CPCMTrack*>(sources->Index(i));
        if (source == nullptr || source == parent)
            continue;
        source->SetIsEffectivelyMuted(1);
        if (source->GetSourceList()->NumNodes() > 0 && !isInstrumentOutput(source))
            ReScanForSoloEffectivelyMuteAllChildren(source);
    }
}

void CPCMMixer::ReScanForSoloProcessInstrumentTrack(CPCMTrack* track)
{
    if (track == nullptr)
        return;
    CMyList* outputs = track->GetSourceList();
    bool anySolo = false;
    for (int i = 0; i < outputs->NumNodes(); ++i)
        if (auto* output = static_cast<CPCMTrack*>(outputs->Index(i)); output && output->IsSolo())
            anySolo = true;
    for (int i = 0; i < outputs->NumNodes(); ++i)
        if (auto* output = static_cast<CPCMTrack*>(outputs->Index(i)))
            output->SetIsEffectivelyMuted(anySolo ? !output->IsSolo() : output->IsMute());
}

void CPCMMixer::ReScanForSoloProcessSubmixTrack(CPCMTrack* submix)
{
    if (submix == nullptr)
        return;
    CMyList* children = submix->GetSourceList();
    bool anySolo = false;
    for (int i = 0; i < children->NumNodes(); ++i)
        if (auto* child = static_cast<CPCMTrack*>(children->Index(i)); child && child->IsSolo())
            anySolo = true;
    for (int i = 0; i < children->NumNodes(); ++i)
    {
        auto* child = static_cast<CPCMTrack*>(children->Index(i));
        if (child == nullptr || child == submix)
            continue;
        const bool muted = anySolo ? !child->IsSolo() : child->IsMute() != 0;
        child->SetIsEffectivelyMuted(muted ? 1 : 0);
        if (muted)
            ReScanForSoloEffectivelyMuteAllChildren(child);
        else if (child->IsSubmixTrack())
            ReScanForSoloProcessSubmixTrack(child);
        else if (child->IsMidiTrack())
            ReScanForSoloProcessInstrumentTrack(child);
    }
}

// --- Automation records ----------------------------------------------------------------------

CTrackEnvelope* CPCMMixer::NewTrackEnvelope(double minValue, double maxValue, double defaultValue, int discrete)
{
    auto* envelope = new CTrackEnvelope(minValue, maxValue, defaultValue);
    if (discrete > 0)
        envelope->SetNumDiscreteValues(discrete);
    return envelope;
}

CTrackEnvelope* CPCMMixer::CreateVolumeAutomation(CPCMTrack* track)
{
    track = TrackOrMaster(track);
    if (track == nullptr)
        return nullptr;
    track->Lock();
    if (track->VolumeAutomationEnvelope() == nullptr)
        track->SetVolumeAutomationEnvelope(NewTrackEnvelope(0.0, 2.0, 1.0, 0));
    CTrackEnvelope* envelope = track->VolumeAutomationEnvelope();
    track->Unlock();
    return envelope;
}

CTrackEnvelope* CPCMMixer::CreatePanAutomation(CPCMTrack* track)
{
    if (track == nullptr)
        return nullptr;
    track->Lock();
    if (track->PanAutomationEnvelope() == nullptr)
        track->SetPanAutomationEnvelope(NewTrackEnvelope(-1.0, 1.0, 0.0, 0));
    CTrackEnvelope* envelope = track->PanAutomationEnvelope();
    track->Unlock();
    return envelope;
}

CTrackEnvelope* CPCMMixer::CreateMuteAutomation(CPCMTrack* track)
{
    if (track == nullptr)
        return nullptr;
    track->Lock();
    if (track->MuteAutomationEnvelope() == nullptr)
        track->SetMuteAutomationEnvelope(NewTrackEnvelope(0.0, 1.0, 0.0, 1));
    CTrackEnvelope* envelope = track->MuteAutomationEnvelope();
    track->Unlock();
    return envelope;
}

CTrackEnvelope* CPCMMixer::CreateSoloAutomation(CPCMTrack* track)
{
    if (track == nullptr)
        return nullptr;
    track->Lock();
    if (track->SoloAutomationEnvelope() == nullptr)
        track->SetSoloAutomationEnvelope(NewTrackEnvelope(0.0, 1.0, 0.0, 1));
    CTrackEnvelope* envelope = track->SoloAutomationEnvelope();
    track->Unlock();
    return envelope;
}

CTrackEnvelope* CPCMMixer::CreateAutomation(CPCMTrack* track, CAudioEffectV2* effect, AutomationEffectType type,
                                            unsigned parameter, double defaultValue)
{
    track = TrackOrMaster(track);
    if (track == nullptr || effect == nullptr)
        return nullptr;
    const double maxValue = effect->GetAutoParameterMax(static_cast<int>(parameter));
    const double minValue = effect->GetAutoParameterMin(static_cast<int>(parameter));
    auto* automation = new (std::nothrow) CAutomation;
    if (automation == nullptr)
        return nullptr;
    automation->effect = effect;
    automation->parameter = parameter;
    automation->envelope = NewTrackEnvelope(minValue, maxValue, defaultValue, 0);
    automation->type = type;
    track->Lock();
    const bool added = track->GetAutomationList()->AppendToTail(automation, 0) >= 0;
    track->Unlock();
    if (!added)
    {
        DeleteAutomationObject(automation);
        return nullptr;
    }
    return automation->envelope;
}

CAutomation* CPCMMixer::CreateAutomationObject()
{
    auto* automation = new CAutomation;
    automation->effect = nullptr;
    automation->parameter = 0;
    automation->type = 3;
    automation->envelope = NewTrackEnvelope(0.0, 2.0, 1.0, 0);
    return automation;
}

CTrackEnvelope* CPCMMixer::CreateSendAutomation(CPCMTrack* track, CPCMTrack* destination)
{
    if (track == nullptr || destination == nullptr)
        return nullptr;
    Lock();
    CAutomation* automation = CreateAutomationObject();
    // Sends and their automation are matched by the destination's buffer.
    automation->effect = reinterpret_cast<CAudioEffectV2*>(destination->GetTrackBuffer());
    track->GetSendAutomationList()->AppendToTail(automation, 0);
    if (GetSendInfo(track, destination) == nullptr)
        CreateSendInfo(track, destination, kReaderPostFader);
    Unlock();
    return automation->envelope;
}

CTrackEnvelope* CPCMMixer::CreateSendAutomation(CPCMTrack* track, int fxSendIndex)
{
    return CreateSendAutomation(track, GetFXSend(fxSendIndex));
}

namespace
{
bool deleteFaderEnvelope(CPCMTrack* track, CTrackEnvelope* (CPCMTrack::*get)() const,
                         void (CPCMTrack::*set)(CTrackEnvelope*))
{
    if (track == nullptr || (track->*get)() == nullptr)
        return false;
    track->Lock();
    CTrackEnvelope* envelope = (track->*get)();
    // Detached first so that setting null does not hand it to the garbage.
    (track->*set)(nullptr);
    track->TakeOutAutomationGarbage(false);
    (void)envelope;
    track->Unlock();
    return true;
}
} // namespace

bool CPCMMixer::DeleteVolumeAutomation(CPCMTrack* track)
{
    return deleteFaderEnvelope(TrackOrMaster(track), &CPCMTrack::VolumeAutomationEnvelope,
                               &CPCMTrack::SetVolumeAutomationEnvelope);
}

bool CPCMMixer::DeletePanAutomation(CPCMTrack* track)
{
    return deleteFaderEnvelope(track, &CPCMTrack::PanAutomationEnvelope, &CPCMTrack::SetPanAutomationEnvelope);
}

bool CPCMMixer::DeleteMuteAutomation(CPCMTrack* track)
{
    return deleteFaderEnvelope(track, &CPCMTrack::MuteAutomationEnvelope, &CPCMTrack::SetMuteAutomationEnvelope);
}

bool CPCMMixer::DeleteSoloAutomation(CPCMTrack* track)
{
    return deleteFaderEnvelope(track, &CPCMTrack::SoloAutomationEnvelope, &CPCMTrack::SetSoloAutomationEnvelope);
}

bool CPCMMixer::DeleteAutomation(CPCMTrack* track, CTrackEnvelope* envelope)
{
    track = TrackOrMaster(track);
    if (track == nullptr || envelope == nullptr)
        return false;
    if (mTempoAutomation && envelope == static_cast<CTrackEnvelope*>(mTempoAutomation))
    {
        mTempoAutomation->ResetEnvelope();
        return true;
    }
    track->Lock();
    bool found = true;
    if (envelope == track->VolumeAutomationEnvelope())
        track->SetVolumeAutomationEnvelope(nullptr);
    else if (envelope == track->PanAutomationEnvelope())
        track->SetPanAutomationEnvelope(nullptr);
    else if (envelope == track->MuteAutomationEnvelope())
        track->SetMuteAutomationEnvelope(nullptr);
    else if (envelope == track->SoloAutomationEnvelope())
        track->SetSoloAutomationEnvelope(nullptr);
    else
    {
        found = false;
        for (CMyArrayList* list : {track->GetAutomationList(), track->GetSendAutomationList()})
            for (int i = 0; !found && i < list->NumNodes(); ++i)
                if (auto* automation = static_cast<CAutomation*>(list->Index(i));
                    automation && automation->envelope == envelope)
                {
                    list->RemoveByIndex(i);
                    track->DiscardAutomation(automation);
                    found = true;
                }
    }
    track->Unlock();
    return found;
}

CTrackEnvelope* CPCMMixer::GetVolumeAutomation(CPCMTrack* track)
{
    track = TrackOrMaster(track);
    return track ? track->VolumeAutomationEnvelope() : nullptr;
}

CTrackEnvelope* CPCMMixer::GetPanAutomation(CPCMTrack* track)
{
    return track ? track->PanAutomationEnvelope() : nullptr;
}

CTrackEnvelope* CPCMMixer::GetMuteAutomation(CPCMTrack* track)
{
    return track ? track->MuteAutomationEnvelope() : nullptr;
}

CTrackEnvelope* CPCMMixer::GetSoloAutomation(CPCMTrack* track)
{
    return track ? track->SoloAutomationEnvelope() : nullptr;
}

CTrackEnvelope* CPCMMixer::GetAutomation(CPCMTrack* track, CAudioEffectV2* effect, unsigned parameter)
{
    track = TrackOrMaster(track);
    if (track == nullptr)
        return nullptr;
    CMyArrayList* list = track->GetAutomationList();
    for (int i = 0; i < list->NumNodes(); ++i)
        if (auto* automation = static_cast<CAutomation*>(list->Index(i));
            automation && automation->effect == effect && automation->parameter == parameter)
            return automation->envelope;
    return nullptr;
}

CAutomation* CPCMMixer::GetAutomationByTrack(CPCMTrack* track, int index)
{
    track = TrackOrMaster(track);
    return track ? static_cast<CAutomation*>(track->GetAutomationList()->Index(index)) : nullptr;
}

int CPCMMixer::NumAutomations(CPCMTrack* track)
{
    track = TrackOrMaster(track);
    return track ? track->GetAutomationList()->NumNodes() : 0;
}

CTrackEnvelope* CPCMMixer::GetSendAutomation(CPCMTrack* track, CPCMTrack* destination)
{
    if (track == nullptr || destination == nullptr)
        return nullptr;
    track->Lock();
    CAutomation* automation = FindSendAutomation(track, destination->GetTrackBuffer());
    track->Unlock();
    return automation ? automation->envelope : nullptr;
}

CTrackEnvelope* CPCMMixer::GetSendAutomation(CPCMTrack* track, int fxSendIndex)
{
    return GetSendAutomation(track, GetFXSend(fxSendIndex));
}

// --- Send records ----------------------------------------------------------------------------

FXSend* CPCMMixer::CreateFXSendObject()
{
    return new FXSend;
}

FXSend* CPCMMixer::GetSendInfo(CPCMTrack* source, CPCMTrack* destination)
{
    if (source == nullptr || destination == nullptr)
        return nullptr;
    FXSend* found = nullptr;
    source->Lock();
    CMyList* sends = source->GetSendsOut();
    for (int i = 0; i < sends->NumNodes() && found == nullptr; ++i)
        if (auto* send = static_cast<FXSend*>(sends->Index(i));
            send && send->destinationBuffer == destination->GetTrackBuffer())
            found = send;
    source->Unlock();
    return found;
}

FXSend* CPCMMixer::GetSendInfo(CPCMTrack* source, int fxSendIndex)
{
    return GetSendInfo(source, GetFXSend(fxSendIndex));
}

FXSend* CPCMMixer::CreateSendInfo(CPCMTrack* source, CPCMTrack* destination, TAudioReaderType type)
{
    if (source == nullptr || destination == nullptr || source == destination)
        return nullptr;
    Lock();
    if (FXSend* existing = GetSendInfo(source, destination))
    {
        if (existing->type == type)
        {
            Unlock();
            return existing;
        }
        DeleteSendInfo(source, existing);
    }
    AudioTrackReader* reader = source->GetAudioTrackReader(type);
    if (reader == nullptr)
    {
        LogFmtA("CPCMMixer::CreateSendInfo() - no reader of type %i", static_cast<int>(type));
        Unlock();
        return nullptr;
    }
    auto* send = new FXSend;
    send->source = source;
    send->destination = destination;
    LogFmtA("** Creating send info from track 0x%x (%i) to 0x%x (%i), SendInfo = 0x%x, type is %i",
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(source)), static_cast<int>(source->GetTrackID()),
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(destination)),
            static_cast<int>(destination->GetTrackID()), static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(send)),
            static_cast<int>(type));
    send->destinationBuffer = destination->GetTrackBuffer();
    send->level = 0.0;
    source->Lock();
    source->GetSendsOut()->AppendToTail(send, 0);
    source->Unlock();
    destination->GetSendsIn()->AppendToTail(send, 0);
    send->type = type;
    send->token = reader->GetAudioReaderToken(destination->GetMixTime(), "FX Send", false);
    Unlock();
    return send;
}

FXSend* CPCMMixer::CreateSendInfo(CPCMTrack* source, int fxSendIndex, TAudioReaderType type)
{
    return CreateSendInfo(source, GetFXSend(fxSendIndex), type);
}

bool CPCMMixer::DeleteSendInfo(CPCMTrack* source, FXSend* send)
{
    if (send == nullptr)
        return false;
    Lock();
    if (source && send->source != source)
        send->source = source;
    const bool both = trackgraph::DeleteSend(send);
    Unlock();
    return both;
}

namespace
{
// A new token on the source's reader of the send's type, at the destination's time.
void retokenSend(FXSend* send, TAudioReaderType type)
{
    if (send->source && send->token)
        if (AudioTrackReader* old = send->source->GetAudioTrackReader(send->type))
            old->FreeAudioReaderToken(send->token);
    send->token = nullptr;
    send->type = type;
    AudioTrackReader* reader = send->source ? send->source->GetAudioTrackReader(type) : nullptr;
    if (reader)
        send->token =
            reader->GetAudioReaderToken(send->destination ? send->destination->GetMixTime() : 0.0, "FX Send", false);
}
} // namespace

void CPCMMixer::SetSendType(FXSend* send, TAudioReaderType type)
{
    if (send == nullptr || send->type == type)
        return;
    Lock();
    retokenSend(send, type);
    Unlock();
}

TAudioReaderType CPCMMixer::GetSendAutomationReaderType(CPCMTrack* source, CPCMTrack* destination)
{
    FXSend* send = GetSendInfo(source, destination);
    return send ? send->type : static_cast<TAudioReaderType>(5);
}

TAudioReaderType CPCMMixer::GetSendAutomationReaderType(CPCMTrack* source, int fxSendIndex)
{
    return GetSendAutomationReaderType(source, GetFXSend(fxSendIndex));
}

void CPCMMixer::SetSendAutomationReaderType(CPCMTrack* source, int fxSendIndex, TAudioReaderType type)
{
    FXSend* send = GetSendInfo(source, GetFXSend(fxSendIndex));
    if (send == nullptr)
        return;
    Lock();
    retokenSend(send, type);
    send->flag = type != kReaderPostFader;
    Unlock();
}

int CPCMMixer::IsSendAutomationPreFader(CPCMTrack* source, int fxSendIndex)
{
    FXSend* send = GetSendInfo(source, GetFXSend(fxSendIndex));
    return send && send->flag ? 1 : 0;
}
