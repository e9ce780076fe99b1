// What the audio clips reach of the project, the status bar and the
// missing-sounds search beyond the clip base's services. Implemented by those
// subsystems and registered in AudioClips(); while one is missing the audio
// clip does without (no progress shown, no search, no crossfade refresh).
#pragma once

#include <cstdint>

class CClip;
class CTrack;
class CSoundGroup;
class CRIFF;
class IAudioClipCommandHost;

// The status bar's progress and cancel for long reads.
class IClipStatusBar
{
public:
    // Activities: 0 "SB_Ready", 1 "SB_Loading", 5 "SB_BeatParsing".
    virtual void SetActivity(int activity, const char* text) = 0;
    virtual bool IsProgressShown() const = 0;
    virtual void SetProgress(int percent) = 0;
    // The percent of the enclosing operation (a project load).
    virtual int GetProgress() const = 0;
    virtual bool IsCancelRequested() const = 0;
    // The main window's file-activity indicator.
    virtual void SetFileActivity(bool on) = 0;

protected:
    ~IClipStatusBar() = default;
};

class IAudioClipProject
{
public:
    // The track at an index of the track list (none outside it).
    virtual CTrack* GetTrackByIndex(int index) const = 0;
    virtual int GetTrackIndex(const CTrack* track) const = 0;
    // Number of entries of the clip colour palette.
    virtual int GetPaletteSize() const = 0;
    // Takes a clip out of the project (it stays alive while a holder keeps it).
    virtual void RemoveClipFromProject(CClip* clip) = 0;
    // Repaints a track region; with a clip, the crossfades around it.
    virtual void UpdateAutoCrossfades(CTrack* track, double from, double to, CClip* clip) = 0;
    // New clips follow the project tempo (application command 13020).
    virtual bool NewClipsFollowTempo() const = 0;
    // The project key at a time (0..11).
    virtual int GetKeyAtTime(double time) const = 0;
    // The project's play-list lock, taken only when free.
    virtual bool TryLockPlayList() = 0;
    virtual void UnlockPlayList() = 0;
    // The group new sounds of the arrangement are added to.
    virtual CSoundGroup* GetMainSoundGroup() = 0;

protected:
    ~IAudioClipProject() = default;
};

// The missing-sounds search of the dialogs subsystem: the location of a file
// that is no longer where a project says, asked of the user once per path.
class IMissingSounds
{
public:
    // True with the found location in newPath (size bytes).
    virtual bool FindSound(const char* path, char* newPath, int size) = 0;

protected:
    ~IMissingSounds() = default;
};

// The project's list of load errors (one entry per distinct text).
class IProjectErrorLog
{
public:
    virtual void AddMessage(const char* text) = 0;

protected:
    ~IProjectErrorLog() = default;
};

// The project's media options while it saves: archive or copy a clip's file.
class IClipMediaCollector
{
public:
    enum Result
    {
        kKept = 0,        // the file stays where it is
        kCollected = 1,   // newPath holds the archived or copied file
        kFailed = -1,     // archiving or copying failed: the save stops
    };
    // archiving tells the caller which verb a failure logs.
    virtual Result CollectMediaFile(const char* path, bool librarySound, char* newPath, int size,
                                    bool& archiving) = 0;

protected:
    ~IClipMediaCollector() = default;
};

// The sound library (library sound ids and the paths of their files).
class IClipSoundLibrary
{
public:
    // The path of a library sound; false when the library does not know it.
    virtual bool GetPathFromSoundID(std::int32_t soundID, const char* library, char* path, int size) = 0;
    // The library sound of a file path.
    virtual bool FindSoundByPath(const char* path, std::int32_t& soundID, char* library, int size) = 0;

protected:
    ~IClipSoundLibrary() = default;
};

struct AudioClipEnvironment
{
    IProjectErrorLog* errorLog = nullptr;
    IClipMediaCollector* media = nullptr;
    IClipSoundLibrary* library = nullptr;
    IClipStatusBar* statusBar = nullptr;
    IAudioClipProject* project = nullptr;
    IMissingSounds* missingSounds = nullptr;
    IAudioClipCommandHost* commands = nullptr;
};

AudioClipEnvironment& AudioClips();

// The missing-file search's memory: "skip all" makes later searches fail at
// once; forgetting clears what was found (a new project).
void SkipAllMissingSounds(bool skip);
void ForgetFoundSounds();
