// A video clip or still image on the video track: the media file, the part of
// it that plays (crop start and end, loop time, rate) and where it starts on
// the time line, in real (not tempo-adjusted) seconds. Stored as one 'ClpV'
// chunk of 2,456 bytes; the media file is found again beside the project when
// it moved with it. Message thread only.
#pragma once

#include "CClip.h"

#include "fileutil/CRIFF.h"
#include "utilities/CUndoAtom.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr DWORD FOURCC_VIDEO_CLIP = MakeChunkID('C', 'l', 'p', 'V');
constexpr int kVideoClipRecordSize = 2456;
// A record of a version 1.0 file: the same without the working file's name.
constexpr int kVideoClipMinimumRecord = 1936;
// A new still image lasts this long on the time line.
constexpr double kStillImageSeconds = 4.0;

struct TVideoClipMedia
{
    std::string path;
    // A working copy (rotated picture); empty when none.
    std::string tempPath;
    std::int32_t width = 0;
    std::int32_t height = 0;
    double frameRate = 0.0;
    // Seconds of media.
    double length = 0.0;
    double cropStart = 0.0;
    double cropEnd = 0.0;
    double rate = 1.0;
    // Where the clip starts on the time line (real seconds).
    double start = 0.0;
    double loopTime = 0.0;
    std::int32_t rotation = 0;
    bool still = false;

    // Seconds the clip lasts on the time line.
    double TimelineLength() const;
    bool operator==(const TVideoClipMedia& other) const = default;
};

// What an undo record of a video clip restores.
struct TVideoClipState
{
    TVideoClipMedia media;
    std::string name;
    std::uint64_t group = 0;
    bool muted = false;
    std::int32_t fadeIn = 0;
    std::int32_t fadeOut = 0;
    bool operator==(const TVideoClipState& other) const = default;
};

// What is known of a media file: a video (its first picture stream) or a picture.
struct TVideoFileInfo
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    double frameRate = 0.0;
    double lengthSeconds = 0.0;
    bool still = false;
};
// False with an error text when the file has no picture that can be shown.
bool ProbeVideoFile(const std::string& path, TVideoFileInfo& info, std::string& error);
// Picture files by their name (the video track shows them for a fixed time).
bool IsStillImageFileName(const std::string& path);

class CVideoClip : public CClip
{
public:
    CVideoClip();
    CVideoClip(const CVideoClip& source);

    // Takes the file's media information; false when it has no picture.
    bool OpenMedia(const std::string& path, std::string& error);
    const TVideoClipMedia& Media() const { return media; }
    void SetMedia(const TVideoClipMedia& value, bool withUndo);
    TVideoClipState CaptureState() const;
    void ApplyState(const TVideoClipState& state);

    CClip* Copy(double startOffset, double endOffset) override;
    const char* GetFilePath() const override { return media.path.c_str(); }
    bool IsMuted() const override { return muted; }
    void SetMuted(bool value, bool withUndo) override;
    bool CanStretch() override { return !media.still; }
    bool UsesEnvelopeEditor() const override { return false; }

    // Video keeps real time: no tempo, key or pitch of its own.
    bool GetObeyTempoMap() const override { return false; }
    void SetObeyTempoMap(bool, bool) override {}
    double GetTempo() const override { return 0.0; }
    double GetDetectedTempo() override { return 0.0; }
    void SetTempo(double, bool) override {}
    bool GetObeyKeyMap() const override { return false; }
    void SetObeyKeyMap(bool, bool) override {}
    bool GetPitchRateCorrect() const override { return false; }
    void SetPitchRateCorrect(bool, bool) override {}
    std::int32_t GetKey() const override { return 0; }
    void SetKey(std::int32_t, bool) override {}
    double GetRate() const override { return media.rate; }
    void SetRate(double rate, bool withUndo) override;
    double GetPitchShift() const override { return 0.0; }
    void SetPitchShift(double, bool) override {}

    void SaveUndoState() override;
    bool AddUndo(bool newSet, const char* undoKey, bool force) override;

    double GetAbsoluteOffset(bool raw) const override;
    double GetLength() const override { return media.TimelineLength() * 1000.0; }
    double GetMediaLength() const override { return media.length * 1000.0; }
    double GetTempoAdjustedStart() const override;
    double GetTempoAdjustedLength() const override;
    void SetAbsoluteOffset(double startMs, bool withUndo) override;
    void SetTempoAdjustedStart(double start, bool withUndo) override;
    void SetLength(double lengthMs, bool withUndo) override;
    bool Reload() override;

    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;
    // The record's fields into the clip; the media file is looked for as
    // stored, then beside the project file. False when the record is refused
    // or the media cannot be found.
    bool ReadRecord(const std::vector<std::uint8_t>& record, const std::string& projectPath);
    // The selection and editor-clip flags of the record read last.
    bool WasStoredSelected() const { return storedSelected; }
    bool WasStoredEditorClip() const { return storedEditorClip; }
    std::vector<std::uint8_t> MakeRecord(const std::string& absolutePath, const std::string& projectPath) const;

private:
    void EditWithUndo(const TVideoClipMedia& value, bool withUndo);

    TVideoClipMedia media;
    // The clip's number on the video time line, kept from the file it was read from.
    std::int32_t timelineID = 0;
    bool muted = false;
    bool storedSelected = false;
    bool storedEditorClip = false;
    TVideoClipState undoBefore;
    bool undoSaved = false;
};

// The undo record of a video clip: added, removed or changed. It holds one
// reference on its clip.
class CVideoClipUndo : public CUndoAtom
{
public:
    enum Kind : std::int32_t
    {
        kAdded = 0,
        kRemoved = 1,
        kChanged = 2,
    };
    CVideoClipUndo(Kind kind, CVideoClip* clip, CTrack* track, const TVideoClipState& before,
                   const TVideoClipState& after);
    ~CVideoClipUndo() override;
    CUndoAtom* Clone() override;
    void Apply(bool redo) override;

private:
    Kind kind;
    CVideoClip* clip;
    std::uint32_t trackID;
    TVideoClipState before;
    TVideoClipState after;
};
