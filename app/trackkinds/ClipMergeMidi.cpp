// Merging MIDI clips: the engine renders what the clips play (at 10000 Hz,
// so event times have 0.1 ms steps, with 1000 ms after the last end for the
// note-offs of hanging notes) into one event list, and one new clip receives
// those events with the clips' common meter, scale and drum map. The clips'
// mutes are restored after the render whatever its outcome.
#include "CMIDITrack.h"

#include "AudioTrackServices.h"
#include "CLane.h"
#include "TrackServices.h"

#include "CMIDIClip.h"
#include "CMainGroup.h"

#include "fileutil/Log.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CMyList.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{
constexpr int kRenderRate = 10000;
constexpr double kHangingNotesMs = 1000.0;

struct MergeSource
{
    CMIDIClip* clip = nullptr;
    double offset = 0.0;
    bool wasMuted = false;
};
} // namespace

CMIDIClip* CMIDITrack::MergeClips(const std::vector<CMIDIClip*>& clipsToMerge, std::vector<ITrackClip*>* selection,
                                  bool selectAndAdd, bool removeMerged)
{
    if (clipsToMerge.empty() || clipsToMerge.front() == nullptr || engineTrack == nullptr)
        return nullptr;
    CPCMMixer* mixer = GetCurrentMixer();
    IAudioTrackProject* project = AudioTracks().project;
    if (mixer == nullptr)
        return nullptr;
    TempoMap* map = mixer->GetTempoMap();
    CMIDIClip* reference = clipsToMerge.front();
    const double P = reference->GetAbsoluteOffset(false);
    const double S = reference->GetTempoAdjustedStart();

    CMainGroup group;
    std::vector<MergeSource> sources;
    int targetLane = std::numeric_limits<int>::max();
    bool allMuted = true;
    int numerator = -1, denominator = -1;
    std::int32_t scale = -2, drumMap = -2;
    bool scaleCommon = true, drumMapCommon = true;
    double E = S;
    bool followTempo = true, followKey = true;
    for (CMIDIClip* clip : clipsToMerge)
    {
        if (clip == nullptr || clip->GetSound() == nullptr || clip->GetTrack() != this)
            continue;
        CMidiSound* sound = clip->GetSound();
        MergeSource source{clip, clip->GetAbsoluteOffset(false), clip->IsMuted()};
        targetLane = std::min(targetLane, std::max(0, FindLaneIndex(clip->GetLaneID())));
        if (source.wasMuted)
            clip->SetMuted(false, false);
        else
            allMuted = false;
        mixer->Lock();
        if (CAudioAtom* parent = sound->Parent())
            parent->RemoveSubAtom(sound, 0, 0);
        group.AddSubAtom(sound, source.offset, 0, 0);
        mixer->Unlock();
        if (numerator < 0)
        {
            numerator = clip->GetTimeSigNumerator();
            denominator = clip->GetTimeSigDenominator();
        }
        else if (numerator != clip->GetTimeSigNumerator() || denominator != clip->GetTimeSigDenominator())
            numerator = denominator = 4;
        if (scale == -2)
            scale = clip->GetMusicalScale();
        else if (scale != clip->GetMusicalScale())
            scaleCommon = false;
        if (drumMap == -2)
            drumMap = clip->GetDrumMapId();
        else if (drumMap != clip->GetDrumMapId())
            drumMapCommon = false;
        E = std::max(E, clip->GetTempoAdjustedStart() + clip->GetTempoAdjustedLength());
        followTempo = followTempo && clip->GetObeyTempoMap();
        followKey = followKey && clip->GetObeyKeyMap();
        sources.push_back(source);
    }
    if (sources.empty())
        return nullptr;
    if (numerator <= 0 || denominator <= 0)
        numerator = denominator = 4;

    double tempo = 120.0;
    int key = 0;
    _pal_Scales keyScale{};
    if (map != nullptr)
    {
        map->GetTempoAtTime(P, &tempo);
        map->GetKeyAtTime(P, &key, &keyScale);
    }
    if (tempo <= 0.0)
        tempo = 120.0;
    const double T = followTempo && map != nullptr ? map->GetRealTime(E) : E * tempo / 120.0;
    double nextTempo = 0.0;
    if (followKey && map != nullptr && map->GetNextTempoTime(P, &nextTempo, TempoChange) && nextTempo < T)
        followKey = false;

    // The render, with the devices closed.
    if (project != nullptr)
    {
        if (mixer->Recording() != 0)
            project->StopRecording();
        project->BeginFileActivity();
    }
    const bool devicesOpen = mixer->IsOpen() != 0;
    if (devicesOpen)
        mixer->Close();
    mixer->CloseMidiDevices();
    mixer->SendNotification(57, nullptr);
    Log("Starting MIDI track merge.");
    CMyList events;
    mixer->RenderMidiEvents(engineTrack, engineTrack->GetTrackNumber(), S, E - S + kHangingNotesMs, &events, &group,
                            kRenderRate, false);
    LogFmtA("Number of midi events: %i", events.NumNodes());
    mixer->SendNotification(58, nullptr);
    if (project != nullptr)
        project->EndFileActivity();
    if (devicesOpen)
        mixer->Open();

    // Every sound goes back to the project, every clip to the mute it had.
    CSoundGroup* root = project != nullptr ? project->GetRootGroup(true) : nullptr;
    for (const MergeSource& source : sources)
    {
        CMidiSound* sound = source.clip->GetSound();
        mixer->Lock();
        group.RemoveSubAtom(sound, 0, 0);
        if (root != nullptr)
            root->AddSubAtom(sound, source.offset, 0, 0);
        mixer->Unlock();
        if (source.wasMuted)
            source.clip->SetMuted(true, false);
    }

    auto* merged = new CMIDIClip();
    merged->IncrementRefCount();
    CMidiSound* sound = merged->GetSound();
    if (sound == nullptr)
    {
        DeleteMyObject(merged);
        return nullptr;
    }
    for (int i = 0; i < events.NumNodes(); ++i)
    {
        std::int64_t when = 0;
        const auto message = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(events.Index(i, &when)));
        const double ms = static_cast<double>(when) * 0.1;
        const double time = followTempo && map != nullptr ? map->GetRealTime(S + ms) - P : ms * tempo / 120.0;
        sound->AddMidiEvent(message, std::max(0.0, time), true, nullptr);
    }
    sound->SortAllEvents(false);

    const double length = std::max(20.0, T - P);
    merged->SetMediaLength(length, false);
    merged->SetLoopPoints(0.0, length, false, false);
    merged->SetName(reference->getName().toRawUTF8(), false);
    merged->SetTempo(tempo, false);
    merged->SetKey(key, false);
    merged->SetTimeSig(numerator, denominator, false);
    if (scaleCommon && scale >= 0)
        merged->SetMusicalScale(scale, false);
    if (drumMapCommon && drumMap > 0)
        merged->SetDrumMap(drumMap);
    merged->SetObeyTempoMap(followTempo, false);
    merged->SetObeyKeyMap(followKey, false);
    merged->SetAbsoluteOffset(P, false);
    merged->SetTempoAdjustedLength(followTempo && map != nullptr ? map->GetRealTime(E) - map->GetRealTime(S) : E - S,
                                   false);
    if (allMuted)
        merged->SetMuted(true, false);

    ITrackProjectServices* services = Tracks().projectServices;
    if (selectAndAdd)
    {
        if (services != nullptr)
            services->SelectTrack(trackNumber);
        AddClip(merged, P, true, targetLane == std::numeric_limits<int>::max() ? 0 : targetLane);
    }
    // The drum voices of the merged clips, each note once, in their order.
    if (IMidiVoiceSet* voices = merged->GetVoices())
    {
        bool taken[128] = {};
        for (const MergeSource& source : sources)
            if (IMidiVoiceSet* from = source.clip->GetVoices())
                for (int v = 0; v < from->NumShown(); ++v)
                {
                    const int note = from->ShownNoteAt(v);
                    if (note < 0 || note > 127 || taken[note])
                        continue;
                    taken[note] = true;
                    if (voices->IsHidden(note))
                        voices->AddVoice(note, -1, false);
                }
    }
    if (removeMerged)
        for (const MergeSource& source : sources)
        {
            if (services != nullptr)
                services->DeselectClip(source.clip);
            RemoveClip(source.clip, true);
            if (selection != nullptr)
                selection->erase(std::remove(selection->begin(), selection->end(), static_cast<ITrackClip*>(source.clip)),
                                 selection->end());
        }
    if (selectAndAdd && services != nullptr)
        services->SelectClip(merged);
    // Added: the track holds the clip and our hold goes; else the caller takes our hold.
    if (selectAndAdd)
        DeleteMyObject(merged);
    return merged;
}
