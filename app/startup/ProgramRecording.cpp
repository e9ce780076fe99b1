#include "ProgramRecording.h"

#include "CAllTracks.h"
#include "CAudioTrack.h"
#include "CMIDITrack.h"
#include "CProject.h"
#include "ProjectEditor.h"
#include "ProjectFile.h"
#include "TrackRecordingSide.h"

#include "text/GuiUtilities.h"

#include <set>

namespace
{
constexpr unsigned kErrorIcon = 16;
constexpr unsigned kWarningIcon = 48;
} // namespace

namespace
{
// What the audio and MIDI tracks answer alike.
template <typename Interface, typename Track>
class TrackSide : public Interface
{
public:
    TrackSide(ProgramRecording& owner, Track& t) : owner(owner), track(&t) {}

    std::string GetTrackName() override { return track->GetName(); }
    bool IsArmedForArrangement() override { return trackrecording::IsArmedForArrangement(*track); }
    int GetRecordMode() override { return track->GetRecordMode(); }
    CPCMTrack* GetEngineTrack() override { return track->GetEngineTrack(); }
    int GetRecordingLane() override
    {
        return track->IsRecordPassActive() ? track->GetRecordLane() : trackrecording::LaneForNewRecording(*track);
    }
    void SetRecordingLane(int lane) override { track->SetRecordLane(lane); }
    int GetLaneCount() override { return track->GetLaneCount(); }
    bool IsFrozen() override { return track->IsFrozen(); }
    bool ArmForRecording() override { return trackrecording::ArmForRecording(*track); }
    void DisarmAfterRecording() override { trackrecording::DisarmAfterRecording(*track); }

    ProgramRecording& owner;
    Track* track;
};
} // namespace

// An audio track as the recording session sees it.
class ProgramRecording::AudioSide : public TrackSide<transport::IRecordingTrack, CAudioTrack>
{
public:
    using TrackSide::TrackSide;

    int GetTrackIndex() override { return owner.IndexOf(track); }
    int GetRecordedEffectID() override { return track->recordFromEffect ? track->recordEffectID : 0; }
    bool AddRecordingClip(CPCMSound* sound, double startReal, int lane) override
    {
        return track->BeginRecordingClip(sound, startReal, lane);
    }
    bool FinishRecordingClip(CPCMSound* sound, double, bool mute) override
    {
        return track->FinishRecordingClip(sound, mute);
    }
    void RemoveRecordingClip(CPCMSound* sound) override { track->DropRecordingClip(sound); }
    void ResizeRecordingClip(CPCMSound* sound, double lengthMs) override
    {
        track->GrowRecordingClip(sound, lengthMs);
    }
};

// A MIDI track as the recording session sees it.
class ProgramRecording::MidiSide : public TrackSide<transport::IRecordingMidiTrack, CMIDITrack>
{
public:
    using TrackSide::TrackSide;

    int GetTrackIndex() override { return owner.IndexOf(track); }
    bool AddRecordingClip(CMidiSound* sound, double startReal, int lane) override
    {
        return track->BeginRecordingClip(sound, startReal, lane, owner.MidiNumberOf(track));
    }
    bool FinishRecordingClip(CMidiSound* sound, double, bool mute) override
    {
        return track->FinishRecordingClip(sound, mute);
    }
    void RemoveRecordingClip(CMidiSound* sound) override { track->DropRecordingClip(sound); }
};

ProgramRecording::ProgramRecording(CProject& project, CAllTracks& tracks, CPCMMixer& mixer,
                                   transport::CMixMasterBar& bar, CUndoMgr& undo, CProjectEditor* editor)
    : m_project(project), m_tracks(tracks), m_bar(bar), m_editor(editor)
{
    m_session = std::make_unique<transport::RecordingSession>(mixer, bar, *this, undo);
    m_bar.SetRecordingSession(m_session.get());
    ProgramRecordingEnd() = this;
}

ProgramRecording::~ProgramRecording()
{
    if (ProgramRecordingEnd() == this)
        ProgramRecordingEnd() = nullptr;
    if (m_bar.GetRecordingSession() == m_session.get())
        m_bar.SetRecordingSession(nullptr);
    // The session ends a running recording while the track sides still exist.
    m_session.reset();
}

int ProgramRecording::IndexOf(const CTrack* track) { return m_tracks.GetFlatIndex(track); }

int ProgramRecording::MidiNumberOf(const CTrack* track)
{
    int number = 0;
    for (int i = 0; i < m_tracks.GetTrackCount(); ++i)
    {
        CTrack* t = m_tracks.GetTrackAtIndex(i);
        if (dynamic_cast<CMIDITrack*>(t) == nullptr)
            continue;
        ++number;
        if (t == track)
            return number;
    }
    return number + 1;
}

void ProgramRecording::Prune()
{
    if (m_session && m_session->IsRecording())
        return;
    std::set<const CTrack*> present;
    for (int i = 0; i < m_tracks.GetTrackCount(); ++i)
        present.insert(m_tracks.GetTrackAtIndex(i));
    std::erase_if(m_audio, [&](const auto& entry) {
        return present.count(entry.second->track) == 0 || entry.second->track->GetTrackID() != entry.first;
    });
    std::erase_if(m_midi, [&](const auto& entry) {
        return present.count(entry.second->track) == 0 || entry.second->track->GetTrackID() != entry.first;
    });
}

ProgramRecording::AudioSide* ProgramRecording::AudioSideOf(CTrack* track)
{
    auto* audio = dynamic_cast<CAudioTrack*>(track);
    if (audio == nullptr)
        return nullptr;
    auto& side = m_audio[audio->GetTrackID()];
    if (!side || side->track != audio)
        side = std::make_unique<AudioSide>(*this, *audio);
    return side.get();
}

ProgramRecording::MidiSide* ProgramRecording::MidiSideOf(CTrack* track)
{
    auto* midi = dynamic_cast<CMIDITrack*>(track);
    if (midi == nullptr)
        return nullptr;
    auto& side = m_midi[midi->GetTrackID()];
    if (!side || side->track != midi)
        side = std::make_unique<MidiSide>(*this, *midi);
    return side.get();
}

std::vector<transport::IRecordingTrack*> ProgramRecording::GetAudioTracks()
{
    Prune();
    std::vector<transport::IRecordingTrack*> out;
    for (int i = 0; i < m_tracks.GetTrackCount(); ++i)
        if (AudioSide* side = AudioSideOf(m_tracks.GetTrackAtIndex(i)))
        {
            // A track without a recording clip starts its record pass afresh.
            if (!side->track->HasRecordingClip())
                side->track->ClearRecordPass();
            out.push_back(side);
        }
    return out;
}

std::vector<transport::IRecordingMidiTrack*> ProgramRecording::GetMidiTracks()
{
    std::vector<transport::IRecordingMidiTrack*> out;
    for (int i = 0; i < m_tracks.GetTrackCount(); ++i)
        if (MidiSide* side = MidiSideOf(m_tracks.GetTrackAtIndex(i)))
        {
            if (!side->track->HasRecordingClip())
                side->track->ClearRecordPass();
            out.push_back(side);
        }
    return out;
}

std::string ProgramRecording::GetRecordingFolder() { return m_project.Document().settings.recordingFolder; }

bool ProgramRecording::HasTracks() { return m_tracks.GetTrackCount() > 0; }

transport::IRecordingTrackBase* ProgramRecording::GetCurrentRecordingTrack()
{
    CTrack* current = m_editor != nullptr ? m_editor->GetCurrentTrack() : nullptr;
    if (AudioSide* audio = AudioSideOf(current))
        return audio;
    if (MidiSide* midi = MidiSideOf(current))
        return midi;
    return nullptr;
}

void ProgramRecording::ShowMessage(const char* bodyKey, const char* titleKey, const std::string& arg)
{
    const std::string body = bodyKey != nullptr ? bodyKey : "";
    const bool warning = body == "Err_RecordFileProblem" || body == "RecordingTooLarge_Body";
    const unsigned icon = warning ? kWarningIcon : kErrorIcon;
    if (body == "Err_RecordFileProblem")
        ShowMessageBoxByKeyFmt(nullptr, bodyKey, titleKey, icon, "s", arg.c_str());
    else
        ShowMessageBoxByKey(bodyKey, titleKey, icon, nullptr);
}

void ProgramRecording::AddRecordedFile(const std::string& path) { m_project.AddNewRecordingFile(path); }

bool ProgramRecording::HasUnfrozenCurrentTrack()
{
    const CTrack* current = m_editor != nullptr ? m_editor->GetCurrentTrack() : nullptr;
    return current != nullptr && !current->IsFrozen();
}

bool ProgramRecording::EndSessionRecording() { return m_bar.EndRecordingIfActive(0); }
