// The program's side of a recording of the transport: the project and its
// audio and MIDI tracks as the transport's recording session asks for them,
// and the session itself, driven by the transport bar's record button.
#pragma once

#include "RecordingEnd.h"
#include "RecordingSession.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAllTracks;
class CPCMAudTrack;
class CPCMMixer;
class CProject;
class CProjectEditor;
class CTrack;
class CUndoMgr;

class ProgramRecording : public transport::IRecordingProject, public IRecordingEnd
{
public:
    // The editor gives the current track (none: a start with nothing armed arms nothing).
    ProgramRecording(CProject& project, CAllTracks& tracks, CPCMMixer& mixer, transport::CMixMasterBar& bar,
                     CUndoMgr& undo, CProjectEditor* editor);
    ~ProgramRecording() override;
    ProgramRecording(const ProgramRecording&) = delete;
    ProgramRecording& operator=(const ProgramRecording&) = delete;

    transport::RecordingSession& Session() { return *m_session; }

    // ---- transport::IRecordingProject ----
    std::vector<transport::IRecordingTrack*> GetAudioTracks() override;
    std::vector<transport::IRecordingMidiTrack*> GetMidiTracks() override;
    std::string GetRecordingFolder() override;
    bool HasTracks() override;
    transport::IRecordingTrackBase* GetCurrentRecordingTrack() override;
    void ShowMessage(const char* bodyKey, const char* titleKey, const std::string& arg) override;
    void AddRecordedFile(const std::string& path) override;
    bool HasUnfrozenCurrentTrack() override;

    // ---- IRecordingEnd ----
    bool EndSessionRecording() override;

private:
    class AudioSide;
    class MidiSide;
    // The side of a track of the list, made once per track id.
    AudioSide* AudioSideOf(CTrack* track);
    MidiSide* MidiSideOf(CTrack* track);
    // Sides of tracks no longer in the list go (never while recording).
    void Prune();
    int IndexOf(const CTrack* track);
    int MidiNumberOf(const CTrack* track);

    CProject& m_project;
    CAllTracks& m_tracks;
    transport::CMixMasterBar& m_bar;
    CProjectEditor* m_editor;
    std::map<std::uint32_t, std::unique_ptr<AudioSide>> m_audio;
    std::map<std::uint32_t, std::unique_ptr<MidiSide>> m_midi;
    std::unique_ptr<transport::RecordingSession> m_session;
};
