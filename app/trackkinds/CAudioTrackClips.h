// What the audio track asks of an audio clip beyond ITrackClip: its kind,
// its engine sound, the one reference the track holds while the clip is on
// it, its undo records, copying and its chunk. The audio clip class
// implements it (found from an ITrackClip by dynamic_cast); the clip library
// registers the factory the audio track loads clips with.
#pragma once

#include "ITrackClip.h"

class CPCMSound;
class CRIFF;

class IAudioTrackClip
{
public:
    // 0 audio, 1 MIDI, 2 video, 3 title.
    virtual int GetClipKind() const = 0;
    virtual CPCMSound* GetSound() const = 0;
    // The sound's audio data is loaded (a recording clip needs not be).
    virtual bool IsAudioLoaded() const = 0;
    virtual bool IsRecordingClip() const = 0;
    virtual void AddReference() = 0;
    // Releases one reference; the clip deletes itself at none.
    virtual void ReleaseReference() = 0;
    // The audio-clip undo record of kind 0 added, 1 removed, from the clip's properties.
    virtual void RecordAddRemoveUndo(bool added) = 0;
    // A snapshot for the undo of a new track's clips.
    virtual void AddUndoSnapshot() = 0;
    // Stops and deletes the preview sound and puts a peak calculation to sleep.
    virtual void StopPreviewAndPeaks() = 0;
    // A copy of the whole clip (no track yet, no reference held).
    virtual IAudioTrackClip* CopyWhole() const = 0;
    virtual ITrackClip* AsTrackClip() = 0;
    virtual bool Save(CRIFF* riff) = 0;
    virtual bool Load(CRIFF* riff) = 0;

protected:
    ~IAudioTrackClip() = default;
};

class IAudioClipFactory
{
public:
    // A new empty audio clip for loading (no reference held).
    virtual IAudioTrackClip* CreateForLoad() = 0;

protected:
    ~IAudioClipFactory() = default;
};
IAudioClipFactory*& AudioClipFactory();
// The index of the track whose clips are being loaded (clips without a track take it).
int& CurrentLoadTrackIndex();
