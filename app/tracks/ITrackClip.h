// What a track asks of a clip on it. The clip classes (audio, MIDI, video and
// text clips) implement it; a clip is a view and a model at once.
#pragma once

#include <cstdint>

namespace juce
{
class Component;
}
class CTrack;

// Where a clip lies.
enum TClipPlacement : std::int32_t
{
    kClipPlacedNowhere = 0,
    kClipOnTrack = 1,
    kClipInPanelSlot = 2,
};

class ITrackClip
{
public:
    virtual std::int32_t GetClipID() const = 0;
    // Real time (ms); dragged asks for the dragged view's position.
    virtual double GetStartTime(bool dragged) const = 0;
    virtual double GetEndTime(bool dragged) const = 0;
    // Tempo-adjusted start, end and length.
    virtual double GetAdjustedStart() const = 0;
    virtual double GetAdjustedEnd() const = 0;
    virtual double GetAdjustedLength() const = 0;
    // Either of the two drag marks is set.
    virtual bool IsBeingDragged() const = 0;

    // The track the clip is on (none when it lies nowhere).
    virtual CTrack* GetTrack() const = 0;
    // Moves the clip into the track's lists (CTrack::InsertClipByStart) and
    // out of its old track's; none takes it off every track.
    virtual void SetTrack(CTrack* track) = 0;

    virtual std::int32_t GetPlacement() const = 0;
    virtual void SetPlacement(std::int32_t placement) = 0;
    virtual void ClearPlayingMark() = 0;
    virtual void SetPlayButtonImage(const char* imageName) = 0;
    // Takes the clip out of its performance-panel slot (slot none).
    virtual void LeavePanelSlot(bool holdReference, bool flag) = 0;

    virtual std::int32_t GetLaneID() const = 0;
    virtual void SetLaneID(std::int32_t laneID, bool withUndo) = 0;
    // Stores the laneID of the lane at that index of the clip's track.
    virtual void SetLaneByIndex(std::int32_t index, bool withUndo) = 0;
    virtual void SetLaneChannel(std::int32_t channel) = 0;
    virtual std::int32_t GetLaneChannel() const = 0;

    virtual bool IsMuted() const = 0;
    virtual void SetMuted(bool mute, bool withUndo, bool repaint) = 0;
    virtual void SetMutedLook(bool muted) = 0;
    virtual bool IsSelected() const = 0;
    virtual std::uint64_t GetLinkGroup() const = 0;
    virtual void SetLinkGroup(std::uint64_t group) = 0;
    // One undo step of the clip: its state taken before an edit, then the
    // record of before and after (newSet starts an undo set named by key).
    virtual void SaveUndoState() = 0;
    virtual bool AddUndo(bool newSet, const char* undoKey, bool force) = 0;

    // The clip's view: position, size, layer, buttons.
    virtual juce::Component* GetView() = 0;
    virtual void SetClipSize(int width, int height) = 0;
    virtual void SetLayer(std::int64_t layer) = 0;
    virtual void LayoutButtons() = 0;
    virtual void Repaint() = 0;

    // Musical properties: following the tempo and key maps, tempo, key and meter.
    virtual bool GetObeyTempoMap() const = 0;
    virtual void SetObeyTempoMap(bool value, bool withUndo) = 0;
    virtual bool GetObeyKeyMap() const = 0;
    virtual void SetObeyKeyMap(bool value, bool withUndo) = 0;
    virtual void SetTempo(double tempo, bool withUndo) = 0;
    virtual void SetKey(std::int32_t key, bool withUndo) = 0;
    virtual int GetTimeSigNumerator() const = 0;
    virtual int GetTimeSigDenominator() const = 0;
    virtual void SetTimeSig(int numerator, int denominator, bool withUndo) = 0;

    virtual bool SupportsClipEnvelopes() const = 0;
    virtual void SetShownEnvelopeKind(std::int32_t kind) = 0;

    // Releases the track's hold on the clip (the clip library deletes it).
    virtual void Release() = 0;

protected:
    ~ITrackClip() = default;
};
