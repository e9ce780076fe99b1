#include "ProgramModel.h"

#include "ProgramClipHosts.h"
#include "ProgramClipServices.h"
#include "ProgramClipboard.h"
#include "CClipboard.h"
#include "ProgramLoadedTracks.h"
#include "ProgramServices.h"

#include "AllTracksEditList.h"
#include "AudioArmInputs.h"
#include "CAllTracks.h"
#include "CAudioClip.h"
#include "CAutomationLane.h"
#include "ChainPresetList.h"
#include "CGroupManager.h"
#include "CProject.h"
#include "CTrack.h"
#include "ClipEnvelopeEditorStore.h"
#include "ClipEnvelopeEditorView.h"
#include "ClipServices.h"
#include "EffectMappingUndo.h"
#include "FXSendTrackRecord.h"
#include "MIDIMappingManager.h"
#include "MidiArmInputs.h"
#include "ProjectEditor.h"
#include "ProjectFile.h"
#include "PresetInstrumentServices.h"
#include "ProjectTrackFactory.h"
#include "VideoTrackHost.h"
#include "RulerMarkers.h"
#include "StartupHelpers.h"
#include "TimeEntryControl.h"
#include "StoredSectionRange.h"
#include "TransportServices.h"

#include "ByteStreams.h"
#include "fileutil/CRIFF.h"
#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/CRefObject.h"
#include "utilities/CUndoMgr.h"
#include "utilities/Observer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace
{
CProgramModel* g_model = nullptr;

constexpr DWORD kMarkerFormID = MakeChunkID('P', 'T', 'M', 'K');
// The project's notification after a load, a new project or a save.
constexpr int kBackupStateNotice = 1218;

// The document's hold on a track that the list also holds: the track writes
// itself, and lives while either holds it (a track is made holding no
// reference of its own).
class CHeldTrack : public SaveLoad
{
public:
    explicit CHeldTrack(CTrack* held) : track(held) { track->IncrementRefCount(); }
    ~CHeldTrack() override { DeleteMyObject(track); }
    CHeldTrack(const CHeldTrack&) = delete;
    CHeldTrack& operator=(const CHeldTrack&) = delete;
    bool Save(CRIFF* riff) override { return track->Save(riff); }
    bool Load(CRIFF*) override { return false; }
    CTrack* Track() const { return track; }

private:
    CTrack* track;
};

CTrack* HeldTrackOf(const CProjectTrackEntry& entry)
{
    const auto* held = dynamic_cast<const CHeldTrack*>(entry.track.get());
    return held != nullptr ? held->Track() : nullptr;
}

// The chunk a track of a kind writes (0 for kinds that are not stored).
DWORD ChunkOfKind(int kind)
{
    switch (kind)
    {
    case kTrackAudio: return MakeChunkID('T', 'r', 'k', 'A');
    case kTrackMIDI: return MakeChunkID('T', 'r', 'k', 'M');
    case kTrackVideo: return FOURCC_VIDEO_TRACK;
    case kTrackSubmix: return FOURCC_SUBMIX_TRACK;
    case kTrackInstrumentOutput: return FOURCC_INSTRUMENT_OUTPUT_TRACK;
    case kTrackSend: return FOURCC_FXSEND_TRACK;
    case kTrackRewire: return FOURCC_REWIRE_TRACK;
    case kTrackMaster: return FOURCC_MASTER_TRACK;
    case kTrackOutput: return FOURCC_OUTPUT_TRACK;
    default: return 0;
    }
}

// The payload of the first chunk of a RIFF form in memory.
bool FirstChunkPayload(const std::vector<BYTE>& form, std::vector<BYTE>& payload)
{
    if (form.size() < 20)
        return false;
    std::uint32_t size = 0;
    std::memcpy(&size, form.data() + 16, 4);
    if (size > form.size() - 20)
        return false;
    payload.assign(form.begin() + 20, form.begin() + 20 + size);
    return true;
}
} // namespace

// The tracks loader: the track kinds' factory, with the loading state the
// tracks ask while they read.
class CModelTrackFactory : public IProjectTrackFactory
{
public:
    CModelTrackFactory(pvmodel::TrackProjectServices& s, pvmodel::AudioClipProject& c) : services(s), clips(c) {}
    SaveLoad* CreateTrackForChunk(unsigned chunkID) override
    {
        services.SetLoading(true);
        SaveLoad* made = kinds.CreateTrackForChunk(chunkID);
        clips.SetLoadingTrack(dynamic_cast<CTrack*>(made));
        return made;
    }

private:
    CVideoProjectTrackFactory kinds;
    pvmodel::TrackProjectServices& services;
    pvmodel::AudioClipProject& clips;
};

struct CProgramModel::Impl : public Observer
{
    Impl(CProgramModel& owner, CProject& p, CPCMMixer* m, CUndoMgr& u)
        : model(owner), project(p), mixer(m), undo(u),
          markers(m != nullptr ? std::make_unique<CRulerMarkers>(*m->GetTempoMap()) : nullptr),
          editor(list.AsEditList(), u, &editFactory, m != nullptr ? m->GetTempoMap() : nullptr),
          trackServices(p, list, loop, punch),
          audioProject(p, list, m != nullptr ? m->GetTempoMap() : nullptr),
          clipProject(p, list, m != nullptr ? m->GetTempoMap() : nullptr), projectTracks(owner, m),
          loader(trackServices, clipProject), mappings(nullptr),
          clipServices(p, m, editor, markers.get(), loop)
    {
    }

    void Notify(int message, void*, Observable*) override
    {
        if (message == kBackupStateNotice)
            model.FollowDocument();
    }
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, kBackupStateNotice, -1);
    }

    void Install();
    void Uninstall();
    void ReleaseTracks();
    void AdoptTracks(CProjectFileData& document);
    void ReadMarkers(const CProjectFileData& document);
    std::vector<BYTE> MarkerChunk();
    void ReadRanges(const ProjectSettings& settings);
    void StoreTracks(CProjectFileData& document);

    CProgramModel& model;
    CProject& project;
    CPCMMixer* mixer;
    CUndoMgr& undo;
    CAllTracks list;
    std::unique_ptr<CRulerMarkers> markers;
    transport::SectionRange loop;
    transport::SectionRange punch;
    CTrackGroupManager groups;
    CArrangementTrackFactory arrangementFactory;
    CVideoEditTrackFactory editFactory{arrangementFactory};
    CProjectEditor editor;
    pvmodel::TrackProjectServices trackServices;
    pvmodel::AudioTrackProject audioProject;
    pvmodel::AudioClipProject clipProject;
    pvmodel::ProjectTracks projectTracks;
    CModelTrackFactory loader;
    MIDIMappingManager mappings;
    MixerAudioArmInputs audioInputs;
    MixerMidiArmInputs midiInputs;
    PresetInstrumentServices instruments;
    pvmodel::ProgramClipServices clipServices;
    pvmodel::ProgramClipHosts clipHosts;
    std::function<void(const char*, const std::string&)> errorPresenter;
    CChainPresetList chainPresets{&project};

    // The document whose tracks the list holds, and what was read from it.
    const CProjectFileData* followed = nullptr;
    std::vector<BYTE> markersAsRead;
};

void CProgramModel::Impl::Install()
{
    TrackEnvironment& tracks = Tracks();
    tracks.project = &project;
    tracks.undo = &undo;
    tracks.trackList = &list.AsTrackList();
    tracks.projectServices = &trackServices;
    tracks.trackGroups = &groups;
    tracks.zoomLevel = project.GetZoomLevel();
    AudioTracks().project = &audioProject;
    AudioClips().project = &clipProject;
    AudioClips().media = &clipProject;
    if (mixer != nullptr)
    {
        AudioArm().inputs = &audioInputs;
        MidiArm().inputs = &midiInputs;
        const pvstart::ProgramFolders folders = pvstart::MakeProgramFolders();
        if (instruments.Init(folders.commonData, folders.userData, folders.program + "/palrez/icons"))
            MidiArm().instruments = &instruments;
    }

    CAudioClip::InstallTrackClipFactory();
    CAutomationLaneFactory::Install();
    CClipEnvelopeStore::Install();
    CClipEnvelopeEditorFactory::Install();
    InstallTransientMarksFactory();
    MIDIMappingManager::Install(&mappings);
    SetEffectMappingServices(&mappings, &project);

    list.SetNotifier(&project);
    if (markers)
        markers->SetNotifier(&project);
    project.SetTrackFactory(&loader);
    project.SetTracks(&projectTracks);
    project.SetContent(&projectTracks);
    project.AddObserver(this);
    clipServices.Install();
    clipHosts.Install();
}

void CProgramModel::Impl::Uninstall()
{
    clipHosts.Uninstall();
    clipServices.Uninstall();
    project.RemoveObserver(this);
    project.SetContent(nullptr);
    project.SetTracks(nullptr);
    project.SetTrackFactory(nullptr);
    SetEffectMappingServices(nullptr, nullptr);
    MIDIMappingManager::Install(nullptr);
    ClipEnvelopeDirectory() = nullptr;
    ClipViews().envelopeEditors = nullptr;
    Clips().envelopes = nullptr;
    if (AudioArm().inputs == &audioInputs)
        AudioArm().inputs = nullptr;
    if (MidiArm().inputs == &midiInputs)
        MidiArm().inputs = nullptr;
    if (MidiArm().instruments == &instruments)
        MidiArm().instruments = nullptr;
    AudioClips().project = nullptr;
    AudioClips().media = nullptr;
    AudioTracks().project = nullptr;
    Tracks() = TrackEnvironment{};
}

void CProgramModel::Impl::ReleaseTracks()
{
    // Show what the list keeps out of view, so that it can be taken like the rest.
    for (int kind = 0; kind < CAllTracks::kKindCount; ++kind)
        while (CTrack* hidden = list.FindHiddenTrackOfKind(kind))
            if (list.ShowTrack(hidden, list.GetTrackCount(), false) < 0)
                break;
    for (int i = list.GetTrackCount() - 1; i >= 0; --i)
        DeleteMyObject(list.TakeTrackAt(i));
}

void CProgramModel::Impl::AdoptTracks(CProjectFileData& document)
{
    std::vector<CTrack*> adopted;
    for (CProjectTrackEntry& entry : document.tracks)
    {
        if (!entry.track || HeldTrackOf(entry) != nullptr)
            continue;
        auto* track = dynamic_cast<CTrack*>(entry.track.get());
        if (track == nullptr)
            continue;
        entry.track.release();
        entry.track = std::make_unique<CHeldTrack>(track);
        list.AddTrack(track, false);
        adopted.push_back(track);
    }
    // Folders the tracks named while they loaded, now that all of them are listed.
    for (const auto& pending : audioProject.TakePendingParents())
    {
        CTrack* child = nullptr;
        CTrack* folder = nullptr;
        for (CTrack* candidate : adopted)
        {
            if (candidate == pending.child && candidate->GetTrackID() == pending.childID)
                child = candidate;
            if (candidate->GetTrackID() == pending.parentID)
                folder = candidate;
        }
        if (child != nullptr && folder != nullptr && folder != child)
            list.SetParent(child, folder, false);
    }
    // The master track stays out of view when the project says so.
    if (document.header.GetByte(ProjHdr::MasterShown) == 0)
        if (CTrack* master = list.GetMasterTrack(); master != nullptr && list.FindNode(master) != nullptr)
            list.HideTrack(list.GetFlatIndex(master), false);
    pvmodel::FinishLoadedTracks(list, document.header.Version());
    editor.MakeTrackIDsUnique();
}

void CProgramModel::Impl::ReadMarkers(const CProjectFileData& document)
{
    if (!markers)
        return;
    auto* writer = new CByteVectorStream();
    writer->SetWriteMode(1);
    {
        CRIFF riff;
        riff.Create(writer, kMarkerFormID);
        riff.WriteSubChunk(FOURCC_MARKERS, document.markers.data(), static_cast<DWORD>(document.markers.size()));
        riff.Close();
    }
    const std::vector<BYTE> form = writer->bytes;
    DeleteRefObject(&writer);

    auto* reader = new CByteViewStream(form.data(), form.size());
    CRIFF riff;
    _chunkInfo info{};
    bool loaded = false;
    if (riff.Open(reader, &info) != 0)
        loaded = markers->Load(&riff);
    riff.Close();
    DeleteRefObject(&reader);
    if (!loaded)
    {
        LogFmtA("CProgramModel - the project's markers did not load; the ruler starts with its start marker");
        markers->RemoveAllMarkers();
        markers->AddStartMarker();
    }
    markersAsRead = MarkerChunk();
}

std::vector<BYTE> CProgramModel::Impl::MarkerChunk()
{
    std::vector<BYTE> payload;
    if (!markers)
        return payload;
    auto* writer = new CByteVectorStream();
    writer->SetWriteMode(1);
    bool saved = false;
    {
        CRIFF riff;
        riff.Create(writer, kMarkerFormID);
        saved = markers->Save(&riff);
        riff.Close();
    }
    if (!saved || !FirstChunkPayload(writer->bytes, payload))
        payload.clear();
    DeleteRefObject(&writer);
    return payload;
}

void CProgramModel::Impl::ReadRanges(const ProjectSettings& settings)
{
    TempoMap* tempo = mixer != nullptr ? mixer->GetTempoMap() : nullptr;
    transport::ReadStoredSectionRange({settings.loopOn, settings.loopStart, settings.loopEnd}, tempo, loop);
    transport::ReadStoredSectionRange({settings.punchOn, settings.punchIn, settings.punchOut}, tempo, punch);
}

void CProgramModel::Impl::StoreTracks(CProjectFileData& document)
{
    const std::vector<CTrack*> listed = pvmodel::ListedTracks(list);
    auto isListed = [&listed](CTrack* t) { return std::find(listed.begin(), listed.end(), t) != listed.end(); };
    auto isKept = [this](CTrack* t) { return list.FindHiddenTrackOfKind(t->GetKind()) == t; };

    std::vector<CProjectTrackEntry> old = std::move(document.tracks);
    document.tracks.clear();
    std::map<CTrack*, std::size_t> entryOf;
    for (std::size_t i = 0; i < old.size(); ++i)
        if (CTrack* t = HeldTrackOf(old[i]))
            entryOf[t] = i;

    auto entryFor = [&](CTrack* track) {
        const auto it = entryOf.find(track);
        if (it != entryOf.end())
            return std::move(old[it->second]);
        CProjectTrackEntry entry;
        entry.chunkID = ChunkOfKind(track->GetKind());
        entry.raw.id = entry.chunkID;
        entry.track = std::make_unique<CHeldTrack>(track);
        return entry;
    };

    std::vector<CProjectTrackEntry> out;
    std::size_t next = 0;
    std::size_t insertAt = std::string::npos;
    std::vector<CTrack*> heldAt;
    for (const CProjectTrackEntry& entry : old)
        heldAt.push_back(HeldTrackOf(entry));
    for (std::size_t i = 0; i < old.size(); ++i)
    {
        // An entry may have been moved to an earlier slot already: go by what it held.
        CTrack* held = heldAt[i];
        if (held == nullptr)
        {
            out.push_back(std::move(old[i]));
            continue;
        }
        if (isListed(held))
        {
            // Listed tracks fill the slots of listed tracks in the list's order.
            while (next < listed.size() && ChunkOfKind(listed[next]->GetKind()) == 0)
                ++next;
            if (next < listed.size())
            {
                CTrack* track = listed[next++];
                out.push_back(entryFor(track));
                entryOf.erase(track);
            }
            insertAt = out.size();
        }
        else if (isKept(held))
        {
            out.push_back(entryFor(held));
            entryOf.erase(held);
            insertAt = out.size();
        }
        // Otherwise the track was deleted: its entry goes.
    }
    // Tracks added since the load follow the last track.
    std::vector<CProjectTrackEntry> added;
    for (; next < listed.size(); ++next)
        if (ChunkOfKind(listed[next]->GetKind()) != 0)
        {
            added.push_back(entryFor(listed[next]));
            entryOf.erase(listed[next]);
        }
    if (insertAt == std::string::npos)
        insertAt = out.size();
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertAt), std::make_move_iterator(added.begin()),
               std::make_move_iterator(added.end()));
    document.tracks = std::move(out);
}

// ---- the model ----

CProgramModel::CProgramModel(CProject& project, CPCMMixer* mixer, CUndoMgr& undo)
    : impl(std::make_unique<Impl>(*this, project, mixer, undo))
{
    g_model = this;
    impl->Install();
    FollowDocument();
}

CProgramModel::~CProgramModel()
{
    // Undo records hold tracks and clips: they go while the engine and the services still
    // stand (a track leaving stops observing the project through them).
    impl->project.RemoveObserver(impl.get());
    // The clipboard's copies go while the engine stands.
    pvclipboard::ProjectClipboard().Clear();
    impl->undo.ClearUndoHistory();
    impl->ReleaseTracks();
    // The document's holds on the tracks go too; their chunks stay as they were read.
    for (CProjectTrackEntry& entry : impl->project.Document().tracks)
        if (HeldTrackOf(entry) != nullptr)
            entry.track.reset();
    impl->Uninstall();
    if (g_model == this)
        g_model = nullptr;
}

CProgramModel* CProgramModel::Current() { return g_model; }

CProject& CProgramModel::Project() { return impl->project; }
CAllTracks& CProgramModel::AllTracks() { return impl->list; }
CProjectEditor& CProgramModel::Editor() { return impl->editor; }
CRulerMarkers* CProgramModel::RulerMarkers() { return impl->markers.get(); }
transport::SectionRange& CProgramModel::LoopRange() { return impl->loop; }
transport::SectionRange& CProgramModel::PunchRange() { return impl->punch; }

CChainPresetList& CProgramModel::ChainPresets() { return impl->chainPresets; }

void CProgramModel::SetErrorPresenter(std::function<void(const char*, const std::string&)> presenter)
{
    impl->errorPresenter = std::move(presenter);
}

void CProgramModel::ShowError(const char* titleKey, const std::string& body)
{
    if (impl->errorPresenter)
        impl->errorPresenter(titleKey, body);
}

void CProgramModel::ReportClipLoadErrors()
{
    impl->clipHosts.errorLog.Publish(impl->project.Document().loadErrors, [this](const std::string& report) {
        ShowError("ErrorLog_ProjectLoad_Title", report);
    });
}

const std::vector<std::string>& CProgramModel::ClipLoadErrors() const { return impl->clipHosts.errorLog.Messages(); }

void CProgramModel::FollowDocument()
{
    CProjectFileData& document = impl->project.Document();
    impl->trackServices.SetLoading(false);
    impl->clipProject.SetLoadingTrack(nullptr);
    if (impl->followed == &document)
        return;
    impl->followed = &document;
    // The records of the last project act on its tracks.
    impl->undo.ClearUndoHistory();
    impl->project.DeselectAllClips();
    impl->ReleaseTracks();
    impl->AdoptTracks(document);
    impl->ReadMarkers(document);
    impl->ReadRanges(document.settings);
    Tracks().zoomLevel = impl->project.GetZoomLevel();
    LogFmtA("CProgramModel - the track list holds %d tracks", impl->list.GetTrackCount());
}

void CProgramModel::StoreIntoDocument()
{
    FollowDocument();
    CProjectFileData& document = impl->project.Document();
    impl->StoreTracks(document);
    // Chunks the user did not change keep the bytes they were read as.
    const std::vector<BYTE> marks = impl->MarkerChunk();
    if (!marks.empty() && marks != impl->markersAsRead)
    {
        document.markers = marks;
        impl->markersAsRead = marks;
    }
    ProjectSettings& s = document.settings;
    TempoMap* tempo = impl->mixer != nullptr ? impl->mixer->GetTempoMap() : nullptr;
    const transport::StoredSectionRange loop =
        transport::StoreSectionRange(impl->loop, tempo, {s.loopOn, s.loopStart, s.loopEnd});
    const transport::StoredSectionRange punch =
        transport::StoreSectionRange(impl->punch, tempo, {s.punchOn, s.punchIn, s.punchOut});
    std::tie(s.loopOn, s.loopStart, s.loopEnd) = std::tie(loop.on, loop.start, loop.end);
    std::tie(s.punchOn, s.punchIn, s.punchOut) = std::tie(punch.on, punch.start, punch.end);
}

bool CProgramModel::LoadProject(const std::string& path, std::string& error)
{
    impl->clipHosts.errorLog.Clear();
    const bool loaded = impl->project.LoadProject(path, error);
    impl->trackServices.SetLoading(false);
    impl->clipProject.SetLoadingTrack(nullptr);
    if (loaded)
    {
        FollowDocument();
        ReportClipLoadErrors();
    }
    return loaded;
}

bool CProgramModel::SaveProject(const std::string& path, std::string& error)
{
    StoreIntoDocument();
    return impl->project.SaveProject(path, error);
}

void CProgramModel::NewProject()
{
    impl->project.NewProject();
    FollowDocument();
}
