#include "TrackGraph.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectAudioControl.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/midi/CMidiTrackAudioBuffer.h"
#include "tonehub/midi/MIDIRouter.h"
#include "tonehub/mixer/AudioTrackReader.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/FXSend.h"

#include <algorithm>
#include <cstring>

namespace trackgraph
{
void CollectAllTracks(CPCMMixer* mixer, std::vector<CPCMTrack*>& out)
{
    out.clear();
    if (mixer == nullptr)
        return;
    auto add = [&out](CPCMTrack* t) {
        if (t && std::find(out.begin(), out.end(), t) == out.end())
            out.push_back(t);
    };
    add(mixer->GetOutputPCMTrack());
    add(mixer->GetPreviewTrack());
    for (int i = 0; i < mixer->GetNumberOfTracks(); ++i)
        add(mixer->GetTrack(i));
    for (int i = 0; i < mixer->GetNumberOfSubMixTracks(); ++i)
        add(mixer->GetSubMixTrack(i));
    for (int i = 0; i < mixer->GetNumberOfReWireTracks(); ++i)
        add(mixer->GetReWireTrack(i));
    for (int i = 0; i < mixer->GetNumberOfFXSends(); ++i)
        add(mixer->GetFXSend(i));
    for (int i = 0; i < mixer->GetNumberOfOutputBusses(); ++i)
        add(mixer->GetOutputBus(i));
    for (int i = 0; i < mixer->GetNumberOfInstrumentOutputTracks(); ++i)
        add(mixer->GetInstrumentOutputTrack(i));
}

bool DeleteSend(FXSend* send)
{
    if (send == nullptr)
        return false;
    if (send->source && send->token)
        if (AudioTrackReader* reader = send->source->GetAudioTrackReader(send->type))
            reader->FreeAudioReaderToken(send->token);
    send->token = nullptr;
    bool inSource = false;
    bool inDestination = false;
    if (send->source)
    {
        send->source->Lock();
        inSource = send->source->GetSendsOut()->Remove(send);
        send->source->Unlock();
    }
    if (send->destination)
        inDestination = send->destination->GetSendsIn()->Remove(send);
    delete send;
    return inSource && inDestination;
}

void ReleaseSideChainsOn(CEffectChain* chain, CPCMTrack* track)
{
    if (chain == nullptr || track == nullptr)
        return;
    for (int i = 0; i < chain->NumEffects(); ++i)
    {
        CAudioEffect* effect = chain->GetEffect(i, true);
        if (effect == nullptr || effect->GetEffectMajorVersion() < 2)
            continue;
        if (auto* v2 = dynamic_cast<CAudioEffectV2*>(effect))
            if (CEffectAudioControl* control = v2->GetEffectAudioController(false))
                for (int k = 0; k < control->NumItems(); ++k)
                {
                    _tAudControlStructBase follower;
                    if (control->GetItem(k, follower) && follower.sourceTrackID == track->GetTrackID())
                        control->EditSource(follower.controllerID, 0, follower.readerType);
                }
        if (effect->GetEffectMajorVersion() < 3)
            continue;
        if (auto* v3 = dynamic_cast<CAudioEffectV3*>(effect); v3 && v3->GetSideChainTrack() == track)
            v3->ReleaseSideChain();
    }
}
} // namespace trackgraph

namespace trackgraph
{
std::vector<CEffectChain*> InstrumentChainsOf(CTrackAudioBuffer* buffer)
{
    if (buffer == nullptr || buffer->GetBufferType() != kAudioBufferMidiTrack)
        return {};
    auto* midi = dynamic_cast<CMidiTrackAudioBuffer*>(buffer);
    if (midi == nullptr)
        return {};
    return {midi->GetInstrumentChain(), midi->GetInstrumentEffectsChain()};
}

void FollowedTracksOf(CAudioEffectV2* effect, std::vector<std::pair<std::uint32_t, TAudioReaderType>>& out)
{
    out.clear();
    CEffectAudioControl* control = effect ? effect->GetEffectAudioController(false) : nullptr;
    if (control == nullptr)
        return;
    for (int i = 0; i < control->NumItems(); ++i)
    {
        _tAudControlStructBase follower;
        if (control->GetItem(i, follower) && follower.sourceTrackID != 0)
            out.emplace_back(follower.sourceTrackID, follower.readerType);
    }
}

void RouterDestinationsOf(CTrackAudioBuffer* buffer, std::vector<std::uint32_t>& out)
{
    out.clear();
    for (CEffectChain* chain : InstrumentChainsOf(buffer))
    {
        for (int i = 0; chain && i < chain->NumEffects(); ++i)
        {
            CAudioEffect* effect = chain->GetEffect(i, true);
            if (effect == nullptr)
                continue;
            const GUID guid = effect->GetEffectGUID();
            const GUID router = kMidiRouterGUID;
            if (std::memcmp(&guid, &router, sizeof(GUID)) != 0)
                continue;
            if (auto* r = dynamic_cast<MIDIRouter*>(effect))
                out.push_back(r->GetDestinationPCMTrackID());
        }
    }
}
} // namespace trackgraph
