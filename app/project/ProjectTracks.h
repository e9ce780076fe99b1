// What the project's housekeeping, render and media operations ask of the
// track list, its tracks and clips, the control surfaces and the
// performance panel. The tracks subsystem implements these; the project walks
// them (until one is set the project has no tracks here).
#pragma once

#include "ProjectRender.h"

#include <cstdint>
#include <string>
#include <vector>

class CSoundGroup;

// A clip as the project's walks see it.
class IProjectClip
{
public:
    virtual ~IProjectClip() = default;
    // 0 audio, 1 MIDI, 2 video, 3 text.
    virtual int ClipType() const = 0;
    // The clip's transfer mark (0: not marked).
    virtual std::int32_t TransferMark() const = 0;
};

// The mixer strip of a track, set without undo records.
class IProjectTrackStrip
{
public:
    virtual ~IProjectTrackStrip() = default;
    virtual void SetVolume(double gain) = 0;
    // Moves only the strip's volume slider (the preview track).
    virtual void SetVolumeSlider(double gain) = 0;
    virtual void SetPan(double pan) = 0;
    virtual void SetPreamp(bool on, double drive) = 0;
    virtual void ShowPreampOff() = 0;
    virtual void SetCompressorPeakReduction(double value) = 0;
    virtual void ShowCompressorOff() = 0;
    virtual void SetGainKnob(double value) = 0;
    // band 0 low, 1 mid, 2 high.
    virtual void SetSimpleEQBand(int band, double value) = 0;
    virtual void SetParametricEQValue(int index, double value) = 0;
};

// One media file an object of the project uses (a clip's sound, a frozen
// track's file, a sampler's sample).
class IProjectMediaUser
{
public:
    virtual ~IProjectMediaUser() = default;
    virtual std::string MediaPath() const = 0;
    // Closes the file before it moves (a sound goes to sleep).
    virtual void ReleaseMediaFile() = 0;
    // Points the object at the file's new place (and reopens it).
    virtual void SetMediaPath(const std::string& path) = 0;
};

class IProjectTrack
{
public:
    virtual ~IProjectTrack() = default;
    // 0 audio ... 10 preview.
    virtual int Kind() const = 0;
    virtual void ClearControlSurfaceCache() = 0;
    virtual void InvalidateHeader() = 0;
    virtual void UpdateColors(bool recurse) = 0;
    virtual std::vector<IProjectClip*> Clips() const = 0;
    // Null for a track without a mixer strip.
    virtual IProjectTrackStrip* Strip() = 0;
};

// The part of a render the tracks take care of: what is rendered when the
// selection is, and the tracks thawed for it.
struct RenderSelection
{
    CSoundGroup* group = nullptr;
    double startMs = 0.0;
    double lengthMs = 0.0;
};

class IProjectTracks
{
public:
    virtual ~IProjectTracks() = default;
    // The tracks in the track list's flattened (index) order.
    virtual std::vector<IProjectTrack*> Tracks() const = 0;

    // Media: the objects that use files, by kind (each move is logged by kind).
    virtual std::vector<IProjectMediaUser*> AudioClipMedia() = 0;
    virtual std::vector<IProjectMediaUser*> FrozenTrackMedia() = 0;
    virtual std::vector<IProjectMediaUser*> SamplerMedia() = 0;
    // Files that the engine's sounds play now.
    virtual std::vector<std::string> FilesInUse() const = 0;

    // Render.
    virtual bool HasMIDITrackWithoutInstrument() const = 0;
    virtual bool HasUnrenderableInstrument() const = 0;
    // Ruler markers that carry marker data, in time order, tempo-adjusted ms.
    virtual std::vector<RenderMarker> RulerMarkers() const = 0;
    // Ends a recording, stops the transport and closes the devices.
    virtual void StopForRender() = 0;
    virtual void ReopenAfterRender() = 0;
    // Thaws frozen tracks and builds the selection's group; false when nothing is selected.
    virtual bool BeginSelectionRender(RenderSelection& selection) = 0;
    // Releases the selection's group and refreezes the thawed tracks.
    virtual void EndSelectionRender() = 0;
};

// A control surface whose track bank follows the track list.
class IControlSurface
{
public:
    virtual ~IControlSurface() = default;
    virtual bool IsActive() const = 0;
    virtual int NumTrackStrips() const = 0;
    virtual void RefreshBank() = 0;
};

class IControlSurfaces
{
public:
    virtual ~IControlSurfaces() = default;
    virtual std::vector<IControlSurface*> Surfaces() = 0;
    // The generic MIDI surface of the mapping manager (kind 1), made and registered when missing.
    virtual IControlSurface* FindOrCreateGenericMIDISurface() = 0;
};

// Reads a Standard MIDI File into tracks of the (new, empty) project.
class IMidiFileReader
{
public:
    virtual ~IMidiFileReader() = default;
    virtual bool LoadMIDIFile(const std::string& path, std::string& error) = 0;
};
