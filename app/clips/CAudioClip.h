// The clip of an audio track: a CClip that plays one engine sound
// (CPCMSound), its restorable state record and its undo record.
#pragma once

#include "CAudioTrackClips.h"
#include "CClip.h"

#include "utilities/CUndoAtom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPCMSound;
class CEnvelope;

// The whole restorable state of an audio clip. Made zero-filled by
// CAudioClip::GetUndoState (or MakeEmptyAudioClipState), copied with memcpy and
// compared with memcmp, so that padding never differs.
struct TAudioClipState
{
    double position;
    double length;
    double cropOffset;
    double loopStart;
    double loopEnd;
    std::int32_t trackIndex;
    std::int32_t laneIndex;
    double rate;
    double pitchShift;
    char name[256];
    double snapPoint;
    std::uint8_t followsKey;
    std::int32_t key;
    double tempo;
    std::uint8_t followsTempo;
    std::uint8_t pitchRateCorrect;
    std::uint8_t major;
    std::uint8_t selected;
    std::uint8_t editorClip;
    std::uint8_t locked;
    std::uint8_t muted;
    std::int32_t channelFlags;
    std::int32_t phaseInvertFlags;
    std::uint8_t vocalReducer;
    double normalizeVolume;
    std::uint8_t normalized;
    std::uint8_t tempoForced;
    double forcedTempo;
    std::uint8_t keyForced;
    std::int32_t forcedKey;
    std::uint8_t preserveFormants;
    std::uint8_t noiseReductionOn;
    double noiseReductionAmount;
    std::int32_t noisePrintStart;
    std::int32_t noisePrintEnd;
    std::uint64_t group;
    std::int32_t placement;
    std::int32_t slotNumber;
    std::int32_t triggerMode;
    std::int32_t snapInterval;
    std::uint8_t useGlobalSnap;
    std::int32_t controlMode;
    std::int32_t loop;
    std::int32_t timeSigDenominator;
    std::int32_t timeSigNumerator;
    std::uint8_t usesWarpMarkers;
    TClipEditorViewA editorViewA;
    TClipEditorViewB editorViewB;
    std::int32_t pitchEditorView;
    std::uint8_t quickFadeIn;
    std::uint8_t quickFadeOut;
    std::int32_t colourIndex;
    std::uint8_t useTrackColour;
    std::uint8_t detached;
    std::int32_t musicalScale;
};

// A fresh record: zero except the first editor group's factors (1.0),
// colour index -1 and use-track-colour on.
void MakeEmptyAudioClipState(TAudioClipState& state);
bool AudioClipStatesEqual(const TAudioClipState& a, const TAudioClipState& b);

class CAudioClip;

// The undo record of an audio clip: 0 added, 1 removed, 2 changed. It holds
// one reference on its clip; each clone takes its own.
class CAudioClipUndo : public CUndoAtom
{
public:
    enum Kind : std::int32_t
    {
        kAdded = 0,
        kRemoved = 1,
        kChanged = 2,
    };
    CAudioClipUndo(std::int32_t kind, const TAudioClipState& before, const TAudioClipState& after, CAudioClip* clip);
    ~CAudioClipUndo() override;
    CUndoAtom* Clone() override;
    void Apply(bool redo) override;

    std::int32_t GetKind() const { return kind; }
    CAudioClip* GetClip() const { return clip; }
    const TAudioClipState& GetBefore() const { return before; }
    const TAudioClipState& GetAfter() const { return after; }

private:
    CAudioClipUndo(const CAudioClipUndo& other);

    std::int32_t kind;
    TAudioClipState before;
    TAudioClipState after;
    CAudioClip* clip;
};

class CAudioClip : public CClip, public IAudioTrackClip
{
public:
    // An empty clip; a sound comes from LoadFromFile or the chunk.
    CAudioClip();
    ~CAudioClip() override;

    // A clip around a sound made elsewhere (a recording): it takes a reference
    // on the sound and starts in the recording state.
    static CAudioClip* CreateForSound(CPCMSound* sound);
    // A copy with a copy of the source's sound.
    static CAudioClip* CreateCopy(CAudioClip& source);
    // A copy holding only the part of the source's sound between two offsets.
    static CAudioClip* CreateRangeCopy(CAudioClip& source, double startOffset, double endOffset);

    // Live audio clips of the process, in construction order.
    static int LiveAudioClipCount();
    static CAudioClip* GetLiveAudioClip(int index);

    CPCMSound* GetSound() const override { return sound; }

    // ---- what an audio track asks of its clips ----
    int GetClipKind() const override { return GetKind(); }
    bool IsAudioLoaded() const override;
    bool IsRecordingClip() const override { return IsRecording(); }
    void AddReference() override { IncrementRefCount(); }
    void ReleaseReference() override;
    void RecordAddRemoveUndo(bool added) override;
    void StopPreviewAndPeaks() override;
    IAudioTrackClip* CopyWhole() const override;
    ITrackClip* AsTrackClip() override { return this; }
    // Makes the audio track load its clips as CAudioClip.
    static void InstallTrackClipFactory();

    // ---- state and undo ----
    bool GetUndoState(TAudioClipState& state) const;
    bool RestoreToUndoState(const TAudioClipState& state);
    void SaveUndoState() override;
    bool AddUndo(bool newSet, const char* undoKey, bool force) override;
    void AddUndoSnapshot() override;
    void RestoreUndoState() override;
    const TAudioClipState& GetSavedState() const { return savedState; }

    // ---- CClip operations ----
    bool IsValid() override;
    CClip* Copy(double startOffset, double endOffset) override;
    void ResetProperties() override;
    bool HasSound() override { return sound != nullptr; }
    void SetSlot(IClipSlot* slot, bool holdReference) override;
    void SetSlot(IClipSlot* slot, bool holdReference, bool nameUndoSet);
    const char* GetFilePath() const override;
    void NotifySoundChanged() override;
    bool IsUntrimmed() override;
    bool GetObeyTempoMap() const override;
    void SetObeyTempoMap(bool on, bool withUndo) override;
    double GetTempo() const override { return tempo; }
    bool HasDetectedTempo() override;
    double GetDetectedTempo() override;
    void SetTempo(double value, bool withUndo) override;
    bool GetObeyKeyMap() const override;
    void SetObeyKeyMap(bool on, bool withUndo) override;
    bool GetPitchRateCorrect() const override;
    void SetPitchRateCorrect(bool on, bool withUndo) override;
    bool IsMuted() const override { return muted; }
    void SetMuted(bool on, bool withUndo) override { SetMutedSound(on, withUndo, true); }
    // toSound false changes the clip's flag and look but not the sound's mute bit.
    void SetMutedSound(bool on, bool withUndo, bool toSound);
    std::int32_t GetKey() const override { return key; }
    void SetKey(std::int32_t value, bool withUndo) override;
    int GetTimeSigNumerator() const override;
    int GetTimeSigDenominator() const override;
    void SetTimeSig(int numerator, int denominator, bool withUndo) override;
    void SetFadeIn(std::int32_t length) override;
    void SetFadeOut(std::int32_t length) override;
    double GetRate() const override;
    void SetRate(double rate, bool withUndo) override;
    double GetPitchShift() const override;
    void SetPitchShift(double semitones, bool withUndo) override;
    void SetMusicalScale(std::int32_t scale, bool withUndo) override;
    void SetLoopPoints(double start, double end, bool withUndo, bool shiftEnvelopes) override;
    double GetLoopStart() const override;
    double GetLoopEnd() const override;
    bool HasLoopButton() override { return true; }
    bool HasPlayButton() override { return true; }
    bool HasEnvelopes() override { return true; }
    KYRGuiObject* GetTrackBody() const override;
    double GetAbsoluteOffset(bool fromPixels) const override;
    double GetLength() const override;
    double GetMediaLength() const override;
    double GetTempoAdjustedStart() const override;
    double GetTempoAdjustedLength() const override;
    double GetVirtualTimeStart() const override;
    void SetAbsoluteOffset(double start, bool withUndo) override;
    void SetTempoAdjustedStart(double start, bool withUndo) override;
    void SetTempoAdjustedLength(double length, bool withUndo) override;
    void SetLength(double length, bool withUndo) override;
    bool Reload() override { return Reload(false, false, nullptr); }
    bool Reload(bool showProgress, bool flag, const char* newPath);
    void SetVirtualTimeStart(double offset, bool withUndo, bool flag) override;
    void SetLengthInLoops(double loops, bool withUndo) override;
    double GetNumLoops() override;
    int GetNumLoopPoints() override;
    double GetLoopPoint(int index, bool inBeats) override;
    void SetRecording(bool on) override;
    void SetLocked(bool value, bool withUndo) override;
    // The sound's clip-buffer envelope of a type (0 volume .. 6 pitch).
    CEnvelope* GetEnvelope(std::int32_t type) override;
    void OnEnvelopeChanged(std::int32_t type) override;
    const char* GetMenuHelpTopic() const override { return "audio-clip-right-click-menu"; }
    const char* GetHelpPageName() const override { return "audio-clips"; }
    const char* GetHelpMenuKey() const override { return "help.audioClips"; }
    void Notify(int message, void* data, Observable* from) override;

    // ---- preview, play position, caption and drawing ----
    bool IsPlaying() override;
    bool IsPreviewPlaying() override;
    bool PlayPreview() override;
    bool Play(bool forceGlobalSnap, bool select, double position) override;
    bool Stop(bool forceGlobalSnap, bool immediately, double position) override;
    double GetPlayPosition() override;
    void SetPlayStartPosition(double position) override;
    double GetSnapOffsetInClip(double time) override;
    void UpdateTextDisplay() override;
    bool GetTooltipText(POINT point, char* buffer) override;
    void SetClipSize(int width, int height, bool flag) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void PaintData(const juce::Rectangle<int>& visibleRect, juce::Graphics& graphics) override;
    // A private copy of the sound that loops the clip (or start..end) outside
    // the arrangement; null when the copy has no buffer.
    CPCMSound* CreatePreviewSound(double start, double end);
    void CleanUpPreviewSound();
    CPCMSound* GetPreviewSound() const { return previewSound; }
    bool ShowsStereo();
    void PaintQuickFadeMarkers(juce::Graphics& graphics, const juce::Rectangle<int>& rect);
    void PaintMissingMedia(juce::Graphics& graphics, const juce::Rectangle<int>& data);
    void PaintWaveform(juce::Graphics& graphics, const juce::Rectangle<int>& visibleRect,
                       const juce::Rectangle<int>& bodyRect, double timePerPixel, bool onTrack, bool withLoops,
                       bool fromCrop, float scale, const juce::Colour* colour, const POINT* origin);
    // The envelope editor is shown only on clips at least this size.
    static constexpr int kEnvelopeMinWidth = 32;
    static constexpr int kEnvelopeMinBodyHeight = 25;

    // ---- splitting at detected sounds ----
    virtual int SplitAtSoundRegions(int detect1, double minMinutes, int detect2, bool updateExisting, bool split,
                                    double marginSeconds);

    // ---- operations of the audio clip ----
    void CopyFrom(CAudioClip* source, bool withEnvelopes);
    bool GetIsMajor() const;
    void SetIsMajor(bool value, bool withUndo);
    bool TryToFindFile(const char* path, char* newPath);

    // ---- processing and commands ----
    // Noise reduction with the noise print of the sound between two peak
    // indices (ms); the print is fed again when the range changes.
    void SetNoiseReduction(bool on, std::int32_t printStart, std::int32_t printEnd, double amount, bool withUndo);
    // The amount while noise reduction is on, else 0.
    double GetNoiseReductionAmount() const;
    // A 500 ms quiet window of the sound after `after` (-1 the preferred one).
    bool FindNoisePrint(int after, int& start, int& end);
    void SetNormalized(bool on, bool withUndo);
    bool IsNormalized() const { return normalized; }
    // Bit 0 left, bit 1 right (3 both); a stored 0 reads as 3.
    std::int32_t GetChannelFlags() const;
    void SetChannelFlags(std::int32_t flags, bool withUndo);
    std::int32_t GetPhaseInvertFlags() const;
    void SetPhaseInvertFlags(std::int32_t flags, bool withUndo);
    void SetQuickFade(bool fadeIn, bool on, bool withUndo);
    // False when the beat data needed to turn warping on cannot be read.
    bool SetWarping(bool on, bool withUndo);
    bool UsesWarpMarkers() const;
    void RemoveAllWarpMarkers();
    bool HasPitchEditorData() const;
    void DestroyMelodyne(bool withEditorUndo);
    void RemoveMelodyne(bool withUndo) override;
    // Crops the clip to its loud part (one undo step).
    void TrimSilence();
    void ResetCrop() override;
    void SetLoopToTrim() override;
    // Whether rendering the clip must apply its processing.
    bool HasProcessing() const;
    bool IsCommandEnabled(int commandId) override;
    bool HandleMenuCommand(int commandId) override;
    // Edits the clip's sound in the external wave editor of the preferences.
    void EditInExternalEditor();

    // ---- the project file ----
    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;
    bool LegacyLoad(CRIFF* riff) override;

    // ---- loading ----
    bool LoadFromFile(const char* path, bool withBeatData, bool showProgress, bool fullLoad);
    bool ParseBeatDataIfMissing();
    bool ReparseData(bool withBeatData, bool showProgress, const char* newPath);
    // Hands the clip a sound (the clip owns it from now on). A sound it held
    // before is taken out of its group and released.
    void TakeSound(CPCMSound* newSound);

    // Progress of a read (the engine's callbacks write them).
    std::int64_t loadTotalBytes = 0;
    std::int64_t loadBytesRead = 0;
    bool loadCancelled = false;
    std::int32_t loadPercent = 0;
    bool reparsing = false;
    bool previewStale = false;
    bool normalized = false;
    double manualRate = 1.0;
    std::int32_t pitchEditorView = 0;
    // Pitch-editor data named by a project from a system that has the editor:
    // kept and written back unchanged (this system has no pitch editor).
    std::uint8_t pitchEditorData = 0;
    std::int32_t pitchEditorSourceID = 0;
    std::int32_t pitchEditorModificationID = 0;
    std::int32_t noisePrintStart = 0;
    std::int32_t noisePrintEnd = 0;

    // Clip names from file paths: the last component without its extension.
    static juce::String NameFromPath(const char* path);

    // ---- a clip whose file was missing when the project loaded ----
    // It keeps the record it was read from and writes it back on save (with
    // the place, length, crop, mute and lock the user gave it since); a
    // silent sound of its length stands in for the file on the track.
    struct TMissingMedia
    {
        std::vector<unsigned char> record; // the chunk as read (empty: an older atom run)
        double version = 0.0;
        std::string path;                  // the stored path, as stored
        std::string relative;              // the stored relative path (older atom runs)
        // The values as loaded: only what changed since is written into the record.
        double position = 0.0;
        double length = 0.0;
        double crop = 0.0;
        bool muted = false;
        bool locked = false;
    };
    bool IsMediaMissing() const { return missing != nullptr; }
    const TMissingMedia* GetMissingMedia() const { return missing.get(); }
    // Replaces this placeholder on its track by a clip of the file at path
    // with the stored settings (one undo step); false, nothing changed, when
    // the file cannot be read or the clip is not a placeholder on a track.
    bool RelocateMissingMedia(const char* path);
    // The placeholder's record with its changes since the load written in;
    // with a path, naming that file instead of the stored one.
    std::vector<unsigned char> MissingMediaRecord(const char* relocatedPath = nullptr) const;

private:
    struct CopyTag
    {
    };
    CAudioClip(CopyTag, CAudioClip& source, bool range, double startOffset, double endOffset);
    void InitAudioFields();
    // Sound time per ms of the clip: tempo / 120 while following a tempo, else the rate.
    double SoundScale() const;
    // Real time of a tempo-adjusted time through the engine's tempo map.
    static double RealTimeOf(double adjusted);
    // Steps of the engine-edit pattern.
    struct EditScope;
    void FinishGeometry(bool moveToo);
    void ApplyFade(bool fadeIn, std::int32_t length);
    void RepaintRegion(double oldStart, double oldEnd);
    void CopySoundSettings(CAudioClip& source);
    bool FindAndLoadSound(const unsigned char* record, double version, CRIFF* riff, bool& foundBeforeSearch);
    bool FindAndLoadOldSound(const unsigned char* record, double version, CRIFF* riff, bool withBeatData);
    // The missing-sounds search for a stored path; a failure is logged (and
    // listed in the project's load errors when asked).
    bool SearchMissingSound(const std::string& path, bool withBeatData, const char* what, bool listed);
    bool LoadWarpMarkers(CRIFF* riff);
    bool SaveWarpMarkers(CRIFF* riff);

    bool SoundFileExists();
    // Turns a clip whose file is missing into a placeholder: a silent sound
    // long enough for the stored geometry. False when none can be made.
    bool BecomeMissingMedia(const unsigned char* record, std::vector<unsigned char> raw, double version,
                            const std::string& path, double position, double length, double crop, double loopEnd);
    void NoteMissingMediaLoaded();
    // The 'ClpA' record, then the envelope and warp-marker chunks that follow it.
    bool WriteClipChunks(CRIFF* riff, const unsigned char* record, std::size_t size);

    std::unique_ptr<TMissingMedia> missing;
    CPCMSound* sound = nullptr;
    CPCMSound* previewSound = nullptr;
    // DoesFileExist of the sound's file, asked at most once a second.
    juce::String existsPath;
    bool existsAnswer = false;
    juce::uint32 existsAskedAt = 0;
    TAudioClipState savedState;
    bool muted = false;
};
