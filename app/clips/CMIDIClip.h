// The clip kind that plays MIDI: a CClip whose content is one CMidiSound of
// the engine. Every timing property of the clip is read from and written to
// the sound, so that the engine plays what the clip shows. The clip adds the
// MIDI editors' per-clip settings (snap level, view mode, view blocks, drum
// map, scale, shown drum voices), the key-signature accidentals, a preview
// copy of the sound, the drawing of its notes, its state record and undo
// record, and its 'ClpM' chunk.
#pragma once

#include "CClip.h"
#include "MidiClipRecord.h"
#include "MidiClipServices.h"

#include "tonehub/midi/MidiNote.h"
#include "utilities/CUndoAtom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAudioAtom;
class CMidiSound;
class CRIFF;
class IClipSlot;

class CMIDIClip : public CClip
{
public:
    // A new empty sound that follows the project tempo.
    CMIDIClip();
    // Adopts an existing sound (one reference is added): recordings, sounds
    // read from MIDI files, conversions.
    CMIDIClip(CMidiSound* existing, bool recordingClip);
    // A copy holding the part of the source between two offsets (ms).
    CMIDIClip(CMIDIClip& source, double from, double to);
    // A copy of the whole source.
    explicit CMIDIClip(CMIDIClip& source);
    ~CMIDIClip() override;

    // Both offsets 0 or more: the part between them; else the whole clip.
    CClip* Copy(double startOffset, double endOffset) override;

    // ---- the sound ----
    CMidiSound* GetSound() const { return sound; }
    bool HasSound() override { return sound != nullptr; }
    bool GetObeyTempoMap() const override;
    void SetObeyTempoMap(bool value, bool withUndo) override;
    double GetTempo() const override;
    double GetDetectedTempo() override { return GetTempo(); }
    void SetTempo(double newTempo, bool withUndo) override;
    bool GetObeyKeyMap() const override;
    void SetObeyKeyMap(bool value, bool withUndo) override;
    bool GetPitchRateCorrect() const override { return false; }
    void SetPitchRateCorrect(bool, bool) override {}
    bool IsMuted() const override { return muted; }
    void SetMuted(bool value, bool withUndo) override;
    using CClip::SetMuted;
    std::int32_t GetKey() const override;
    void SetKey(std::int32_t newKey, bool withUndo) override;
    int GetTimeSigNumerator() const override;
    int GetTimeSigDenominator() const override;
    void SetTimeSig(int numerator, int denominator, bool withUndo) override;
    void SetFadeIn(std::int32_t) override {}
    void SetFadeOut(std::int32_t) override {}
    double GetRate() const override;
    void SetRate(double rate, bool withUndo) override;
    double GetPitchShift() const override;
    void SetPitchShift(double semitones, bool withUndo) override;
    void SetMusicalScale(std::int32_t scale, bool withUndo) override;
    void SetLoopPoints(double start, double end, bool withUndo, bool shiftEnvelopes) override;
    double GetLoopStart() const override;
    double GetLoopEnd() const override;
    void SetLoopToTrim() override;

    // ---- undo ----
    void SaveUndoState() override;
    bool AddUndo(bool newSet, const char* undoKey, bool force) override;
    void AddUndoSnapshot() override;
    void RestoreUndoState() override;
    // A zero-filled snapshot of the clip; false (record zeroed) without a sound.
    bool GetUndoState(TMIDIClipState& state) const;
    bool RestoreToUndoState(const TMIDIClipState& state);
    // The edit tag AddUndo copies into its record and then resets.
    std::int32_t editTag = 0;

    // ---- times ----
    double GetAbsoluteOffset(bool raw) const override;
    double GetLength() const override;
    double GetMediaLength() const override;
    double GetTempoAdjustedStart() const override;
    double GetTempoAdjustedLength() const override;
    double GetVirtualTimeStart() const override;
    void SetAbsoluteOffset(double start, bool withUndo) override;
    void SetTempoAdjustedLength(double length, bool withUndo) override;
    void SetLength(double length, bool withUndo) override;
    void SetVirtualTimeStart(double offset, bool withUndo, bool flag) override;
    void SetLengthInLoops(double loops, bool withUndo) override;
    double GetNumLoops() override;
    bool Reload() override { return true; }
    int GetNumLoopPoints() override;
    double GetLoopPoint(int index, bool inBeats) override;
    void SetMidiChannel(int channel) override;
    int GetMidiChannel() const override;
    bool HasEnvelopes() override { return true; }
    // Types 0 to 5: the sound's six clip envelopes.
    CEnvelope* GetEnvelope(std::int32_t type) override;

    // ---- own operations ----
    virtual void SetMediaLength(double length, bool withUndo);
    virtual void SetCachedTempo(double value) { tempo = value; }
    virtual bool IsMinorKey() const;
    virtual void SetMinorKey(bool minor, bool withUndo);

    // ---- whole-clip edits ----
    // Repeats the content once: media, loop and length double.
    void Double();
    // Lengthens the media to the first bar line at or after ms; the new length.
    double ExtendToTime(double ms);
    // Grows the clip at its start to the bar line before start - ms, keeping
    // the notes and controllers where they are on the timeline.
    void ExtendStartToMeasure(double ms);
    void UpdateKeySignatureAccidentals();
    int GetSharps() const { return sharps; }
    int GetFlats() const { return flats; }
    // A drum map id (0: none) names the notes in the drum view (scale 10).
    void SetDrumMap(std::int32_t mapId);
    void AutoAssignDrumMap();
    std::int32_t GetDrumMapId() const { return drumMapId; }
    bool IsDrumMapOn() const { return drumMapOn; }
    std::int32_t GetMusicalScale() const { return musicalScale; }
    IMidiVoiceSet* GetVoices() const { return voices.get(); }

    // ---- editor settings ----
    std::int32_t snapLevel = 11;
    std::int32_t editorViewMode = 3;
    std::int32_t pianoRollSetting = 1;
    TMidiViewPair viewB = DefaultMidiViewPair();
    TMidiViewPair viewC = DefaultMidiViewPair();

    // ---- preview and playing ----
    CMidiSound* CreatePreviewSound();
    void CleanUpPreviewSound();
    CMidiSound* GetPreviewSound() const { return previewSound; }
    bool IsPreviewStale() const { return previewStale; }
    bool PlayPreview() override;
    bool IsPreviewPlaying() override;
    bool IsPlaying() override;
    double GetPlayPosition() override;
    bool Play(bool forceGlobalSnap, bool select, double position) override;
    bool Stop(bool forceGlobalSnap, bool immediately, double position) override;
    void NotifySoundChanged() override;
    bool IsUntrimmed() override;
    void SetRecording(bool value) override;
    void SetSlot(IClipSlot* newSlot, bool holdReference) override;
    // The same as one undo step; nameSet names the current set "UNDO_PPDragMIDIClip".
    void SetSlotWithUndo(IClipSlot* newSlot, bool withUndo, bool nameSet);
    void CopyPropertiesFrom(CClip* source) override;
    void ResetProperties() override;

    // ---- drawing ----
    void PaintData(const juce::Rectangle<int>& visibleRect, juce::Graphics& graphics) override;
    // Draws the notes into area (also used behind automation envelopes);
    // startTime is the real time at the area's left edge.
    void PaintNotes(juce::Graphics& graphics, const juce::Rectangle<int>& area, juce::Colour colour, double startTime);
    int GetNumNotes() const;
    juce::Colour noteColour{0xff202020};
    juce::Colour playCursorColour{0xffffffff};

    // ---- help ----
    const char* GetMenuHelpTopic() const override { return "virtual-instrument-clip-right-click-menu"; }
    const char* GetHelpPageName() const override { return "virtual-instrument-midi-clips"; }
    const char* GetHelpMenuKey() const override { return "help.midiClips"; }

    // ---- observer ----
    void NotificationsWanted(Observable* from) override;
    void Notify(int message, void* data, Observable* from) override;

    // ---- project file ----
    bool Save(CRIFF* riff) override;
    bool Load(CRIFF* riff) override;

private:
    void InitDefaults();
    // A rate change or tempo change re-places the view on the timeline.
    void RepositionOnTrack(bool minimumWidth);
    void MarkPreviewStale();
    void RequestEditorRefresh();
    // Takes the sound out of its engine group for a change and puts it back.
    CAudioAtom* DetachFromGroup();
    void ReattachToGroup(CAudioAtom* group);
    double ClipTimeFactor() const;
    int TrackIndexOf(CTrack* owner) const;

    int sharps = 0;
    int flats = 0;
    CMidiSound* sound = nullptr;
    CMidiSound* previewSound = nullptr;
    bool previewStale = false;
    TMIDIClipState undoState{};
    bool muted = false;
    std::int32_t drumMapId = 0;
    bool drumMapOn = false;
    std::unique_ptr<IMidiVoiceSet> voices;
    double lastRate = 1.0;
};

// The undo record of a MIDI clip: 0 clip added, 1 clip removed, 2 changed.
class CMIDIClipUndo : public CUndoAtom
{
public:
    CMIDIClipUndo(int kind, CMIDIClip* clip, const TMIDIClipState& state);
    CMIDIClipUndo(const CMIDIClipUndo& other);
    CMIDIClipUndo& operator=(const CMIDIClipUndo&) = delete;
    ~CMIDIClipUndo() override;
    CUndoAtom* Clone() override { return new CMIDIClipUndo(*this); }
    void Apply(bool redo) override;

    int kind;
    TMIDIClipState before;
    TMIDIClipState after;
    CMIDIClip* clip;
    std::int32_t editTag = 0;
    std::string name;
};

// The notes a whole-clip edit added or moved and the controllers it moved,
// undone and redone with the clip's state record of the same step.
class CMIDIClipContentUndo : public CUndoAtom
{
public:
    struct AddedNote
    {
        TMidiSndNoteData data;
    };
    struct MovedItem
    {
        std::int32_t list; // -1 a note, else the controller list
        std::uint32_t id;
    };
    explicit CMIDIClipContentUndo(CMIDIClip* clip);
    CMIDIClipContentUndo(const CMIDIClipContentUndo& other);
    CMIDIClipContentUndo& operator=(const CMIDIClipContentUndo&) = delete;
    ~CMIDIClipContentUndo() override;
    CUndoAtom* Clone() override { return new CMIDIClipContentUndo(*this); }
    void Apply(bool redo) override;
    // Moves the recorded items by delta ms (notes and controllers).
    static void MoveItems(CMidiSound* sound, const std::vector<MovedItem>& items, double delta);

    CMIDIClip* clip;
    std::vector<AddedNote> added;
    std::vector<MovedItem> moved;
    double moveDelta = 0.0;
};
