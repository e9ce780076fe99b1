// Merging audio clips: copies of the clips' sounds play alone on a soloed
// temporary engine track and are rendered into a 32-bit float WAV in the
// project's folder; a new clip of that file replaces them. A clip without its
// sound is refused by name, and a failed or cancelled render leaves the
// clips, their mutes and the folder as they were.
#include "CAudioTrack.h"

#include "CAudioTrackClips.h"
#include "ClipMergeEnvelopes.h"

#include "AudioTrackServices.h"
#include "CLane.h"
#include "RenderProgress.h"
#include "TrackServices.h"

#include "CAudioClip.h"
#include "CMainGroup.h"

#include "text/GuiUtilities.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CRenderWorker.h"
#include "tonehub/mixer/CTrackRenderList.h"
#include "tonehub/sounds/CConv2FileFormat.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/tempo/CEnvelope.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

namespace
{
struct MergePart
{
    ITrackClip* clip = nullptr;
    IAudioTrackClip* audio = nullptr;
    CAudioAtom* copy = nullptr;
    double offset = 0.0;
    double end = 0.0;
    bool wasMuted = false;
};

constexpr int kClipEnvelopeTypes = 7;

// A clip's envelope of a type as it stands, made for none.
CEnvelope* ExistingEnvelope(CAudioClip& clip, int type)
{
    CPCMSound* sound = clip.GetSound();
    if (type == 6)
        return sound != nullptr && sound->GetClipBuffer() != nullptr ? sound->GetClipBuffer()->GetPitchEnvelope(false)
                                                                     : nullptr;
    return clip.GetEnvelope(type);
}

// The sources' envelopes of every type placed onto the merged clip.
void CarryEnvelopes(CAudioClip& merged, const std::vector<MergePart>& parts, double mergeStart, double mergeEnd,
                    bool allFollowTempo, TempoMap* tempo)
{
    for (int type = 0; type < kClipEnvelopeTypes; ++type)
    {
        std::vector<clipmerge::EnvelopeSource> sources;
        bool any = false;
        for (const MergePart& p : parts)
        {
            auto* clip = dynamic_cast<CAudioClip*>(p.clip);
            CEnvelope* envelope = clip != nullptr ? ExistingEnvelope(*clip, type) : nullptr;
            any = any || (envelope != nullptr && !envelope->IsAllValuesDefault());
            sources.push_back({envelope, p.offset, p.clip->GetObeyTempoMap()});
        }
        if (!any)
            continue;
        CEnvelope* target = merged.GetEnvelope(type);
        if (target == nullptr)
            continue;
        clipmerge::MergeEnvelopes(*target, sources, mergeStart, mergeEnd, allFollowTempo, tempo);
        merged.OnEnvelopeChanged(type);
    }
}

void ShowMergeError(const std::string& clipName)
{
    char format[256] = {};
    LoadCheckedFormat("MERGE_ClipNotValid", "s", "The clip \"%s\" cannot be merged: its sound is missing.", format,
                      sizeof format);
    char body[1024] = {};
    std::snprintf(body, sizeof body, format, clipName.c_str());
    if (IAudioTrackProject* project = AudioTracks().project)
        project->ShowError("MERGE_ErrorTitle", body);
}
} // namespace

std::string CAudioTrack::MergeFilePath(const std::string& folder, const char* numberText)
{
    // The number text becomes one name part: no separators, no dots at its start.
    std::string part;
    for (const char* c = numberText != nullptr ? numberText : ""; *c != '\0'; ++c)
        part += (*c == '/' || *c == '\\' || static_cast<unsigned char>(*c) < 0x20) ? '_' : *c;
    while (!part.empty() && part.front() == '.')
        part.erase(part.begin());
    const std::string base = folder + "Merge Clip " + part;
    std::string path = base + ".wav";
    for (int n = 2; fs::exists(path) && n < 10000; ++n)
        path = base + "-" + std::to_string(n) + ".wav";
    return fs::exists(path) ? std::string() : path;
}

ITrackClip* CAudioTrack::MergeClips(const std::vector<ITrackClip*>& clipsToMerge, std::vector<ITrackClip*>* selection,
                                    bool addToTrack, bool removeSources)
{
    if (clipsToMerge.empty() || clipsToMerge.front() == nullptr)
        return nullptr;
    CPCMMixer* mixer = GetCurrentMixer();
    IAudioTrackProject* project = AudioTracks().project;
    if (mixer == nullptr || project == nullptr || engineTrack == nullptr)
        return nullptr;
    LogFmtA("CAudioTrack::MergeClips (%d clips)", static_cast<int>(clipsToMerge.size()));

    // Every clip must have its sound: a missing file is named, nothing is merged
    // (a placeholder's silent stand-in would replace the file it keeps).
    std::vector<MergePart> parts;
    for (std::size_t i = 0; i < clipsToMerge.size(); ++i)
    {
        ITrackClip* clip = clipsToMerge[i];
        auto* audio = dynamic_cast<IAudioTrackClip*>(clip);
        const auto* placeholder = dynamic_cast<const CAudioClip*>(audio);
        if (clip == nullptr || audio == nullptr || audio->GetSound() == nullptr || !audio->IsAudioLoaded() ||
            (placeholder != nullptr && placeholder->IsMediaMissing()))
        {
            const std::string clipName = clip != nullptr && clip->GetView() != nullptr
                                             ? clip->GetView()->getName().toStdString()
                                             : std::string();
            LogFmtA("Merge Audio clip %d not valid.  Buffer missing!  Was the file deleted?", static_cast<int>(i));
            ShowMergeError(clipName);
            return nullptr;
        }
        parts.push_back({clip, audio, nullptr, clip->GetStartTime(false), clip->GetEndTime(false), clip->IsMuted()});
    }

    const double mergeStart = parts.front().offset;
    const double renderStart = parts.front().clip->GetAdjustedStart();
    double earliest = std::numeric_limits<double>::max();
    double mergeEnd = renderStart;
    ITrackClip* earliestClip = nullptr;
    int targetLane = 0x10000000;
    bool allMuted = true;
    bool followTempo = true, followKey = true;
    int numerator = -1, denominator = -1;
    DWORD rate = 0;
    WORD channels = 1;
    for (const MergePart& p : parts)
    {
        if (p.offset < earliest)
        {
            earliest = p.offset;
            earliestClip = p.clip;
        }
        targetLane = std::min(targetLane, std::max(0, FindLaneIndex(p.clip->GetLaneID())));
        allMuted = allMuted && p.wasMuted;
        mergeEnd = std::max(mergeEnd, p.clip->GetAdjustedEnd());
        followTempo = followTempo && p.clip->GetObeyTempoMap();
        followKey = followKey && p.clip->GetObeyKeyMap();
        if (numerator < 0)
        {
            numerator = p.clip->GetTimeSigNumerator();
            denominator = p.clip->GetTimeSigDenominator();
        }
        else if (numerator != p.clip->GetTimeSigNumerator() || denominator != p.clip->GetTimeSigDenominator())
            numerator = denominator = 4;
        tWAVEFORMATEX format{};
        if (p.audio->GetSound()->GetFormat(&format) != 0)
        {
            rate = std::max<DWORD>(rate, format.nSamplesPerSec);
            channels = std::max<WORD>(channels, format.nChannels);
        }
    }
    if (numerator <= 0 || denominator <= 0)
        numerator = denominator = 4;
    if (rate == 0)
        rate = 44100;
    channels = std::min<WORD>(channels, 2);

    const std::string path = MergeFilePath(project->GetProjectFolder(), numberText);
    if (path.empty())
    {
        Log("ERROR:  Cannot create unique merge file.");
        return nullptr;
    }
    LogFmtA("Merge file path: %s", path.c_str());

    // Quick fades at the outer edges are the merged clip's, not the render's.
    double latestEnd = std::numeric_limits<double>::lowest();
    for (const MergePart& p : parts)
        latestEnd = std::max(latestEnd, p.end);
    bool quickFadeIn = false, quickFadeOut = false;
    std::vector<clipmerge::Span> spans;
    for (const MergePart& p : parts)
        spans.push_back({p.offset, p.end});
    const std::vector<clipmerge::Fades> crossfades = clipmerge::GroupCrossfades(spans);

    // The copies play alone on a soloed temporary track.
    CPCMTrack* temporary = mixer->AddTrack();
    if (temporary == nullptr)
        return nullptr;
    temporary->SetIsSolo(1, 1);
    // The group is counted like any atom: the mixer holds it while it renders it.
    CAudioAtom* group = new CMainGroup();
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        MergePart& p = parts[i];
        p.copy = p.audio->GetSound()->Copy();
        if (p.copy == nullptr)
            continue;
        p.copy->SetTrackIDWithoutLocking(static_cast<int>(temporary->GetTrackID()));
        // The render plays the bare sounds; the envelopes go onto the merged clip.
        p.copy->ResetEnvelopes();
        if (auto* sound = dynamic_cast<CPCMSound*>(p.copy))
        {
            const CPCMSound* source = p.audio->GetSound();
            if (source->UsingQuickFadeIn() && std::abs(p.offset - earliest) <= 1.0)
            {
                quickFadeIn = true;
                sound->SetQuickFadeIn(false);
            }
            if (source->UsingQuickFadeOut() && std::abs(p.end - latestEnd) <= 1.0)
            {
                quickFadeOut = true;
                sound->SetQuickFadeOut(false);
            }
            // The sounds that overlap in the render cross over each other.
            if (auto* buffer = dynamic_cast<CClipAudioBuffer*>(sound->GetClipBuffer()))
            {
                buffer->SetFadeInMs(static_cast<float>(crossfades[i].fadeIn));
                buffer->SetFadeOutMs(static_cast<float>(crossfades[i].fadeOut));
            }
        }
        // The copy of a muted clip is heard; the clip itself keeps its mute.
        p.copy->Mute(0);
        mixer->Lock();
        group->AddSubAtom(p.copy, p.offset, 0, 0);
        mixer->Unlock();
    }

    project->BeginFileActivity();
    if (mixer->Recording() != 0)
        project->StopRecording();
    const bool devicesOpen = mixer->IsOpen() != 0;
    if (devicesOpen)
        mixer->Close();
    mixer->CloseMidiDevices();
    mixer->SendNotification(57, nullptr);
    Log("Starting audio track merge.");
    CTrackRenderList list;
    list.AddTrackInfo(0.0, mergeEnd, "", "", "", "", 0, 0, "", "", 0);
    CRenderWorker worker;
    CConv2FileFormat* format = worker.FormatDetails(kConvWav);
    format->wfx.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format->wfx.nChannels = channels;
    format->wfx.nSamplesPerSec = rate;
    format->wfx.wBitsPerSample = 32;
    format->wfx.nBlockAlign = static_cast<WORD>(channels * 4);
    format->wfx.nAvgBytesPerSec = rate * channels * 4;
    format->wfx.cbSize = 0;
    const bool started = worker.Start(0, static_cast<CSoundGroup*>(group), &list, path.c_str(), mixer, kConvWav, format, 0, 0, 0, 0, 0,
                                      temporary->GetTrackID(), renderStart, 1, mergeEnd) != 0;
    bool cancelled = false;
    const bool rendered = WaitForRenderWorker(worker, started, 5, cancelled);
    worker.CleanUp();
    project->EndFileActivity();
    mixer->SendNotification(58, nullptr);
    if (devicesOpen)
        mixer->Open();
    // An aborted render leaves the group and its sounds playing in the mixer: it lets go of them first.
    for (MergePart& p : parts)
        if (p.copy != nullptr)
            mixer->StopAtom(p.copy, 1);
    if (mixer->GetPlayedAtom() == group)
        mixer->StopAtom(group, 1);
    mixer->Lock();
    for (MergePart& p : parts)
        if (p.copy != nullptr)
        {
            group->RemoveSubAtom(p.copy, 0, 0);
            DeleteAtom(&p.copy);
        }
    mixer->Unlock();
    DeleteAtom(&group);
    temporary->SetIsSolo(0, 1);
    mixer->DeleteTrack(temporary);

    if (!rendered)
    {
        // Nothing of a failed or cancelled merge stays behind.
        std::error_code error;
        fs::remove(path, error);
        LogFmtA("CAudioTrack::MergeClips %s.", cancelled ? "cancelled" : "failed");
        return nullptr;
    }
    project->AddRenderedFile(path);
    const std::string name = earliestClip != nullptr && earliestClip->GetView() != nullptr
                                 ? earliestClip->GetView()->getName().toStdString()
                                 : std::string("Merge");
    ITrackClip* merged = addToTrack ? project->AddClipFromFile(this, path, mergeStart, name.c_str(), true) : nullptr;
    if (merged == nullptr)
        return nullptr;
    merged->SetLaneByIndex(targetLane, false);
    merged->SetTempo(project->GetTempoAt(mergeStart), false);
    merged->SetKey(project->GetKeyAt(mergeStart), false);
    merged->SetTimeSig(numerator, denominator, false);
    merged->SetObeyTempoMap(followTempo && !project->HasTempoEventBetween(mergeStart + 1.0, merged->GetEndTime(false)),
                            false);
    merged->SetObeyKeyMap(followKey && project->GetNextKeyEventTime(mergeStart) >= merged->GetEndTime(false), false);
    if (allMuted)
        merged->SetMuted(true, false, true);
    if (auto* clip = dynamic_cast<CAudioClip*>(merged))
    {
        if (quickFadeIn)
            clip->SetQuickFade(true, true, false);
        if (quickFadeOut)
            clip->SetQuickFade(false, true, false);
        CarryEnvelopes(*clip, parts, mergeStart, mergeEnd, followTempo, mixer->GetTempoMap());
    }
    if (removeSources)
        for (const MergePart& p : parts)
        {
            if (ITrackProjectServices* services = Tracks().projectServices)
                services->DeselectClip(p.clip);
            if (selection != nullptr)
                selection->erase(std::remove(selection->begin(), selection->end(), p.clip), selection->end());
            RemoveClip(p.clip, true);
        }
    if (ITrackProjectServices* services = Tracks().projectServices)
        services->SelectClip(merged);
    project->UpdateAutoCrossfades(this, renderStart, mergeEnd);
    return merged;
}
