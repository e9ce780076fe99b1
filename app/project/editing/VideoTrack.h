// The project's video track: a track of video clips and still images in real
// time, with the background colour of the picture where no clip plays and the
// settings of the last video export. Stored as a 'TrkV' record of 1,400 bytes
// followed by its clips ('ClpV'); automation lanes, transitions and effect
// envelopes of a file are kept as read and written back unchanged, and so is
// a clip whose media file cannot be found. Message thread only.
#pragma once

#include "CTrack.h"
#include "VideoClip.h"

#include "utilities/CUndoAtom.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr DWORD FOURCC_VIDEO_TRACK = MakeChunkID('T', 'r', 'k', 'V');
constexpr DWORD FOURCC_VIDEO_TRANSITION = MakeChunkID('T', 'r', 'n', 'V');
constexpr DWORD FOURCC_VIDEO_ENVELOPE = MakeChunkID('T', 'E', 'n', 'v');
constexpr int kVideoTrackRecordSize = 1400;

struct TVideoExportMemory
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double frameRate = 0.0;
    std::uint32_t bitRate = 0;
    std::uint32_t suggestedWidth = 0;
    std::uint32_t suggestedHeight = 0;
};

class CVideoTrack : public CTrack
{
public:
    CVideoTrack();
    CVideoTrack(const CVideoTrack& source);
    ~CVideoTrack() override;

    CTrack* Clone() const override { return new CVideoTrack(*this); }
    bool UsesRealTime() const override { return true; }
    int GetClipType() const override { return kClipVideo; }
    bool AcceptsClips() const override { return true; }
    bool CanHaveSends() const override { return false; }
    bool CanShowAutomation() const override { return false; }
    bool CanCreateAutomationLane() const override { return false; }

    void SnapshotState() override;
    bool AddStateUndo(bool newSet, const char* undoKey, int force) override;
    bool IsArmed() const override { return false; }
    bool IsSolo() const override { return false; }
    bool IsMute() const override { return false; }
    bool IsMonitoring() const override { return false; }
    double GetVolume() const override { return 1.0; }
    double GetVolumeSliderPosition() const override { return 1.0; }
    double GetPan() const override { return 0.0; }
    bool Chill(bool) override { return false; }
    bool ThawOut(bool, bool) override { return false; }
    int Bounce(int) override { return 0; }
    // A clip taken off with undo is given back by the undo.
    void RemoveClip(ITrackClip* clip, bool withUndo) override;

    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;

    // The video clips in start order.
    std::vector<CVideoClip*> VideoClips() const;
    // Seconds up to the end of the last clip (0 without clips).
    double VideoLengthSeconds() const;
    // The largest picture among the clips (0 x 0 without clips).
    void FrameSize(int& width, int& height) const;
    bool HasStillImages() const;

    // Red in the lowest byte, then green, then blue.
    std::uint32_t GetBackgroundColour() const { return backgroundColour; }
    void SetBackgroundColour(std::uint32_t colourRef, bool withUndo);
    bool IsWindowShown() const { return windowShown; }
    void SetWindowShown(bool shown) { windowShown = shown; }
    const TVideoExportMemory& GetExportMemory() const { return exportMemory; }
    void SetExportMemory(const TVideoExportMemory& memory) { exportMemory = memory; }

    // The state the track's undo record restores.
    struct State
    {
        std::string name;
        std::uint32_t colour = 0;
        std::uint32_t background = 0;
        TVideoExportMemory exportMemory;
        bool operator==(const State& other) const;
    };
    State CaptureState() const;
    void ApplyState(const State& state);

private:
    struct Kept
    {
        DWORD id = 0;
        std::vector<std::uint8_t> data;
    };

    std::vector<std::uint8_t> MakeRecord() const;

    std::uint32_t backgroundColour = 0;
    bool windowShown = false;
    TVideoExportMemory exportMemory;
    State snapshot;
    // Chunks of a file this build keeps as they were.
    std::vector<Kept> keptLanes;
    std::vector<Kept> keptTransitions;
    std::vector<Kept> keptEnvelopes;
    std::vector<std::vector<std::uint8_t>> missingClips;
    // The record as read: reserved and unread bytes go back as they were.
    std::vector<std::uint8_t> readRecord;
};

// The track's undo record: name, colour, background and export settings.
class CVideoTrackStateUndo : public CUndoAtom
{
public:
    CVideoTrackStateUndo(CVideoTrack& track, const CVideoTrack::State& before, const CVideoTrack::State& after)
        : trackID(track.GetTrackID()), before(before), after(after)
    {
    }
    CUndoAtom* Clone() override { return new CVideoTrackStateUndo(*this); }
    void Apply(bool redo) override;

private:
    std::uint32_t trackID;
    CVideoTrack::State before;
    CVideoTrack::State after;
};
