// The process-wide registry of the audio-file sounds that exist, so that a
// sound can find another one already open on the same file, and the main
// program every sound of one file.
#pragma once

#include "utilities/CLock.h"
#include "utilities/CMyArrayList.h"

class CPCMSound;

class CSoundLoaded
{
public:
    CSoundLoaded();
    // A copy holds the same sound pointers and a lock of its own.
    CSoundLoaded(const CSoundLoaded& other);
    CSoundLoaded& operator=(const CSoundLoaded& other);
    virtual ~CSoundLoaded();

    void AddSound(CPCMSound* sound);
    void RemoveSound(CPCMSound* sound);
    // The first registered sound whose disk file has exactly that path.
    CPCMSound* SoundLoaded(const char* path);
    // A new list (owned by the caller) of the other sounds on the sound's
    // file; null when the sound has no disk file or no other sound shares it.
    CMyArrayList* GetAllDuplicates(CPCMSound* sound);
    int GetNumSounds() const { return mSounds.NumNodes(); }
    // The sound at an index (null outside); walk under Lock.
    CPCMSound* GetSound(int index);

    void Lock() { mLock.Lock(); }
    void Unlock() { mLock.Unlock(); }

private:
    static bool Matches(CPCMSound* sound, const char* path);

    CMyArrayList mSounds{10};
    CLock mLock;
};

// The engine's registry: made by start-up, destroyed by shut-down.
void CreateSoundRegistry();
void DestroySoundRegistry();
CSoundLoaded* GetSoundRegistry();

// Over the one registry (nothing happens while it does not exist).
void AddTheSound(CPCMSound* sound);
void RemoveTheSound(CPCMSound* sound);
CPCMSound* SoundExists(const char* path);
CMyArrayList* GetDuplicateList(CPCMSound* sound);
void SoundLoadedLock();
void SoundLoadedUnlock();
