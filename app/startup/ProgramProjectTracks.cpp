#include "ProgramServices.h"

#include "CAllTracks.h"
#include "CAudioClip.h"
#include "CClip.h"
#include "CMIDITrack.h"
#include "CMainGroup.h"
#include "CPCMAudTrack.h"
#include "CProject.h"
#include "CTrack.h"
#include "ITrackClip.h"
#include "ProjectEditor.h"
#include "RecordingEnd.h"
#include "RulerMarkers.h"

#include "text/GuiUtilities.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>
#include <cstring>

namespace pvmodel
{
// ---- adapters the project's walks see ----

class ProjectTracks::ClipView : public IProjectClip
{
public:
    explicit ClipView(ITrackClip& c) : clip(c) {}
    int ClipType() const override
    {
        const auto* c = dynamic_cast<const CClip*>(&clip);
        return c != nullptr ? static_cast<int>(c->GetKind()) : 0;
    }
    // Clips carry no transfer mark in this program.
    std::int32_t TransferMark() const override { return 0; }

private:
    ITrackClip& clip;
};

class ProjectTracks::StripView : public IProjectTrackStrip
{
public:
    explicit StripView(CTrack& t) : track(t) {}
    void SetVolume(double gain) override { track.SetVolume(gain, false); }
    void SetVolumeSlider(double gain) override { track.SetVolume(gain, false); }
    void SetPan(double pan) override { track.SetPan(pan, false); }
    // The channel strip's preamp, compressor, gain and EQ belong to the mixer page, not built here.
    void SetPreamp(bool, double) override {}
    void ShowPreampOff() override {}
    void SetCompressorPeakReduction(double) override {}
    void ShowCompressorOff() override {}
    void SetGainKnob(double) override {}
    void SetSimpleEQBand(int, double) override {}
    void SetParametricEQValue(int, double) override {}

private:
    CTrack& track;
};

class ProjectTracks::TrackView : public IProjectTrack
{
public:
    explicit TrackView(CTrack& t) : track(t), strip(t)
    {
        for (int i = 0; i < track.GetClipCount(); ++i)
            if (ITrackClip* clip = track.GetClip(i))
                clips.push_back(std::make_unique<ClipView>(*clip));
    }
    int Kind() const override { return track.GetKind(); }
    void ClearControlSurfaceCache() override { track.ClearControlSurfaceCache(); }
    void InvalidateHeader() override
    {
        if (juce::Component* header = track.GetHeaderFrame())
            header->repaint();
    }
    void UpdateColors(bool recurse) override { track.UpdateColors(recurse); }
    std::vector<IProjectClip*> Clips() const override
    {
        std::vector<IProjectClip*> out;
        for (const auto& clip : clips)
            out.push_back(clip.get());
        return out;
    }
    IProjectTrackStrip* Strip() override { return dynamic_cast<CPCMAudTrack*>(&track) != nullptr ? &strip : nullptr; }

private:
    CTrack& track;
    StripView strip;
    std::vector<std::unique_ptr<ClipView>> clips;
};

// An audio clip's sound file as the media walks see it.
class ProjectTracks::ClipMedia : public IProjectMediaUser
{
public:
    explicit ClipMedia(CAudioClip& c) : clip(c) { clip.IncrementRefCount(); }
    ~ClipMedia() override { DeleteMyObject(&clip); }
    ClipMedia(const ClipMedia&) = delete;
    ClipMedia& operator=(const ClipMedia&) = delete;

    std::string MediaPath() const override
    {
        const char* path = clip.GetFilePath();
        return path != nullptr ? path : "";
    }
    void ReleaseMediaFile() override
    {
        if (CPCMSound* sound = clip.GetSound())
            sound->Sleep(true);
    }
    void SetMediaPath(const std::string& path) override
    {
        if (!clip.Reload(false, false, path.c_str()))
            LogFmtA("ProjectTracks - the clip did not reopen %s", path.c_str());
    }

private:
    CAudioClip& clip;
};

ProjectTracks::ProjectTracks(CProgramModel& m, CPCMMixer* engine) : model(m), mixer(engine) {}

ProjectTracks::~ProjectTracks() = default;

std::vector<IProjectTrack*> ProjectTracks::Tracks() const
{
    trackViews.clear();
    std::vector<IProjectTrack*> out;
    for (CTrack* track : ListedTracks(model.AllTracks()))
    {
        trackViews.push_back(std::make_unique<TrackView>(*track));
        out.push_back(trackViews.back().get());
    }
    return out;
}

std::vector<IProjectMediaUser*> ProjectTracks::AudioClipMedia()
{
    clipMedia.clear();
    std::vector<IProjectMediaUser*> out;
    for (CTrack* track : ListedTracks(model.AllTracks()))
        for (int i = 0; i < track->GetClipCount(); ++i)
            if (auto* clip = dynamic_cast<CAudioClip*>(track->GetClip(i)))
            {
                clipMedia.push_back(std::make_unique<ClipMedia>(*clip));
                out.push_back(clipMedia.back().get());
            }
    return out;
}

std::vector<std::string> ProjectTracks::FilesInUse() const
{
    std::vector<std::string> files;
    for (CTrack* track : ListedTracks(model.AllTracks()))
        for (int i = 0; i < track->GetClipCount(); ++i)
            if (auto* clip = dynamic_cast<CAudioClip*>(track->GetClip(i)))
                if (const char* path = clip->GetFilePath(); path != nullptr && path[0] != 0)
                    if (std::find(files.begin(), files.end(), path) == files.end())
                        files.emplace_back(path);
    return files;
}

bool ProjectTracks::HasMIDITrackWithoutInstrument() const
{
    for (CTrack* track : model.AllTracks().TracksOfKind(kTrackMIDI))
        if (auto* midi = dynamic_cast<CMIDITrack*>(track); midi != nullptr && midi->GetInstrumentChain() == nullptr)
            return true;
    return false;
}

std::vector<RenderMarker> ProjectTracks::RulerMarkers() const
{
    std::vector<RenderMarker> markers;
    CRulerMarkers* ruler = model.RulerMarkers();
    if (ruler == nullptr)
        return markers;
    TempoMap& map = ruler->Map();
    const int count = ruler->GetMarkerCount();
    for (int i = 0; i < count; ++i)
    {
        TRulerMarkerRecord record;
        if (!ruler->GetMarkerAtIndex(i, record))
            continue;
        // Only markers that carry marker data (a name) divide a render.
        if (record.data.name[0] == 0)
            continue;
        RenderMarker marker;
        marker.timeMs = map.GetTempoAdjustedTime(record.event.Time);
        marker.title.assign(record.data.name, strnlen(record.data.name, sizeof record.data.name));
        markers.push_back(std::move(marker));
    }
    std::stable_sort(markers.begin(), markers.end(),
                     [](const RenderMarker& a, const RenderMarker& b) { return a.timeMs < b.timeMs; });
    return markers;
}

void ProjectTracks::StopForRender()
{
    if (mixer == nullptr)
        return;
    // Stopping also ends a recording under way.
    mixer->Stop(0);
}

int ProjectTracks::NumTracksOfKind(int kind) const
{
    CAllTracks& list = model.AllTracks();
    if (kind == CAllTracks::kAnyKind)
        return list.GetTrackCount();
    if (kind < 0 || kind >= CAllTracks::kKindCount)
        return 0;
    return list.NumTracksOfKind(kind);
}

std::vector<std::string> ProjectTracks::MarkerNames() const
{
    std::vector<std::string> names;
    CRulerMarkers* ruler = model.RulerMarkers();
    if (ruler == nullptr)
        return names;
    const int count = ruler->GetMarkerCount();
    for (int i = 0; i < count; ++i)
    {
        TRulerMarkerRecord record;
        if (ruler->GetMarkerAtIndex(i, record))
            names.emplace_back(record.data.name, strnlen(record.data.name, sizeof record.data.name));
    }
    return names;
}

bool ProjectTracks::IsRecording() const { return mixer != nullptr && mixer->Recording() != 0; }

void ProjectTracks::EndRecordingIfActive()
{
    // The session ends its recording as the record button does: files kept, takes made.
    if (IRecordingEnd* session = ProgramRecordingEnd(); session != nullptr && session->EndSessionRecording())
        return;
    // A recording no session runs ends with the engine.
    if (IsRecording())
        mixer->Stop(0);
}

bool ProjectTracks::SaveMIDIFile(const std::string&, std::string& error)
{
    error = "This build has no Standard MIDI File writer.";
    return false;
}

// ---- the audio clips' project ----

AudioClipProject::AudioClipProject(CProject& p, CAllTracks& l, TempoMap* map) : project(p), list(l), tempo(map) {}

CTrack* AudioClipProject::GetTrackByIndex(int index) const
{
    // A loading track has no place in the list yet: its clips ask by its number.
    if (loadingTrack != nullptr && (index < 0 || loadingTrack->GetTrackNumber() == index))
        return loadingTrack;
    return list.GetTrackAtIndex(index);
}

int AudioClipProject::GetTrackIndex(const CTrack* track) const
{
    if (track != nullptr && track == loadingTrack && list.FindNode(track) == nullptr)
        return track->GetTrackNumber();
    return list.GetFlatIndex(track);
}

int AudioClipProject::GetPaletteSize() const { return static_cast<int>(::TrackColourPalette().size()); }

void AudioClipProject::RemoveClipFromProject(CClip* clip)
{
    if (clip == nullptr)
        return;
    project.DeselectAllClips();
    if (CTrack* track = clip->GetTrack())
        track->RemoveClip(clip, true);
}

void AudioClipProject::UpdateAutoCrossfades(CTrack* track, double from, double to, CClip* clip)
{
    if (CProgramModel* model = CProgramModel::Current())
        model->Editor().UpdateAutoCrossfades(track, from, to, clip, false, false);
}

int AudioClipProject::GetKeyAtTime(double time) const
{
    int key = 0;
    if (tempo != nullptr)
        tempo->GetKeyAtTime(time, &key, nullptr);
    return key;
}

bool AudioClipProject::TryLockPlayList()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr && mixer->GetTrackCriticalSection()->TryToLock() != 0;
}

void AudioClipProject::UnlockPlayList()
{
    if (CPCMMixer* mixer = GetCurrentMixer())
        mixer->GetTrackCriticalSection()->Unlock();
}

CSoundGroup* AudioClipProject::GetMainSoundGroup() { return &project.MainGroup(); }

IClipMediaCollector::Result AudioClipProject::CollectMediaFile(const char* path, bool librarySound, char* newPath,
                                                               int size, bool& archiving)
{
    archiving = project.IsCollectingMedia();
    if (path == nullptr || !project.IsCollectingMedia() || (librarySound && !project.IsCopyingLibraryMedia()))
        return kKept;
    std::string stored;
    if (!project.ArchiveFileUsedByProject(path, stored, nullptr))
        return kFailed;
    if (stored.empty() || stored == path)
        return kKept;
    if (size <= 0 || stored.size() >= static_cast<std::size_t>(size))
        return kFailed;
    std::memcpy(newPath, stored.c_str(), stored.size() + 1);
    return kCollected;
}
} // namespace pvmodel
