// What the clips reach of subsystems built later: the performance panel's
// slots and its launch manager, the project's clip selection, time grid and
// details panel, the transport's list of playing clips. Each is a small
// interface the owning subsystem implements and registers in the clip
// environment; while one is missing the operations that need it do nothing.
#pragma once

#include <cstdint>

class CClip;
class CTrack;
class CClipGroupManager;
class Observer;
class CRIFF;

// A slot of the performance panel that holds one clip.
class IClipSlot
{
public:
    // The slot's clip (none when empty).
    virtual CClip* GetClip() const = 0;
    // Holds the new clip (one reference, taken with IncrementRefCount) and
    // releases the one it held (DeleteMyObject); none empties the slot.
    virtual void SetClip(CClip* clip) = 0;
    // Drops the clip without releasing it: its destructor is running.
    virtual void ForgetClip(CClip* clip) = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual std::int32_t GetNumber() const = 0;
    // The track of the performance lane that holds the slot, and the lane id
    // that lane names (-1 none).
    virtual CTrack* GetLaneTrack() const = 0;
    virtual std::int32_t GetLaneID() const = 0;
    // The live-performance manager stops the slot's clip.
    virtual void StopClip() = 0;

protected:
    ~IClipSlot() = default;
};

// The project's side of the clips.
class IClipProjectServices
{
public:
    // The project's current envelope-type setting (the kind a new clip shows).
    virtual std::int32_t GetCurrentEnvelopeType() const = 0;
    // A bulk update suppresses region and folder-summary refreshes.
    virtual bool IsInBulkUpdate() const = 0;
    virtual void DeselectClip(CClip* clip) = 0;
    // Puts a clip back into the clip selection under a track's id.
    virtual void SelectClipUnderTrack(CClip* clip, CTrack* track) = 0;
    // The clip id the details panel's clip editor shows (0 none).
    virtual std::int32_t GetDetailsClipID() const = 0;
    // The option that shows the media start of clips.
    virtual bool ShowsMediaStart() const = 0;
    // The time grid's snap of a real time (ms).
    virtual double SnapTime(double time) = 0;
    // The track's clip-lock view and its clip views are refreshed.
    virtual void RefreshClipLockView(CTrack& track) = 0;
    virtual void RefreshClipViews(CTrack& track) = 0;
    // The project as observer of the clips it holds.
    virtual Observer* GetClipObserver() = 0;

protected:
    ~IClipProjectServices() = default;
};

// The transport's list of playing clips.
class IClipTransport
{
public:
    virtual void AddPlayingClip(CClip* clip) = 0;
    virtual void RemovePlayingClip(CClip* clip) = 0;
    virtual bool HoldsPlayingClip(const CClip* clip) const = 0;
    // The transport's play position in real time (ms).
    virtual double GetRealPlayPosition() const = 0;

protected:
    ~IClipTransport() = default;
};

// The clip envelope's own chunks of either clip kind, written after the
// clip's own chunk (the automation subsystem's envelope editor).
class IClipEnvelopeStore
{
public:
    virtual bool SaveClipEnvelope(CClip& clip, CRIFF* riff) = 0;
    virtual bool LoadClipEnvelope(CClip& clip, CRIFF* riff) = 0;

protected:
    ~IClipEnvelopeStore() = default;
};

// The registry the program fills at start-up (tests fill it themselves).
struct ClipEnvironment
{
    IClipProjectServices* project = nullptr;
    IClipTransport* transport = nullptr;
    // The project's linked-clip groups.
    CClipGroupManager* clipGroups = nullptr;
    IClipEnvelopeStore* envelopes = nullptr;
};

ClipEnvironment& Clips();

// The index in the track list of the track whose clips are being loaded; a
// clip loaded without a track yet takes its track index from it.
void SetCurrentLoadTrackIndex(std::int32_t index);
std::int32_t CurrentLoadTrackIndex();
